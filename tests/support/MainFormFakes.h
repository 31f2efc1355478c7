/*
 * Test doubles for the main form's ports: order service, serial link, WLAN link, debug log, status
 * output, settings and quality lookup. Each fake appends the arguments of every call to a public
 * list or sets a public field. It answers from public fields that a test sets beforehand, so a
 * test arranges the answers, drives the form, then reads the lists. The fakes share no state with
 * each other.
 */
#pragma once
// Recording fakes for the ports the main form talks through (order/FrmMainPorts.h). Each
// records what the form asked of it, so a test checks calls instead of effects on real parts.
// Record objects are read with the protocol library (real records, fake transport).

#include "order/FrmMainPorts.h"

#include <qov3.h>

#include <QList>
#include <QStringList>

#include <functional>
#include <ostream>
#include <utility>
#include <vector>

namespace korvel::test {

// An order update the form sent through the order service.
struct SentOrder {
    QString order;
    int pos = 0;
    QChar operation;
    QChar state;
    QString realLocation;
    QString realWorker;
    bool useHeader = false;
};

class FakeOrderService : public IOrderService {
public:
    std::vector<SentOrder> sent;
    bool startResult = true;
    int state = 1;
    ServiceLogin started;
    QList<bool> activeCalls;

    // Takes the order, position and operation from the send record. When CreateData yields an
    // order object, it also adds that object's state, real location and real worker; any other
    // data type leaves those three empty. Every call is recorded in call order and returns 0.
    int OrderServiceSendData(IQovSend* send, bool useHeader) override
    {
        SentOrder entry{
            text(send->GetReference()->GetOrder()), send->GetPos(), QChar(send->GetOperation()), {}, {}, {}, useHeader};
        IQovData* data = send->CreateData();
        if (data && data->GetObjType() == ORDER_OBJ) {
            auto* order = static_cast<IQovOrder*>(data);
            // Zeroed buffers, so a getter that writes nothing leaves an empty string for text().
            QOVCHAR location[11] = {};
            QOVCHAR worker[31] = {};
            order->GetOrderRealDLoc(location);
            order->GetOrderRealWorker(worker);
            entry.state = QChar(order->GetOrderState());
            entry.realLocation = text(location);
            entry.realWorker = text(worker);
        }
        // The data made by CreateData is deleted here whatever its type; the send record itself
        // stays with the caller.
        if (data)
            data->Delete();
        sent.push_back(entry);
        return 0;
    }
    bool OrderServiceStart(const ServiceLogin& login) override
    {
        // Only the last login is kept, and the answer comes from startResult.
        started = login;
        return startResult;
    }
    int OrderServiceGetState() override { return state; }
    bool OrderServiceActive(bool AnAus) override
    {
        // Records each switch and echoes it back, so activation never reports failure.
        activeCalls << AnAus;
        return AnAus;
    }

private:
    // A null pointer gives an empty QString; otherwise the text is read up to its terminating
    // zero.
    static QString text(const QOVCHAR* value) { return value ? QString::fromUtf16(value) : QString(); }
};

struct SerialRelease {
    QString address, order, decision, position;
    // Member-wise equality lets a test compare releases against expected entries; PrintTo gives
    // gtest a readable address/order/decision/position form.
    bool operator==(const SerialRelease&) const = default;
    friend void PrintTo(const SerialRelease& r, std::ostream* os)
    {
        *os << (r.address + "/" + r.order + "/" + r.decision + "/" + r.position).toStdString();
    }
};

class FakeSerialLink : public ISerialLink {
public:
    std::vector<SerialRelease> releases;
    QStringList localData;
    bool polling = true;
    bool timeout = true;
    // Timer states seen while a release went out.
    std::vector<bool> pollingAtRelease;
    // Runs once, at the next release: what happens while the check is under way.
    std::function<void()> onRelease;
    bool open = false;
    bool connectResult = true;
    QStringList connects;  // "port@baud" of each PORT_CONNECT

    void AUFTRAGSFREIGABE(const QString& adr, const QString& order, const QString& decision,
                          const QString& position) override
    {
        releases.push_back({adr, order, decision, position});
        pollingAtRelease.push_back(polling);
        // std::exchange empties onRelease before calling it, so a release triggered from inside
        // the callback does not run it again.
        if (onRelease)
            std::exchange(onRelease, {})();
    }
    bool TimerPollingEnabled() const override { return polling; }
    void SetTimerPollingEnabled(bool on) override { polling = on; }
    // Only stored; nothing in this fake reads timeout back.
    void SetTimerTIMEOUTEnabled(bool on) override { timeout = on; }
    void SaveLokalData(const QString& line) override { localData << line; }
    bool PORT_CONNECT(const QString& PortNr, int Baudrate) override
    {
        connects << PortNr + "@" + QString::number(Baudrate);
        // open follows connectResult, so a failed connect leaves the port reported closed;
        // PORT_TRENNEN closes it whatever port it names.
        open = connectResult;
        return connectResult;
    }
    void PORT_TRENNEN(const QString&) override { open = false; }
    bool PortOpen() const override { return open; }
    void Clr_DVX_Abgabe_Status_Matrix() override { ++matrixClears; }
    int matrixClears = 0;
    LineFigures line;
    LineFigures LineStatus() const override { return line; }
};

class FakeWlanLink : public IWlanLink {
public:
    std::vector<TOrderClass> releases;
    std::vector<TOrderClass> kordalDeletes;
    void AUFTRAGSFREIGABE(TOrderClass record) override { releases.push_back(record); }
    void ListViewKordalOrderDelete(TOrderClass record) override { kordalDeletes.push_back(record); }
    // Fixed answers; no socket is opened.
    QString GetFServerIP() const override { return QStringLiteral("192.168.2.10"); }
    quint16 GetFServerPort() const override { return 64936; }
};

class FakeDebugLog : public IDebugLog {
public:
    QStringList lines;
    void WriteLog(const QString& line) override { lines << line; }
    bool contains(const QString& line) const { return lines.contains(line); }
};

class FakeStatusOutput : public IStatusOutput {
public:
    QStringList lines;
    void STATUSAUSGABE(const QString& line) override { lines << line; }
};

class FakeSettings : public IGatewaySettings {
public:
    QString location = QStringLiteral("BRAX-00002");
    QString DLOC() const override { return location; }
};

class FakeQualities : public IQualityLookup {
public:
    QStringList qualities;
    QMap<QString, QString> names;
    QStringList QualityList() override { return qualities; }
    // An unknown quality gives an empty name, the default QMap::value returns.
    QString QualityName(const QString& quality) override { return names.value(quality); }
};

}  // namespace korvel::test
