/*
 * Implements ISimulationHost over public fields, so a test sets what the simulator reads and then
 * inspects what it did. Reads such as the order list, locale, quality point and network answer
 * come from fields the test fills before the call. Writes such as log lines, switch states, serial
 * packets and UDP records are appended or stored for later checks. GetAllOrderFromRVL counts each
 * call and ticks the updateing check box only while network is true; the test may clear it again
 * afterwards.
 */
#pragma once
// A recording stand-in for what the controller simulator reaches in the gateway.

#include "platform/Controls.h"
#include "platform/ListView.h"
#include "serial/SimulationHost.h"
#include "shell/Unit_Console.h"

#include <QByteArrayList>
#include <QStringList>

#include <vector>

namespace korvel::test {

class FakeSimulationHost : public ISimulationHost {
public:
    // The order list starts with these seven columns and no rows; tests add rows with rvl.add and
    // clear it between runs.
    FakeSimulationHost()
        : rvl({QStringLiteral("ORDER"), QStringLiteral("POS"), QStringLiteral("QOVTXOM"), QStringLiteral("RESULT"),
               QStringLiteral("STATUS"), QStringLiteral("SOLL"), QStringLiteral("IST")})
    {
    }

    // What the network answers to GetAllOrderFromRVL: false leaves "RVL updateing" clear.
    bool network = true;
    ListView rvl;
    TCheckBox updateing{QStringLiteral("CheckBoxRVLUpdateing"), 0, nullptr};
    QLocale locale{QLocale::German, QLocale::Germany};
    QString qualityPoint = QStringLiteral("2");
    // Incremented on every GetAllOrderFromRVL call, whether or not network is true.
    int queries = 0;
    QStringList log;  // lines, "SIM:" in front where the simulated mark was on
    bool wlanOn = true;
    bool pollingOn = false;
    QByteArrayList packets;
    std::vector<TOrderClass> udpRecords;
    // When true, StartUdpData stores nothing and returns false, so a test can see how a refused
    // record is handled.
    bool udpQueueFull = false;

    void GetAllOrderFromRVL() override
    {
        ++queries;
        if (network)
            updateing.setChecked(true);
    }
    TCheckBox& RVLUpdateing() override { return updateing; }
    const ListView& ListViewRVL() override { return rvl; }
    QLocale Locale() const override { return locale; }
    // Returns the name unchanged, so quality names reach the simulator exactly as the test wrote
    // them.
    QString SQL_Quality(const QString& name) override { return name; }
    QString GetQualityPoint(const QString&) override { return qualityPoint; }
    bool DebugWlan() const override { return false; }
    void WriteLog(const QString& text) override
    {
        log << (SimulatedTraffic::active() ? QStringLiteral("SIM:") : QString()) + text;
    }
    void SetWlanAktivieren(bool on) override { wlanOn = on; }
    void SetSerialPolling(bool on) override { pollingOn = on; }
    void DataPacketStringPacket(const QByteArray& Data) override { packets << Data; }
    bool StartUdpData(const TOrderClass& record) override
    {
        if (udpQueueFull)
            return false;
        udpRecords.push_back(record);
        return true;
    }
    QString GetFServerIP() const override { return QStringLiteral("127.0.0.1"); }
    quint16 GetFServerPort() const override { return 64936; }
};

}  // namespace korvel::test
