// Regional-settings check, system information, single instance.
#include "ShellTestSupport.h"

#include "shell/UnitStartOnce.h"
#include "shell/UnitSysteminformation.h"
#include "shell/UnitWin7check.h"

#include <QSignalSpy>

using namespace korvel;
using namespace korvel::test;

TEST(RegionalSettings, OnlyGermanSettingsNeedNoNotice)
{
    EXPECT_FALSE(RegionalSettingsNeedNotice(UserLocale(QLocale(QLocale::German, QLocale::Germany))));
    EXPECT_FALSE(RegionalSettingsNeedNotice("00000407~"));
    EXPECT_TRUE(RegionalSettingsNeedNotice(UserLocale(QLocale(QLocale::German, QLocale::Austria))));
    EXPECT_TRUE(RegionalSettingsNeedNotice(""));
    EXPECT_EQ(UserLocale(QLocale(QLocale::German, QLocale::Germany)), "de_DE~de-DE");
    EXPECT_TRUE(RegionalSettingsNotice("en_US~en-US", "EN").contains("en-US"));
}

TEST(SystemInformation, OsNameIsNeverEmpty)
{
    EXPECT_FALSE(OSName().isEmpty());
}

using SingleInstance = ShellFixture;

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

TEST_F(SingleInstance, UnusableDataRootIsReportedNotRun)
{
    writeFile(root.filePath("file"), "x");
    StartOnce once(root.filePath("file") + "/root");
    EXPECT_FALSE(once.acquire());
    EXPECT_FALSE(once.error().isEmpty());
}
