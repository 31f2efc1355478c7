// Poll order, on-line states, the send list, and the "ONLINE" section.
#include "SerialLinkFakes.h"

#include "platform/IniFile.h"
#include "serial/DvxTelegram.h"
#include "serial/F_FormVerbindung.h"
#include "serial/PollSchedule.h"
#include "serial/SendList.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::dvx;

namespace {

// Collects the next n addresses from NextCandidate, advancing the schedule each call.
std::vector<int> Polls(PollSchedule& schedule, int n)
{
    std::vector<int> order;
    for (int i = 0; i < n; ++i)
        order.push_back(schedule.NextCandidate());
    return order;
}

}  // namespace

TEST(PollSchedule, ActiveAddressesInTurnWithOneInactiveProbePerPass)
{
    PollSchedule s;
    s.POLLING.fill(kOnlineInactive);
    s.POLLING[3] = s.POLLING[7] = 0;
    // Each pass probes one inactive address in turn (1, 2, 4, 5, with active 3 skipped) and then
    // polls both active ones: 1,3,7 then 2,3,7 then 4,3,7.
    EXPECT_EQ(Polls(s, 10), (std::vector<int>{1, 3, 7, 2, 3, 7, 4, 3, 7, 5}));
}

TEST(PollSchedule, WithoutActiveAddressesEveryStepProbesTheNextInactiveOne)
{
    PollSchedule s;
    s.POLLING.fill(kOnlineInactive);
    // 36 inactive addresses take 36 steps; step 37 wraps back to address 1.
    const auto order = Polls(s, 38);
    EXPECT_EQ(order[0], 1);
    EXPECT_EQ(order[35], 36);
    EXPECT_EQ(order[36], 1);
}

TEST(PollSchedule, UnusableStatesNeverLoop)
{
    PollSchedule s;
    s.POLLING.fill(5);  // neither active nor inactive: the search finds nothing
    EXPECT_EQ(s.NextCandidate(), 0);
    // Sanitised maps 5 and -1 to kOnlineLastActive, while 9 becomes kOnlineInactive.
    EXPECT_EQ(PollSchedule::Sanitised(5), kOnlineLastActive);
    EXPECT_EQ(PollSchedule::Sanitised(-1), kOnlineLastActive);
    EXPECT_EQ(PollSchedule::Sanitised(9), kOnlineInactive);
}

TEST(PollSchedule, FourthTimeOutInARowLosesTheAddressAndAnAnswerBringsItBack)
{
    PollSchedule s;
    // Answered makes address 5 active before the time-outs are counted.
    s.Answered(5);
    std::vector<bool> lost;
    for (int i = 0; i < 5; ++i)
        lost.push_back(s.TimedOut(5));
    // Only the fourth time-out in a row reports a loss; the fifth returns false with the address
    // already inactive.
    EXPECT_EQ(lost, (std::vector<bool>{false, false, false, true, false}));
    EXPECT_EQ(s.POLLING[5], kOnlineInactive);
    s.Answered(5);
    // An answer puts the address back to state 0, active.
    EXPECT_EQ(s.POLLING[5], 0);
}

TEST(SendList, ThreeTransmissionsAtMost)
{
    SendList list;
    list.append("0F      1234510001");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.takeNext(), "0F      1234510001");
    EXPECT_TRUE(list.isEmpty());
}

// An acknowledgement removes the copy of the telegram just sent, never another's.
TEST(SendList, AcknowledgementRemovesOnlyTheMatchingCopy)
{
    SendList list;
    list.append("0Fa");
    list.takeNext();
    list.takeNext();
    list.append("1Fb");
    EXPECT_EQ(list.takeNext(), "0Fa");  // third transmission: no copy left
    // The third transmission already removed "0Fa", so its acknowledgement finds no copy and
    // returns false.
    EXPECT_FALSE(list.acknowledge("0Fa"));
    // entries() shows each telegram behind a digit counting its transmissions so far: "01Fb" is
    // "1Fb", not yet sent.
    EXPECT_EQ(list.entries(), QStringList{"01Fb"});
    EXPECT_EQ(list.takeNext(), "1Fb");
    EXPECT_TRUE(list.acknowledge("1Fb"));
    EXPECT_TRUE(list.isEmpty());
}

