// Regional-settings check, system information, single instance.
#include "ShellTestSupport.h"

#include "shell/UnitStartOnce.h"
#include "shell/UnitSysteminformation.h"
#include "shell/UnitWin7check.h"

#include <QLocalSocket>
#include <QSignalSpy>

using namespace korvel;
using namespace korvel::test;

// Only German-in-Germany needs no notice, in either string form accepted here; Austria and an
// empty string both need one. A QLocale gives its underscore name and dash tag joined by '~', and
// the notice text shows the tag.
TEST(RegionalSettings, OnlyGermanSettingsNeedNoNotice)
{
    EXPECT_FALSE(RegionalSettingsNeedNotice(UserLocale(QLocale(QLocale::German, QLocale::Germany))));
    EXPECT_FALSE(RegionalSettingsNeedNotice("00000407~"));
    EXPECT_TRUE(RegionalSettingsNeedNotice(UserLocale(QLocale(QLocale::German, QLocale::Austria))));
    EXPECT_TRUE(RegionalSettingsNeedNotice(""));
    EXPECT_EQ(UserLocale(QLocale(QLocale::German, QLocale::Germany)), "de_DE~de-DE");
    EXPECT_TRUE(RegionalSettingsNotice("en_US~en-US", "EN").contains("en-US"));
}

// The dialog check runs only on the listed Windows 7, 8 and 10 names. Any other or empty system
// name gets the single-line form, which holds the locale tag and no line break.
TEST(RegionalSettings, DialogOnlyOnTheNamedWindowsVersionsLineOtherwise)
{
    const std::pair<const char*, bool> cases[] = {
        {"Windows 7 Professional Service Pack 1", true},
        {"Windows 8 Professional", true},
        {"Windows 10 Professional", true},
        {"Windows XP Professional", false},
        {"Debian GNU/Linux 12 (bookworm)", false},
        {"", false},
    };
    for (const auto& [os, dialog] : cases)
        EXPECT_EQ(RegionalSettingsCheckRunsOn(os), dialog) << os;
    const QString line = RegionalSettingsLine("en_US~en-US", "DE");
    EXPECT_TRUE(line.contains("en-US"));
    EXPECT_FALSE(line.contains('\n'));
    EXPECT_TRUE(RegionalSettingsLine("de_AT~de-AT", "EN").startsWith("Regional settings de-AT"));
}

// OSName must return some text on whatever system the tests run on.
TEST(SystemInformation, OsNameIsNeverEmpty)
{
    EXPECT_FALSE(OSName().isEmpty());
}

using SingleInstance = ShellFixture;

// The second instance fails without an error text and asks the first to come forward. The signal
// may already have arrived during acquire, so the count is checked before waiting.
TEST_F(SingleInstance, SecondStartFailsAndRaisesTheFirst)
{
    StartOnce first(root.path());
    ASSERT_TRUE(first.acquire());
    QSignalSpy raised(&first, &StartOnce::raiseRequested);
    StartOnce second(root.path());
    EXPECT_FALSE(second.acquire());
    EXPECT_TRUE(second.error().isEmpty());
    EXPECT_TRUE(raised.count() > 0 || raised.wait(5000));
}

// With a 50 ms idle timeout, a client that connects and sends nothing is disconnected and logged,
// and the first instance still answers a later start.
TEST_F(SingleInstance, SilentClientIsDisconnectedAndLaterStartsStillRaise)
{
    StartOnce first(root.path());
    first.setIdleClientTimeout(50);
    ASSERT_TRUE(first.acquire());
    QLocalSocket silent;
    QSignalSpy dropped(&silent, &QLocalSocket::disconnected);
    silent.connectToServer(StartOnce::serverName(root.path()));
    ASSERT_TRUE(silent.waitForConnected(5000));
    EXPECT_TRUE(dropped.wait(5000));
    EXPECT_TRUE(logged().contains("StartOnce:Verbindung ohne Anfrage getrennt"));

    QSignalSpy raised(&first, &StartOnce::raiseRequested);
    EXPECT_FALSE(StartOnce(root.path()).acquire());
    EXPECT_TRUE(raised.count() > 0 || raised.wait(5000));
}

// A data root below a regular file cannot be used, so acquire fails and sets an error text, unlike
// the second-instance case, where the text stays empty.
TEST_F(SingleInstance, UnusableDataRootIsReportedNotRun)
{
    writeFile(root.filePath("file"), "x");
    StartOnce once(root.filePath("file") + "/root");
    EXPECT_FALSE(once.acquire());
    EXPECT_FALSE(once.error().isEmpty());
}
