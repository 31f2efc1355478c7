// The serial link with the controller simulator standing in for the line: transmissions
// reach the simulator without a port, and the simulator's packets are always evaluated
// and marked as simulated.
#include "SerialLinkFakes.h"

#include "serial/DvxTelegram.h"
#include "platform/Clock.h"
#include "serial/F_FormVerbindung.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::test;

namespace {

class SimulatorLine : public testing::Test {
protected:
    SimulatorLine() { link.SetOrderHeart(&heart); }

    QTemporaryDir dir;
    FakeSerialHost host;
    FakeOrderHeart heart;
    TFormVerbindung link{host, dir.filePath("Korvel.ini")};
};

TEST_F(SimulatorLine, TransmitsToTheSimulatorOnlyWhileItStandsIn)
{
    link.AUFTRAGSFREIGABE("2", "4711", "1", "1");
    link.TimerPollingTimer();
    EXPECT_TRUE(host.simulator.isEmpty()) << "no port, no simulator: nothing goes anywhere";

    link.SetSimulatorLine(true);
    link.TimerPollingTimer();
    ASSERT_EQ(host.simulator.size(), 1);
    EXPECT_EQ(host.simulator[0], QString::fromStdString(dvx::FrameTelegram("1F       471110001") + "\r\n"));
    link.TimerTIMEOUTTimer();  // no answer counts against a controller without a port
    EXPECT_EQ(link.OnlineState(2), 3);
}

TEST_F(SimulatorLine, SimulatedPacketIsEvaluatedEvenWhenItEqualsTheLastTransmission)
{
    link.SetSimulatorLine(true);
    link.AUFTRAGSFREIGABE("2", "4711", "1", "1");
    link.TimerPollingTimer();
    ASSERT_EQ(host.simulator.size(), 1);
    const QByteArray sent = host.simulator[0].toLatin1();

    host.log.clear();
    link.DataPacketStringPacket(sent);  // the echo on the two-wire line
    EXPECT_TRUE(host.log.isEmpty()) << host.log.join('\n').toStdString();

    link.DataPacketStringPacket(sent.chopped(2), true);  // the simulator frames without CR LF
    ASSERT_FALSE(host.log.isEmpty());
    EXPECT_TRUE(host.log.join('\n').contains("wrong Protocol [F]")) << host.log.join('\n').toStdString();
    for (const QString& line : host.log)
        EXPECT_TRUE(line.startsWith("SIM:")) << line.toStdString();
}

TEST_F(SimulatorLine, SimulatedRequestReachesTheOrderHeartMarked)
{
    const std::string request =
        std::string("1i1") + "21" + "       4711" + "0001" + "001500" + "0007" + "101226" + "1504";
    link.DataPacketStringPacket(QByteArray::fromStdString(dvx::FrameTelegram(request)), true);
    ASSERT_EQ(heart.count("ABFRAGE"), 1);
    EXPECT_TRUE(heart.lastRecord.Simulation);
    EXPECT_EQ(heart.calls[0].args[0].trimmed(), "4711");
    EXPECT_DOUBLE_EQ(heart.calls[0].quantity, 1.5);
    for (const QString& line : host.log)
        EXPECT_TRUE(line.startsWith("SIM:")) << line.toStdString();

    host.log.clear();
    link.DataPacketStringPacket(QByteArray::fromStdString(dvx::FrameTelegram("1T") + "\r\n"));
    for (const QString& line : host.log)
        EXPECT_FALSE(line.startsWith("SIM:")) << "real traffic is not marked: " << line.toStdString();
}

}  // namespace

namespace {

// What the status page reads of the line: controllers that answered, and the time of the
// last complete poll pass (measured when the next pass starts).
TEST_F(SimulatorLine, LineStatusCountsAnsweringControllersAndPollPasses)
{
    const QDateTime start(QDate(2026, 12, 13), QTime(10, 0));
    ScopedClock clock([&start] { return start; });
    link.SetSimulatorLine(true);
    EXPECT_EQ(link.LineStatus().lastCycleMs, -1);
    for (int poll = 0; poll < dvx::kMaxAddress; ++poll) {
        link.TimerPollingTimer();
        if (link.ADR_NUMMER() == 1)  // line address "0", an "l" answer
            link.DataPacketStringPacket(QByteArray::fromStdString(dvx::FrameTelegram("0l") + "\r\n"));
    }
    EXPECT_EQ(link.LineStatus().lastCycleMs, -1) << "the first pass is not over yet";
    link.TimerPollingTimer();  // the next pass begins
    const LineFigures figures = link.LineStatus();
    EXPECT_GE(figures.lastCycleMs, 0);
    EXPECT_EQ(figures.lastCycleEnd, start);
    EXPECT_EQ(figures.online, 1);
    EXPECT_EQ(figures.lost, 0);
    EXPECT_FALSE(figures.open);
}

}  // namespace
