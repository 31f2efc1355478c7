/*
 * Recording fakes for the serial link's two collaborators: the host that owns logs, status text
 * and settings, and the order heart that receives requests, amounts and end reports.
 * FakeSerialHost returns whatever its public flags hold and appends each text it is given to a
 * list the test inspects. FakeOrderHeart turns each call into a HeartCall in arrival order and
 * optionally passes it to a hook. Its end report either runs the link's store callback at once or
 * parks it, so a test can run it later. A test sets the public fields before driving the link,
 * because the link reads them during the call.
 */
#pragma once
// Recording stand-ins for the main form around the serial link form.

#include "order/OrderHeartPort.h"
#include "serial/SerialLinkHost.h"
#include "shell/Unit_Console.h"

#include <QStringList>

#include <functional>
#include <map>
#include <vector>

namespace korvel::test {

class FakeSerialHost : public ISerialLinkHost {
public:
    bool debug = true;
    bool saveLog = false;
    bool progStart = false;
    bool network = true;
    QString dir;
    QStringList log, monitor, status, simulator;
    std::map<int, QString> panels;
    // Counts calls of OrderRVLnetworkSenden.
    int resultPasses = 0;

    bool DEBUG() const override { return debug; }
    bool bSaveLOG() const override { return saveLog; }
    bool PROG_START() const override { return progStart; }
    bool RVLNETWORKCONNECTION() const override { return network; }
    QString DirUserData() const override { return dir; }
    // Lines written while simulated traffic is handled carry the mark the debug log adds.
    void WriteLog(const QString& text) override
    {
        log << (SimulatedTraffic::active() ? QStringLiteral("SIM:") : QString()) + text;
    }
    void WriteOrderRecordLog(const QString& title, const TOrderClass& record) override
    {
        // Goes through WriteLog, so during simulated traffic this line carries the "SIM:" mark
        // too; the text is "<title>:record <Job>", plus " Simulation" when the record is flagged.
        WriteLog(title + QStringLiteral(":record ") + record.Job + (record.Simulation ? " Simulation" : ""));
    }
    void DEBUGAUSGABE(const QString& text) override { monitor << text; }
    void STATUSAUSGABE(const QString& text) override { status << text; }
    void SetStatusPanel(int index, const QString& text) override { panels[index] = text; }
    // Always "007" whatever the arguments, which is why every expected request carries quality
    // "007".
    QString GetQualityNumber(int, int) override { return QStringLiteral("007"); }
    // "Name" followed by the number as given, so operator 12 reaches the heart as "Name12".
    QString GetUsername(const QString& number) override { return QStringLiteral("Name") + number; }
    void OrderRVLnetworkSenden() override { ++resultPasses; }
    void DVX_DatenVonPCEmpfangen(const QString& data) override { simulator << data; }
};

struct HeartCall {
    QString what;  // "ABFRAGE", "ACTIV", "AMOUNT", "LOST", "MESSAGE"
    QStringList args;
    // Stays 0 for the kinds that carry no amount.
    double quantity = 0;
};

class FakeOrderHeart : public IOrderHeart {
public:
    std::vector<HeartCall> calls;
    // The end report's return value, which the link places in its clear telegram; a test
    // overwrites it before the report arrives.
    QString returnedPosition = QStringLiteral("0000");
    // When false, whenStored is kept in pendingStores instead of being run, and the test decides
    // when storage completes.
    bool storeAtOnce = true;
    std::vector<std::function<void()>> pendingStores;
    // Runs after the call is appended, so the hook already sees it in calls.
    std::function<void(const HeartCall&)> onCall;
    TOrderClass lastRecord;

    // Number of recorded calls of one kind; each match adds 1 through the bool-to-int conversion.
    int count(const QString& what) const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c.what == what;
        return n;
    }
    void AUFTRAGSABFRAGE(const QString& Order, double Abgabemenge, const QString& TerminalAdresse,
                         const QString& Stelle, const QString& Quality, const QString& Username,
                         const QString& Position, const QString& KOMM, TOrderClass LOrderClass) override
    {
        // Only requests update lastRecord; the other kinds leave it as it was.
        lastRecord = LOrderClass;
        record({QStringLiteral("ABFRAGE"),
                {Order, TerminalAdresse, Stelle, Quality, Username, Position, KOMM},
                Abgabemenge});
    }
    void DVX_ORDER_ACTIV(const QString& Auftrag, quint8 DVX) override
    {
        record({QStringLiteral("ACTIV"), {Auftrag, QString::number(DVX)}});
    }
    void DVX_ORDER_AMOUNT(quint8 Adr, quint8 Stelle, const QString& Liter) override
    {
        record({QStringLiteral("AMOUNT"), {QString::number(Adr), QString::number(Stelle), Liter}});
    }
    void DVX_LOST_INTERRUPT_ORDER(quint8 Adr) override { record({QStringLiteral("LOST"), {QString::number(Adr)}}); }
    QString RVL_ORDER_MESSAGE(const QString& Adr, const QString& Stelle, const QString& Status, double AbgabeMenge,
                              const QString& Auftragsnummer, const QString& Bediener, const QString& Datum,
                              const QString& Uhrzeit, TOrderClass, std::function<void()> whenStored) override
    {
        record(
            {QStringLiteral("MESSAGE"), {Adr, Stelle, Status, Auftragsnummer, Bediener, Datum, Uhrzeit}, AbgabeMenge});
        // The callback is the link's continuation after the durable store; deferring it lets a
        // test check that nothing is queued before storage.
        if (storeAtOnce)
            whenStored();
        else
            pendingStores.push_back(std::move(whenStored));
        // Returned in both branches, so a deferred store still hands the position back
        // immediately.
        return returnedPosition;
    }

private:
    void record(HeartCall call)
    {
        calls.push_back(call);
        if (onCall)
            onCall(call);
    }
};

}  // namespace korvel::test
