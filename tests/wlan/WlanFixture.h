/*
 * Builds a TFormUDP harness that needs no sockets. FakeHost stands in for the main form,
 * RecordingHeart records order queries and reports, and AnswerRecorder takes the place of the
 * units' answer ports. WlanTest wires these to the form, pins the clock to a fixed moment and
 * keeps the form's state in a temporary folder. Tests feed bytes through receive(), which hands
 * them to the form as if they came from a unit on loopback. It then waits until no decodes are
 * pending and runs the main-thread events; settle() does the same for the answer workers.
 * message(), request(), data() and answer9() build the '@'-separated telegrams and the type 9
 * answer lines with their checksums.
 */
#pragma once
// TFormUDP with a fake main form, a recording order heart and a recorder in place of the
// units' answer ports (no sockets: the link's steps run as the socket and workers would).
#include "platform/Clock.h"
#include "wlan/DvxngCrc.h"
#include "wlan/KordalOrders.h"
#include "wlan/KordalRegistry.h"
#include "wlan/UnitUDP.h"

#include "WaitUntil.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <set>

namespace wlantest {

using namespace korvel;

using korvel::test::pumpUntil;

class FakeHost : public IWlanHost {
public:
    korvel::ListView registry{{"Gerät", "Name", "ID", "Quality", "Firmware", "IP", "WLAN", "Date/Time"}};
    korvel::ListView orders{
        {"Gerät", "IP", "Order", "Position", "Quality", "Auftr.Menge", "Status", "Frei", "Count", "Date+Time", "KOMM"}};
    bool network = false;
    // Ordercheck() returns this value to the link, and a test sets it for the case it needs.
    int mode = 0;
    std::set<QString> stored;  // identity keys the database holds
    QStringList log;
    int refreshes = 0;
    int labelCleared = 0;

    korvel::ListView& ListViewKordal() override { return registry; }
    korvel::ListView& ListViewKordalOrder() override { return orders; }
    bool RVLNETWORKCONNECTION() const override { return network; }
    int Ordercheck() const override { return mode; }
    bool DEBUG() const override { return true; }
    bool bSaveLOG() const override { return false; }
    bool DebugWlan() const override { return true; }
    bool ProgramStarting() const override { return true; }
    QString GetUsername(const QString& number) override { return QStringLiteral("Name") + number; }
    QString SQL_Qualityname(const QString& q) override { return QStringLiteral("Oil ") + q; }
    // A dispensing counts as stored when its identity key is in stored, which tests fill with
    // DispensingIdentity::key() built from the same fields.
    bool DispensingStored(const DispensingIdentity& id) override { return stored.count(id.key()) > 0; }
    void DatenAktualisieren() override { ++refreshes; }
    void WriteLog(const QString& line) override { log << line; }
    void STATUSAUSGABE(const QString& line) override { log << QStringLiteral("STATUS:") + line; }
    void SaveLokalData(const QString&) override {}
    void SetStatusPanel(int, const QString&) override {}
    void ClearWlanOrderLabel() override { ++labelCleared; }

    // True when any logged line contains part, status lines from STATUSAUSGABE included.
    bool logged(const QString& part) const
    {
        for (const QString& line : log)
            if (line.contains(part))
                return true;
        return false;
    }
};

struct ReportCall {
    QString adr, point, status, order, operatorNumber, date, time;
    double amount = 0;
    // The link's callback for a stored report; it is kept so a test can run it later, unless
    // storeAtOnce already ran it.
    std::function<void()> whenStored;
};

class RecordingHeart : public IOrderHeart {
public:
    struct Request {
        QString order, terminal, point, quality, user, position, komm;
        double amount = 0;
        TOrderClass record;
    };
    std::vector<Request> requests;
    std::vector<ReportCall> reports;
    QString position = QStringLiteral("0001");
    // When true, RVL_ORDER_MESSAGE runs each report's store callback before it returns.
    bool storeAtOnce = false;

