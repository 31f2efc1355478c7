// Settings, error and language files as the shell reads and writes them.
#include "ShellTestSupport.h"

#include "platform/Controls.h"
#include "platform/IniFile.h"
#include "shell/UnitSprachwechsel.h"
#include "shell/UnitUserGlobalIniDatei.h"

using namespace korvel;
using namespace korvel::test;

using SettingsFile = ShellFixture;

// Each read or write logs one line: the function name, the file, the section and the key, then the
// value after a colon. A missing key logs an empty value.
TEST_F(SettingsFile, ReadAndWriteAreEchoedToTheDebugLog)
{
    EXPECT_TRUE(IniSchreiben("DLOC", "DLOC", "BRAX-00007"));
    // The default "BRAX-00002" is ignored because the key was just written.
    EXPECT_EQ(IniLesen("DLOC", "DLOC", "BRAX-00002"), "BRAX-00007");
    EXPECT_EQ(IniLesen("POLLING", "COM", ""), "");
    const QString file = folders.DirUserData + "Korvel.ini";
    EXPECT_EQ(logged(),
              QStringList({"IniSchreiben:" + file + " DLOC DLOC :BRAX-00007",
                           "IniLesen:" + file + " DLOC DLOC :BRAX-00007", "IniLesen:" + file + " POLLING COM :"}));
}

TEST_F(SettingsFile, SecretsAreMaskedInTheLogAndTheFileIsOwnerOnly)
{
    // The file already exists and is made readable by others, so the check below shows that a
    // write tightens the mode of an existing file, not only of a new one.
    writeFile(SettingsFilePath(), "[DLOC]\nDLOC=BRAX-00002\n");
    QFile::setPermissions(SettingsFilePath(), QFile::permissions(SettingsFilePath()) | QFileDevice::ReadOther);
    // Each case is written, read back, and matched against its two log lines, with `shown` as the
    // value the log must carry. The lowercase "setting"/"pwd" case is masked too, so the masking
    // ignores case.
    const struct {
        const char* section;
        const char* key;
        const char* value;
        const char* shown;
    } cases[] = {
        {"SETTING", "PWD", "Geheim-1", "***"},
        {"setting", "pwd", "Geheim-2", "***"},
        {"RVL", "OrderKey", "KEY-OF-THE-ORDERS-01", "***"},
        {"RVL", "DataKey", "KEY-OF-THE-DATA-0001", "***"},
        {"SETTING", "PWD", "", ""},  // that no password is set is no secret
        {"RVL", "Address", "127.0.0.1", "127.0.0.1"},
    };
    const QString file = folders.DirUserData + "Korvel.ini";
    for (const auto& c : cases) {
        // Cleared before each case, so logged() holds only that case's two lines.
        console.clear();
        EXPECT_TRUE(IniSchreiben(c.section, c.key, c.value));
        EXPECT_EQ(IniLesen(c.section, c.key, ""), c.value);
        const QString line = QString(" %1 %2 :%3").arg(c.section, c.key, c.shown);
        EXPECT_EQ(logged(), QStringList({"IniSchreiben:" + file + line, "IniLesen:" + file + line}));
    }
    // Any read or write bit for group or others counts as a failure, for the settings file and for
    // the error file alike.
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    EXPECT_FALSE(QFile::permissions(SettingsFilePath()) & others);
    // The error file gets the same owner-only mode on its first write.
    EXPECT_TRUE(ErrorIniSchreiben("EXCEPTION", "01.01.24 - 00:00:00", "x"));
    EXPECT_FALSE(QFile::permissions(ErrorFilePath()) & others);
}

TEST_F(SettingsFile, BooleansReadNonZeroAsTrueAndAnythingElseAsTheDefault)
{
    // Show is empty, Zahnrad is 2, Aktiv is "ja", Connect is 0, and UDP is absent.
    writeFile(SettingsFilePath(), "[TASKBAR]\nShow=\n[NETWORK]\nZahnrad=2\nAktiv=ja\nConnect=0\n");
    struct Case {
        const char* section;
        const char* key;
        bool defaultValue;
        bool expected;
    };
    // Only a number decides: 2 reads as true and 0 as false whatever the default. An empty value,
    // text that is not a number, or a missing key gives the default.
    const Case cases[] = {
        {"TASKBAR", "Show", false, false},                                      // empty, as written at first start
        {"NETWORK", "Zahnrad", false, true}, {"NETWORK", "Aktiv", true, true},  // not a number: the default
        {"NETWORK", "Aktiv", false, false},  {"NETWORK", "Connect", true, false},
        {"NETWORK", "UDP", true, true},  // missing
    };
    for (const Case& c : cases)
        EXPECT_EQ(IniLesenBool(c.section, c.key, c.defaultValue), c.expected) << c.section << "/" << c.key;
    EXPECT_TRUE(IniSchreibenBool("LOG", "File", true));
    // true is written as "1".
    EXPECT_EQ(IniLesen("LOG", "File", ""), "1");
}