// A telegram waiting behind an acknowledged one goes out on the acknowledgement, not a
// poll interval later. The simulator's line shows each transmission as it happens.
TEST(SendList, NextQueuedTelegramGoesOutOnTheAcknowledgement)
{
    QTemporaryDir dir;
    test::FakeSerialHost host;
    TFormVerbindung link(host, dir.filePath("Korvel.ini"));
    // With the simulator line on, host.simulator records each frame as it is transmitted.
    link.SetSimulatorLine(true);
    link.AUFTRAGSFREIGABE("1", "12345", "1", "1");
    link.AUFTRAGSFREIGABE("2", "4711", "1", "2");
    // One timer tick sends only the first queued release.
    link.TimerPollingTimer();
    ASSERT_EQ(host.simulator.size(), 1);
    EXPECT_TRUE(host.simulator[0].startsWith(">0F      1234510001<")) << host.simulator[0].toStdString();

    // The 'f' acknowledgement for order 12345 removes that release and sends the next one at once,
    // without another tick.
    link.DataPacketStringPacket(QByteArray::fromStdString(FrameTelegram("0f      12345") + "\r\n"));
    ASSERT_EQ(host.simulator.size(), 2);
    EXPECT_TRUE(host.simulator[1].startsWith(">1F       471110002<")) << host.simulator[1].toStdString();
    // The second release, sent once, stays queued with count 1 until its own acknowledgement.
    EXPECT_EQ(link.SENDELISTE().entries(), QStringList{"11F       471110002"});
}

TEST(OnlineSection, ReadAtCreationWrittenBackAtShutdown)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Korvel.ini");
    test::FakeSerialHost host;
    {
        TFormVerbindung link(host, ini);  // no section: every address starts with 3
        for (int a = 1; a <= 36; ++a)
            ASSERT_EQ(link.OnlineState(a), 3);
    }
    IniFile written(ini);
    ASSERT_TRUE(written.load());
    // Leaving scope writes all 36 addresses back, each with state 3.
    EXPECT_EQ(written.keys("ONLINE").size(), 36);
    EXPECT_EQ(written.readString("ONLINE", "36"), "3");

    written.eraseSection("ONLINE");
    written.writeString("ONLINE", "2", "0");
    written.writeString("ONLINE", "3", "x");
    written.writeString("ONLINE", "4", "7");
    ASSERT_TRUE(written.save());
    {
        TFormVerbindung link(host, ini);
        EXPECT_EQ(link.OnlineState(1), 9);  // missing key
        EXPECT_EQ(link.OnlineState(2), 0);
        EXPECT_EQ(link.OnlineState(3), 3);  // not a number
        EXPECT_EQ(link.OnlineState(4), 3);  // no state
    }
    IniFile again(ini);
    ASSERT_TRUE(again.load());
    // Only keys present on reading are written back; address 1, missing then, stays missing.
    EXPECT_EQ(again.keys("ONLINE"), (QStringList{"2", "3", "4"}));
}

// A field wider than its place would shift the release flag: never on the line.
TEST(Auftragsfreigabe, QueuesTheBodyOrARefusalWhenAFieldDoesNotFit)
{
    QTemporaryDir dir;
    test::FakeSerialHost host;
    TFormVerbindung link(host, dir.filePath("Korvel.ini"));
    link.AUFTRAGSFREIGABE("1", "12345", "1", "1");
    link.AUFTRAGSFREIGABE("1", "123456789012", "1", "1");
    link.AUFTRAGSFREIGABE("2", "12345", "1", "12345");
    link.AUFTRAGSFREIGABE("37", "12345", "1", "1");
    // The 12-character order is cut to its last 11, and position 12345 does not fit. Both become
    // refusals with flag 0 and position 0000, while address 37 queues nothing.
    EXPECT_EQ(link.SENDELISTE().entries(),
              (QStringList{"00F      1234510001", "00F2345678901200000", "01F      1234500000"}));
    // The log records the accepted release with its position zero-filled to four digits.
    EXPECT_TRUE(
        host.log.join('\n').contains("AUFTRAGSFREIGABE:seriell:ADR=1 F Auftrag=12345 Freigabe=1 Position=0001"));
}
