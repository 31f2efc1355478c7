// The gateway's clock hook: every offered time logged with its offset, the clock set only
// when the settings allow it, a missing right reported once.
#include "ShellTestSupport.h"

#include "app/NetworkClock.h"
#include "platform/Clock.h"
#include "shell/UnitUserGlobalIniDatei.h"

#include <cerrno>

using namespace korvel;
using namespace korvel::test;

namespace {

// Fixed PC time that every offset is measured against: pcPlus(90) is 10:01:30 on the same day and
// is logged as "+90 s".
const QDateTime kPcTime(QDate(2024, 5, 17), QTime(10, 0, 0));

class NetworkClockTest : public ShellFixture {
protected:
    // While the fixture lives, the clock returns kPcTime, so each logged offset depends only on
    // the seconds offered.
    ScopedClock clock{[] { return kPcTime; }};
    QList<qint64> set;
    int result = 0;
    // Takes the place of the real setter. It records every time NetworkClock tries to set and
    // returns `result`, which a test changes (0, EPERM, EINVAL) to reach each failure path.
    NetworkClock::Setter recorder()
    {
        return [this](qint64 t) {
            set << t;
            return result;
        };
    }
    // Epoch seconds of kPcTime shifted by the given amount. A negative amount logs with a minus
    // sign: -5 gives "09:59:55 … Abweichung=-5 s".
    static qint64 pcPlus(int seconds) { return kPcTime.toSecsSinceEpoch() + seconds; }
};

}  // namespace

TEST_F(NetworkClockTest, AllowedOfferSetsTheClockAndLogsTimeAndOffset)
{
    NetworkClock networkClock(true, recorder());
    EXPECT_EQ(networkClock.Offer(pcPlus(90)), 0);
    EXPECT_EQ(set, QList<qint64>{pcPlus(90)});
    EXPECT_EQ(logged(), QStringList({"Zeitabgleich:Netzwerkzeit=17.05.2024 10:01:30 Abweichung=+90 s",
                                     "Zeitabgleich:Uhr gestellt"}));
}

TEST_F(NetworkClockTest, SwitchedOffOfferIsLoggedOnly)
{
    NetworkClock networkClock(false, recorder());
    // With setting switched off, Offer returns nonzero, never calls the setter, and still logs the
    // offered time.
    EXPECT_NE(networkClock.Offer(pcPlus(-5)), 0);
    EXPECT_TRUE(set.isEmpty());
    EXPECT_EQ(logged().value(0), "Zeitabgleich:Netzwerkzeit=17.05.2024 09:59:55 Abweichung=-5 s");
}

TEST_F(NetworkClockTest, MissingRightIsReportedOnceOtherFailuresEachTime)
{
    NetworkClock networkClock(true, recorder());
    // From here the setter fails with EPERM: each of the three offers logs its time line and
    // returns EPERM, but the missing right is reported in only one line.
    result = EPERM;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(networkClock.Offer(pcPlus(i)), EPERM);
    EXPECT_EQ(logged().filter("Zeitabgleich:Netzwerkzeit=").size(), 3);
    EXPECT_EQ(logged().filter("keine Berechtigung").size(), 1);
    result = EINVAL;
    networkClock.Offer(pcPlus(1));
    networkClock.Offer(pcPlus(2));
    // Three lines: the single EPERM report plus one for each of the two EINVAL failures.
    EXPECT_EQ(logged().filter("Zeitabgleich:Uhr nicht gestellt").size(), 3);
}

TEST_F(NetworkClockTest, SettingsKeyDefaultsToSettingTheClock)
{
    // An empty file and a value that is not 0, such as "nein", both allow setting; only SetClock=0
    // forbids it.
    const std::pair<const char*, bool> cases[] = {
        {"", true}, {"[RVL]\nSetClock=0\n", false}, {"[RVL]\nSetClock=1\n", true}, {"[RVL]\nSetClock=nein\n", true}};
    for (const auto& [content, allowed] : cases) {
        writeFile(SettingsFilePath(), content);
        EXPECT_EQ(NetworkClock::SetAllowedBySettings(), allowed) << content;
    }
}