TEST_F(SettingsFile, GarbageFileReadsAsDefaultsAndKeepsItsLinesOnWrite)
{
    // Bytes that are not text, a line with no key, a section header without "]", and a key outside
    // any section. None of these may stop reading, and writing must not drop them.
    const QByteArray garbage("\x01\xff\xfe garbage\n=nokey\n[unterminated\nKey=Value\n");
    writeFile(SettingsFilePath(), garbage);
    EXPECT_EQ(IniLesen("SPEECH", "Speech", "DE"), "DE");
    EXPECT_TRUE(IniSchreiben("SPEECH", "Speech", "EN"));
    EXPECT_EQ(IniLesen("SPEECH", "Speech", "DE"), "EN");
    // toLatin1 turns the text read back into bytes so the original lines can be compared byte for
    // byte.
    EXPECT_TRUE(readFile(SettingsFilePath()).toLatin1().contains(" garbage\n=nokey\n[unterminated"));
}

TEST_F(SettingsFile, SectionExistsAndEraseTouchOnlyThatSection)
{
    writeFile(SettingsFilePath(), "[ONLINE]\n1=3\n2=1\n[DLOC]\nDLOC=BRAX-00002\n");
    EXPECT_TRUE(IniSectionExists("ONLINE"));
    // Erased by a lowercase name, so section names match regardless of case; the DLOC section
    // after it stays readable.
    EXPECT_TRUE(IniEraseSection("online"));
    EXPECT_FALSE(IniSectionExists("ONLINE"));
    EXPECT_EQ(IniLesen("DLOC", "DLOC", ""), "BRAX-00002");
}

TEST_F(SettingsFile, WriteFailureIsShownAndLoggedAndTheProgramGoesOn)
{
    // A settings folder that is a file: nothing can be written below it.
    const DataFolders broken = DataFolders::forRoot(root.path() + "/blocked");
    writeFile(root.path() + "/blocked", "a file, not a folder");
    SetUserFolders(broken);
    // The failed write returns false and shows exactly one dialog in headless mode, captioned
    // "Korvel RVL".
    EXPECT_FALSE(IniSchreiben("POLLING", "COM", "/dev/ttyUSB0"));
    ASSERT_NE(Dialogs::headless(), nullptr);
    ASSERT_EQ(Dialogs::headless()->shown().size(), 1u);
    EXPECT_EQ(Dialogs::headless()->shown()[0].caption, "Korvel RVL");
    // Nothing was written, so the read falls back to its default.
    EXPECT_EQ(IniLesen("POLLING", "COM", "none"), "none");
}

TEST_F(SettingsFile, NamedFileVariantsWriteNoLogLine)
{
    // A file other than the settings file, inside the temporary root.
    const QString other = root.filePath("Kordal.ini");
    EXPECT_TRUE(IniSchreibenDatei(other, "UNIT", "Name", "Halle 2"));
    EXPECT_TRUE(IniSchreibenBoolDatei(other, "UNIT", "Aktiv", true));
    EXPECT_EQ(IniLesenDatei(other, "UNIT", "Name", ""), "Halle 2");
    EXPECT_TRUE(IniLesenBoolDatei(other, "UNIT", "Aktiv"));
    // Unlike IniLesen and IniSchreiben, the named-file variants write nothing to the debug log.
    EXPECT_TRUE(logged().isEmpty());
}

using ErrorFile = ShellFixture;

TEST_F(ErrorFile, OneEntryPerSecondTheLaterWins)
{
    // 09:05:07 plus 900 ms is still 09:05:07 in the key, so both writes share one entry.
    const QDateTime when(QDate(2024, 5, 17), QTime(9, 5, 7));
    EXPECT_EQ(ErrorEntryKey(when), "17.05.24 - 09:05:07");
    ErrorIniSchreiben("EXCEPTION", ErrorEntryKey(when), "# first");
    ErrorIniSchreiben("EXCEPTION", ErrorEntryKey(when.addMSecs(900)), "# second\nline");
    // The later value replaces the first, and its line break becomes a space so the entry stays on
    // one line.
    EXPECT_EQ(readFile(ErrorFilePath()), "[EXCEPTION]\n17.05.24 - 09:05:07=# second line\n");
}

