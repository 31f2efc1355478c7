// Helpers for the order heart tests: real order records made with the protocol library,
// recording fakes for the parts the main form talks to, and a form wired to them.
#pragma once

#include "order/FrmMain.h"
#include "order/LocalFormat.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>
#include <qov3.h>

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Readable values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace ordertest {

inline const QOVCHAR* q(const std::u16string& text)
{
    return text.c_str();
}

inline std::u16string u16(const QString& text)
{
    return text.toStdU16String();
}

// One order position as the network sends it.
struct Position {
    QString order = QStringLiteral("4711");
    int pos = 1;
    QString deviceId = QStringLiteral("QOVTXOM010");
    // Order state as GetOrderState reports it: 'F', 'I', 'T', '!' are closed after a start;
    // 'U' is a closed state without a start.
    char16_t state = u' ';
    QString realLocation;         // OrderRealDLoc, for state 'A'
    double soll = 4.0;
    double ist = 0.0;
    char16_t resultCode = u'0';
};

// A SEND record of the order service ("PLAX_00000") carrying the position's order data.
inline IQovSend* MakeOrderSend(const Position& p)
{
    IQovSend* send = CreateQovSend(nullptr);
    IQovHeader* header = CreateQovHeader(nullptr);
    header->SetDId(u"PLAX_00000");
    send->SetHeader(header);
    header->Delete();
    IQovReference* reference = CreateQovReference(nullptr);
    reference->SetIdAndStr(u'5', q(u16(p.order)));
    send->SetReference(reference);
    reference->Delete();
    send->SetPos(p.pos);

    IQovOrder* order = CreateQovOrder(nullptr);
    order->SetOrderDId(q(u16(p.deviceId)));
    if (p.state == u'U') {
        order->SetOrderState(u'F');
    } else if (p.state != u' ') {
        order->SetOrderState(u'A');
        if (p.state != u'A')
            order->SetOrderState(p.state);
    }
    if (!p.realLocation.isEmpty())
        order->SetOrderRealDLoc(q(u16(p.realLocation)));
    order->SetNominalAmount(p.soll);
    order->SetActualAmount(p.ist);
    order->SetResultCode(p.resultCode);
    send->SetData(order);
    order->Delete();
    return send;
}

// The same, released at the end of the caller's scope.
inline std::unique_ptr<IQovSend, void (*)(IQovSend*)> MakeOrderSendOwned(const Position& p)
{
    return {MakeOrderSend(p), [](IQovSend* send) { send->Delete(); }};
}

inline IQovOrder* OrderOf(IQovSend* send)
{
    IQovData* data = send->CreateData();
    EXPECT_EQ(data->GetObjType(), ORDER_OBJ);
    return static_cast<IQovOrder*>(data);
}

inline QString Text(const QOVCHAR* text)
{
    return QString::fromUtf16(text);
}

struct SentOrder {
    QString order;
    int pos = 0;
    QChar operation;
    QChar state;
    QString realLocation;
    QString realWorker;
    bool useHeader = false;
};

class FakeOrderService : public korvel::IOrderService {
public:
    std::vector<SentOrder> sent;
    int OrderServiceSendData(IQovSend* send, bool useHeader) override
    {
        IQovOrder* order = OrderOf(send);
        QOVCHAR location[11] = {};
        QOVCHAR worker[31] = {};
        order->GetOrderRealDLoc(location);
        order->GetOrderRealWorker(worker);
        sent.push_back({Text(send->GetReference()->GetOrder()), send->GetPos(), QChar(send->GetOperation()),
                        QChar(order->GetOrderState()), Text(location), Text(worker), useHeader});
        order->Delete();
        return 0;
    }
};

struct SerialRelease {
    QString address, order, decision, position;
    bool operator==(const SerialRelease&) const = default;
    friend void PrintTo(const SerialRelease& r, std::ostream* os)
    {
        *os << (r.address + "/" + r.order + "/" + r.decision + "/" + r.position).toStdString();
    }
};

class FakeSerialLink : public korvel::ISerialLink {
public:
    std::vector<SerialRelease> releases;
    QStringList localData;
    bool polling = true;
    bool timeout = true;
    // Timer states seen while a release went out.
    std::vector<bool> pollingAtRelease;
    // Runs once, at the next release: what happens while the check is under way.
    std::function<void()> onRelease;
    void AUFTRAGSFREIGABE(const QString& adr, const QString& order, const QString& decision,
                          const QString& position) override
    {
        releases.push_back({adr, order, decision, position});
        pollingAtRelease.push_back(polling);
        if (onRelease)
            std::exchange(onRelease, {})();
    }
    bool TimerPollingEnabled() const override { return polling; }
    void SetTimerPollingEnabled(bool on) override { polling = on; }
    void SetTimerTIMEOUTEnabled(bool on) override { timeout = on; }
    void SaveLokalData(const QString& text) override { localData << text; }
};

class FakeWlanLink : public korvel::IWlanLink {
public:
    std::vector<korvel::TOrderClass> releases;
    std::vector<korvel::TOrderClass> kordalDeletes;
    void AUFTRAGSFREIGABE(korvel::TOrderClass record) override { releases.push_back(record); }
    void ListViewKordalOrderDelete(korvel::TOrderClass record) override { kordalDeletes.push_back(record); }
    QString GetFServerIP() const override { return QStringLiteral("192.168.2.10"); }
    quint16 GetFServerPort() const override { return 64936; }
};

class FakeDebugLog : public korvel::IDebugLog {
public:
    QStringList lines;
    void WriteLog(const QString& text) override { lines << text; }
    bool contains(const QString& text) const { return lines.contains(text); }
};

class FakeStatusOutput : public korvel::IStatusOutput {
public:
    QStringList lines;
    void STATUSAUSGABE(const QString& text) override { lines << text; }
};

class FakeSettings : public korvel::IGatewaySettings {
public:
    QString location = QStringLiteral("BRAX-00002");
    QString DLOC() const override { return location; }
};

// A main form wired to fakes, with a German locale, a fixed clock and its own folder.
class FormTest : public ::testing::Test {
protected:
    FormTest()
        : clock_([this] { return now; })
    {
        form.Locale = QLocale(QLocale::German, QLocale::Germany);
        form.DirUserData = dir.path() + QLatin1Char('/');
        form.SetPorts({&orderService, &serial, &wlan, &log, &status, &settings});
    }

    // Enters a position into ListViewRVL as the order intake does; returns the row.
    int AddPosition(const Position& p)
    {
        IQovSend* send = MakeOrderSend(p);
        IQovOrder* order = OrderOf(send);
        const int row = form.RvlRowFill(-1, send, order);
        order->Delete();
        return row;
    }

    // A waiting request as the intake enters it.
    void AddRequest(const QString& order, const QString& quantity, const QString& device, const QString& point,
                    const QString& quality, const QString& position = {},
                    const QString& komm = QStringLiteral("485"), const QString& user = QStringLiteral("Meier"))
    {
        form.ListViewOrderRequest.add(order, {korvel::LocalDateTimeText(now, form.Locale), quantity, device, point,
                                              quality, user, position, komm});
    }

    QTemporaryDir dir;
    QDateTime now = QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0));
    korvel::ScopedClock clock_;
    FakeOrderService orderService;
    FakeSerialLink serial;
    FakeWlanLink wlan;
    FakeDebugLog log;
    FakeStatusOutput status;
    FakeSettings settings;
    korvel::TFormMain form;
};

}  // namespace ordertest
