// Telegram decoder, regional-settings check, system information, single instance.
#include "ShellTestSupport.h"

#include "shell/TelegramHint.h"
#include "shell/UnitStartOnce.h"
#include "shell/UnitSysteminformation.h"
#include "shell/UnitWin7check.h"

#include <QLocalSocket>
#include <QSignalSpy>

using namespace korvel;
using namespace korvel::test;

namespace {

QStringList hintLines(const QString& line)
{
    return TelegramHint(line).split("\n\r");
}

const QString kSeparator(66, '-');

} // namespace

TEST(TelegramHint, LinesWithoutStartCharacterGiveNoHint)
{
    EXPECT_TRUE(TelegramHint("12:00:00:000 # COM geöffnet").isEmpty());
    EXPECT_TRUE(TelegramHint("").isEmpty());
}

TEST(TelegramHint, OrderTelegramsByKind)
{
    struct Case { QString line; QStringList expected; };
    const Case cases[] = {
        {"10:00:00:123 # >0T<FE\r", {">0T<FE", "Adresse: 0", "Telegramm: T"}},
        {"tx >0F      1234510001<A1 trailing",
         {">0F      1234510001<A1", "Adresse: 0", "Telegramm: F", "Auftragsnummer:       12345", "Freigabe: 1",
          "Positionsnummer: 0001"}},
        {">0f      12345<xx", {">0f      12345<xx", "Adresse: 0", "Telegramm: f", "Auftragsnummer:       12345",
                              "Freigabe: <"}},
        {">0L0000001234500000<05", {">0L0000001234500000<05", "Adresse: 0", "Telegramm: L",
                                    "Auftragsnummer: 00000012345", "Status Zapfauftrag: 0",
                                    "Positionsnummer: 0000"}},
        {">Al<12", {">Al<12", "Adresse: A", "Telegramm: l", "Auftragsnummer: <12", "Status Zapfauftrag: "}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hintLines(c.line), c.expected) << c.line.toStdString();
}

TEST(TelegramHint, FourPointStatusShowsFourBlocksThenDateAndTime)
{
    QString body = ">0t";
    for (int point = 1; point <= 4; ++point)
        body += QString::number(point) + QString("%1").arg(point, 11, 10, QChar('0')) + "01500" + "007";
    body += "170524" "0930" "<3C";
    const QStringList lines = hintLines(body);
    ASSERT_EQ(lines.size(), 3 + 4 * 5 + 3);
    EXPECT_EQ(lines.mid(3, 5), QStringList({kSeparator, "Status Zapfstelle 1: 1", "Auftragsnummer: 00000000001",
                                            "Vorwahlmenge: 01500", "Bediener: 007"}));
    EXPECT_EQ(lines[19], "Status Zapfstelle 4: 4");
    EXPECT_EQ(lines.mid(23), QStringList({kSeparator, "Datum: 170524", "Uhrzeit: 0930"}));
}

TEST(TelegramHint, ListStatusShowsEachRecordAndSurvivesAnOverstatedCount)
{
    const QString record = "1" "3" "00000012345" "0001" "001500" "0007";
    const QStringList lines = hintLines(">0i1" + record + "170524" "0930" "<3C");
    EXPECT_EQ(lines.mid(3), QStringList({"Datensätze: 1", kSeparator, "Abgabestelle: 1", "Status: 3",
                                         "Auftragsnummer: 00000012345", "Position: 0001", "Vorwahlmenge: 001500",
                                         "Bediener: 0007", kSeparator, "Datum: 170524", "Uhrzeit: 0930"}));
    // Nine records announced, none there: no fault, only what the text holds.
    EXPECT_EQ(hintLines(">0i9<12").mid(3), QStringList({"Datensätze: 9", kSeparator, "Datum: <12", "Uhrzeit: "}));
}

TEST(RegionalSettings, OnlyGermanSettingsNeedNoNotice)
{
    EXPECT_FALSE(RegionalSettingsNeedNotice(UserLocale(QLocale(QLocale::German, QLocale::Germany))));
    EXPECT_FALSE(RegionalSettingsNeedNotice("00000407~"));
    EXPECT_TRUE(RegionalSettingsNeedNotice(UserLocale(QLocale(QLocale::German, QLocale::Austria))));
    EXPECT_TRUE(RegionalSettingsNeedNotice(""));
    EXPECT_EQ(UserLocale(QLocale(QLocale::German, QLocale::Germany)), "de_DE~de-DE");
    EXPECT_TRUE(RegionalSettingsNotice("en_US~en-US", "EN").contains("en-US"));
}

TEST(RegionalSettings, DialogOnlyOnTheNamedWindowsVersionsLineOtherwise)
{
    const std::pair<const char*, bool> cases[] = {
        {"Windows 7 Professional Service Pack 1", true}, {"Windows 8 Professional", true},
        {"Windows 10 Professional", true},              {"Windows XP Professional", false},
        {"Debian GNU/Linux 12 (bookworm)", false},      {"", false},
    };
    for (const auto& [os, dialog] : cases)
        EXPECT_EQ(RegionalSettingsCheckRunsOn(os), dialog) << os;
    const QString line = RegionalSettingsLine("en_US~en-US", "DE");
    EXPECT_TRUE(line.contains("en-US"));
    EXPECT_FALSE(line.contains('\n'));
    EXPECT_TRUE(RegionalSettingsLine("de_AT~de-AT", "EN").startsWith("Regional settings de-AT"));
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

TEST_F(SingleInstance, UnusableDataRootIsReportedNotRun)
{
    writeFile(root.filePath("file"), "x");
    StartOnce once(root.filePath("file") + "/root");
    EXPECT_FALSE(once.acquire());
    EXPECT_FALSE(once.error().isEmpty());
}