    void AUFTRAGSABFRAGE(const QString& Order, double Abgabemenge, const QString& TerminalAdresse,
                         const QString& Stelle, const QString& Quality, const QString& Username,
                         const QString& Position, const QString& KOMM, TOrderClass LOrderClass) override
    {
        requests.push_back(
            {Order, TerminalAdresse, Stelle, Quality, Username, Position, KOMM, Abgabemenge, LOrderClass});
    }
    void DVX_ORDER_ACTIV(const QString&, quint8) override {}
    void DVX_ORDER_AMOUNT(quint8, quint8, const QString&) override {}
    void DVX_LOST_INTERRUPT_ORDER(quint8) override {}
    QString RVL_ORDER_MESSAGE(const QString& Adr, const QString& Stelle, const QString& Status, double AbgabeMenge,
                              const QString& Auftragsnummer, const QString& Bediener, const QString& Datum,
                              const QString& Uhrzeit, TOrderClass, std::function<void()> whenStored) override
    {
        reports.push_back({Adr, Stelle, Status, Auftragsnummer, Bediener, Datum, Uhrzeit, AbgabeMenge, whenStored});
        if (storeAtOnce)
            whenStored();
        // Every report gets the same position, "0001" unless a test changes it.
        return position;
    }
};

// Plays the units' answer ports: records every line an answer worker would send. Called on
// the answer workers.
class AnswerRecorder {
public:
    struct Sent {
        QString host, port, line;
    };
    // The line is recorded before the address check, so sent() also holds lines without an
    // address; those get a failed outcome with "keine Adresse" and are left out of lines().
    SendTcpOutcome send(const QString& host, const QString& port, const QString& line)
    {
        // Answer workers call send while the test thread reads, so every access to sent_ takes
        // this lock.
        std::lock_guard lock(mutex_);
        sent_.push_back({host, port, line});
        if (host.isEmpty())
            return {false, false, QStringLiteral("keine Adresse")};
        return {true, true, {}};
    }
    // Lines with their CR LF, as a unit reads them; only those that reached a unit.
    QStringList lines() const
    {
        std::lock_guard lock(mutex_);
        QStringList out;
        for (const Sent& s : sent_)
            if (!s.host.isEmpty())
                out << s.line + QStringLiteral("\r\n");
        return out;
    }
    std::vector<Sent> sent() const
    {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        sent_.clear();
    }
    bool waitFor(int count, int timeoutMs = 5000)
    {
        // Each check copies the lines under the lock, so workers can keep sending while the test
        // pumps events.
        return pumpUntil([&] { return lines().size() >= count; }, timeoutMs);
    }

private:
    // mutable so the const readers can lock it.
    mutable std::mutex mutex_;
    std::vector<Sent> sent_;
};

inline QByteArray message(const QStringList& fields)
{
    // Each field is followed by '@', and the checksum of the whole body is appended: {"A","B"}
    // gives "A@B@" followed by CRC16Hex("A@B@").
    const QString body = fields.join(u'@') + u'@';
    return (body + CRC16Hex(body)).toLatin1();
}

class WlanTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    FakeHost host;
    RecordingHeart heart;
    AnswerRecorder unit;
    static constexpr quint16 UnitPort = 40001;  // the unit's UDP source port
    QDateTime now{QDate(2026, 12, 10), QTime(15, 4, 5)};
    // Clock reads return now for the fixture's whole life, so a test moves time by assigning to
    // now.
    ScopedClock clock{[this] { return now; }};
    std::unique_ptr<TFormUDP> form;

    WlanTest()
    {
        form = std::make_unique<TFormUDP>(host, heart);
        // By default, answers go to the recorder; a test can swap in a real sender.
        form->SetAnswerSender(
            [this](const QString& h, const QString& p, const QString& line) { return unit.send(h, p, line); });
        // The self address appears in every type 9 answer line, as answer9's body shows.
        form->SetSelfIP(QStringLiteral("192.0.2.10"));
        form->SetStateFolder(dir.path() + QLatin1Char('/'));
    }
    // The form is released first, before the fakes it holds references to.
    ~WlanTest() override { form.reset(); }

    // A datagram from the unit on loopback, its answers to the listener, and the main-thread
    // steps done.
    void receive(const QByteArray& bytes)
    {
        form->ReceiveDatagram(bytes, QHostAddress::LocalHost, UnitPort);
        // Decoding runs on workers; the test waits until none is pending, then processes events so
        // the steps they post to the main thread run.
        ASSERT_TRUE(pumpUntil([&] { return form->PendingDecodes() == 0; }));
        QCoreApplication::processEvents();
    }
    void announce(const QString& works = QStringLiteral("4711"))
    {
        // Message number 1 for the unit given by works; the remaining fields are fixed.
        receive(message({"DVXNG", "1", "3", works, "0", "V1.2", "3F", "-60", "11"}));
    }
    static QByteArray request(const QString& order, const QString& ml = QStringLiteral("5000"))
    {
        // Message number 2 for unit 4711, with date and time in ddMMyy and hhmmss.
        return message({"DVXNG", "2", "3", "4711", "0", order, "1", ml, "17", "101226", "150405"});
    }
    static QByteArray data(const QString& order, const QString& ml, const QString& time = QStringLiteral("150405"))
    {
        // Message number 3; the time parameter lets a test report the same dispensing at another
        // moment.
        return message({"DVXNG", "3", "3", "4711", "1", order, "1", ml, "13", "2", "17", "101226", time});
    }
    // Waits for every answer worker, then for the outcome on the main thread.
    void settle()
    {
        ASSERT_TRUE(pumpUntil([&] { return form->PendingAnswers() == 0; }));
        QCoreApplication::processEvents();
    }
    static QString answer9(int code, const QString& order, const QString& pos = QStringLiteral("1"))
    {
        // Fields are separated by spaces, and a trailing space comes before the checksum; the CR
        // LF makes the result comparable with AnswerRecorder::lines().
        const QString body = QStringLiteral("9 192.0.2.10 4711 %1 %2 %3 ").arg(code).arg(order, pos);
        return body + CRC16Hex(body) + QStringLiteral("\r\n");
    }
};

}  // namespace wlantest