using LanguageFiles = ShellFixture;

TEST_F(LanguageFiles, MissingKeyOrFileYieldsError)
{
    // A German file that holds only key 300.
    writeFile(folders.DirUserSpeechFiles + "DE.ini", "[INDEX]\n300=Verbinden\n");
    EXPECT_EQ(Sprachtext("DE", 300), "Verbinden");
    // A missing key in an existing file and a missing English file both yield "Error".
    EXPECT_EQ(Sprachtext("DE", 301), "Error");
    EXPECT_EQ(Sprachtext("EN", 300), "Error");
    EXPECT_EQ(LanguageTexts("EN").text(300), "Error");
}

TEST_F(LanguageFiles, LanguageCodeOtherThanDeOrEnIsGerman)
{
    // Lowercase "de" is not "EN", so it becomes "DE" as well; only an exact "EN" stays English.
    for (const char* code : {"FR", "", "de", "DE"})
        EXPECT_EQ(NormalizeLanguage(code), "DE") << code;
    EXPECT_EQ(NormalizeLanguage("EN"), "EN");
}

TEST_F(LanguageFiles, ApplySetsCaptionsAndHintsOnlyWhereTheKindShowsOne)
{
    // Key n is a control's caption and n+1 its hint: 4040/4041 go to the button, 4020 to the
    // label. 4021 exists, but a label shows no hint.
    writeFile(folders.DirUserSpeechFiles + "EN.ini", "[INDEX]\n4040=Connect\n4041=Open the port\n4020=Port:\n4021=x\n");
    QObject form;
    TButton button("ButtonConnect", 4040, &form);
    TLabel label("LabelPort", 4020, &form);
    // Number 0 means the control takes no text, so the caption set in code stays.
    TLabel unnumbered("LabelVersion", 0, &form);
    // Neither 4080 nor 4081 is in the file, so caption and hint both become "Error".
    TCheckBox missing("CheckBoxWLAN", 4080, &form);
    unnumbered.setCaption("Linux");
    ApplyLanguageToControls({&form}, LanguageTexts("EN"));
    EXPECT_EQ(button.Caption(), "Connect");
    EXPECT_EQ(button.Hint(), "Open the port");
    EXPECT_EQ(label.Caption(), "Port:");
    EXPECT_TRUE(label.Hint().isEmpty());
    EXPECT_EQ(unnumbered.Caption(), "Linux");
    EXPECT_EQ(missing.Caption(), "Error");
    EXPECT_EQ(missing.Hint(), "Error");
}

TEST_F(LanguageFiles, InstallKeepsTheWorkshopsTextsAndAddsTheMissingOnes)
{
    // A workshop's own German text, present before installing.
    writeFile(folders.DirUserSpeechFiles + "DE.ini", "[INDEX]\n300=Eigener Text\n");
    // An empty result from InstallLanguageFiles means the install reported no error.
    EXPECT_TRUE(InstallLanguageFiles(folders.DirUserSpeechFiles).isEmpty());
    EXPECT_EQ(Sprachtext("DE", 300), "Eigener Text");
    // A key missing from the existing file is added from the shipped one, and the existing text is
    // not overwritten.
    EXPECT_NE(Sprachtext("DE", 301), "Error") << "a text added since the file was installed";
    EXPECT_EQ(Sprachtext("EN", 300), "Connect");
    // The installed English file can be written afterwards.
    EXPECT_TRUE(IniSchreibenDatei(LanguageFilePath("EN"), "INDEX", "5080", "( 1..22 signs )"));
}

TEST_F(LanguageFiles, ShippedFilesHaveTheSameKeysInBothLanguages)
{
    InstallLanguageFiles(folders.DirUserSpeechFiles);
    IniFile de(LanguageFilePath("DE")), en(LanguageFilePath("EN"));
    ASSERT_TRUE(de.load());
    ASSERT_TRUE(en.load());
    // The INDEX sections of both files must hold the same key list.
    EXPECT_EQ(de.keys("INDEX"), en.keys("INDEX"));
    // Sample numbers from each range must have an English text.
    for (int number : {100, 101, 102, 200, 201, 300, 301, 9000, 9010})
        EXPECT_NE(Sprachtext("EN", number), "Error") << number;
}
