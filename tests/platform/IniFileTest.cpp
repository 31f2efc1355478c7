/*
 * Tests IniFile: a parsed text serializes back unchanged, lookups ignore the case of section and
 * key names, writes change a line in place or append new keys and sections, writes that would
 * break the line format are refused without any change, and load and save go through a file in a
 * chosen encoding. Most tests start from kFixture, a CR LF text with a comment line, an empty
 * value, a value full of spaces, quotes and a backslash, and a line that is no key.
 */
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using korvel::IniFile;

namespace {

// The PWD value keeps its leading and trailing spaces, its quotes, the backslash-n and an equals
// sign as plain characters.
const QByteArray kFixture = "; written by hand\r\n"
                            "[POLLING]\r\n"
                            "COM=/dev/ttyUSB0\r\n"
                            "Baudrate=\r\n"
                            "\r\n"
                            "[SETTING]\r\n"
                            "PWD= spaced \"quoted\" \\n a=b \r\n"
                            "not a key line\r\n"
                            "[ONLINE]\r\n"
                            "3=0\r\n"
                            "1=2\r\n";

IniFile parsed(const QByteArray& content)
{
    IniFile ini;
    ini.parse(content);
    return ini;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

TEST(IniFile, RoundTripsByteForByteAndReadsValuesUnchanged)
{
    IniFile ini = parsed(kFixture);
    EXPECT_EQ(ini.serialize(), kFixture);
    // The value is everything after the first '=' as it stands, spaces, quotes and the later '='
    // included.
    EXPECT_EQ(ini.readString("SETTING", "PWD"), " spaced \"quoted\" \\n a=b ");
    EXPECT_EQ(ini.readString("polling", "com"), "/dev/ttyUSB0");  // names ignore case
    EXPECT_EQ(ini.readString("POLLING", "Baudrate", "x"), "");    // present but empty
    EXPECT_EQ(ini.readString("POLLING", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.sections(), (QStringList{"POLLING", "SETTING", "ONLINE"}));
    // Keys come in file order, not sorted: "3" before "1".
    EXPECT_EQ(ini.keys("ONLINE"), (QStringList{"3", "1"}));
    // A line without '=' survives serialize but is not a key.
    EXPECT_FALSE(ini.valueExists("SETTING", "not a key line"));
}

TEST(IniFile, ReadsIntegersWithDefaultForMissingEmptyOrNonNumeric)
{
    // "007" reads as 7 and " 5 " as 5, so leading zeros and surrounding spaces are accepted.
    IniFile ini = parsed("[A]\nempty=\nword=x\nnum=007\nneg=-3\nblank= 5 \n");
    struct Case {
        const char* key;
        int expected;
    };
    for (Case c : {Case{"missing", 9}, {"empty", 9}, {"word", 9}, {"num", 7}, {"neg", -3}, {"blank", 5}})
        EXPECT_EQ(ini.readInteger("A", c.key, 9), c.expected) << c.key;
}

TEST(IniFile, WritesInPlaceAndAppendsNewKeysAndSectionsInOrder)
{
    IniFile ini = parsed(kFixture);
    EXPECT_TRUE(ini.writeString("polling", "Baudrate", "38400"));  // existing key keeps its spelling
    EXPECT_TRUE(ini.writeString("POLLING", "Extra", "1"));         // before the blank line
    EXPECT_TRUE(ini.writeString("DLOC", "DLOC", "BRAX-00002"));    // new section at the end
    // Extra lands after the last key of POLLING and before its blank line; the new DLOC section is
    // appended at the end with CR LF.
    EXPECT_EQ(ini.serialize(), "; written by hand\r\n[POLLING]\r\nCOM=/dev/ttyUSB0\r\nBaudrate=38400\r\nExtra=1\r\n\r\n"
                               "[SETTING]\r\nPWD= spaced \"quoted\" \\n a=b \r\nnot a key line\r\n"
                               "[ONLINE]\r\n3=0\r\n1=2\r\n[DLOC]\r\nDLOC=BRAX-00002\r\n");
}

TEST(IniFile, EraseSectionAndDeleteKey)
{
    IniFile ini = parsed(kFixture);
    ini.eraseSection("online");
    ini.deleteKey("POLLING", "COM");
    ini.deleteKey("NOPE", "COM");
    EXPECT_FALSE(ini.sectionExists("ONLINE"));
    EXPECT_FALSE(ini.valueExists("POLLING", "COM"));
    EXPECT_TRUE(ini.valueExists("POLLING", "Baudrate"));
    EXPECT_TRUE(ini.writeString("ONLINE", "5", "1"));
    EXPECT_EQ(ini.keys("ONLINE"), QStringList{"5"});
}

TEST(IniFile, RefusesWritesThatWouldBreakTheFormat)
{
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // Each case would add a line break, put '=' in a key or ']' in a section name, leave a name
    // empty, or start a key with ';' or '[' so that it reads back as a comment or a section
    // header.
    const Case cases[] = {
        {"A", "k", "two\nlines"}, {"A", "k", "cr\r"}, {"A", "k=v", "x"}, {"A]", "k", "x"},
        {"", "k", "x"},           {"A", "", "x"},     {"A", ";k", "x"},  {"A", "[k", "x"},
    };
    for (const Case& c : cases) {
        // A fresh parse per case, so each refused write is compared against the untouched fixture.
        IniFile ini = parsed(kFixture);
        EXPECT_FALSE(ini.writeString(c.section, c.key, c.value)) << c.section << "/" << c.key;
        EXPECT_EQ(ini.serialize(), kFixture) << c.section << "/" << c.key;
    }
}

TEST(IniFile, KeepsMalformedLinesAndMixedLineEndsAsTheyStand)
{
    // Hand-edited files: lines that are no keys, mixed line ends, no final line end.
    const QByteArray odd = "orphan=1\n[broken\r\n=novalue\n[S]\n  spaced key  =v\r\n[]\nlast=\r";
    IniFile ini = parsed(odd);
    EXPECT_EQ(ini.serialize(), odd);
    EXPECT_EQ(ini.readString("S", "spaced key"), "v");
    // orphan=1 comes before any section header and so belongs to no section.
    EXPECT_FALSE(ini.valueExists("S", "orphan"));
    // "[]" opens a section with an empty name, and a lone CR at the end is no line end, so last
    // reads as "\r".
    EXPECT_EQ(ini.readString("", "last"), "\r");
    // "[broken" has no closing bracket and is no section.
    EXPECT_EQ(ini.sections(), (QStringList{"S", ""}));
    EXPECT_TRUE(ini.writeString("S", "spaced key", "w"));  // spelling and spacing of the key stay
    EXPECT_TRUE(ini.writeString("NEW", "new", "1"));       // new lines take the file's CR LF
    // Because the final line had no line end, CR LF is added after "last=\r" before the new
    // section.
    EXPECT_EQ(ini.serialize(),
              "orphan=1\n[broken\r\n=novalue\n[S]\n  spaced key  =w\r\n[]\nlast=\r\r\n[NEW]\r\nnew=1\r\n");
}

TEST(IniFile, LoadsAndSavesFilesInTheChosenEncoding)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings/Korvel.ini");
    IniFile missing(path);
    // The folder does not exist either; load still succeeds with no sections.
    ASSERT_TRUE(missing.load());  // a missing file is an empty INI
    EXPECT_TRUE(missing.sections().isEmpty());

    IniFile latin(path, IniFile::Encoding::Latin1);
    latin.writeString("INDEX", "1000", QString::fromUtf8("Gerät"));
    QString error;
    ASSERT_TRUE(latin.save(&error)) << error.toStdString();
    // Latin1 stores ä as the single byte E4, and a file built from nothing uses LF line ends.
    EXPECT_EQ(readFile(path), "[INDEX]\n1000=Ger\xe4t\n");

    IniFile again(path, IniFile::Encoding::Latin1);
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.readString("INDEX", "1000"), QString::fromUtf8("Gerät"));
    // The save left no temporary file beside Korvel.ini.
    EXPECT_EQ(QDir(dir.filePath("settings")).entryList(QDir::Files), QStringList{"Korvel.ini"});
}

TEST(IniFile, ReportsUnreadableAndUnwritableFiles)
{
    QTemporaryDir dir;
    QString error;
    IniFile folder(dir.path());  // a folder is not a readable file
    EXPECT_FALSE(folder.load(&error));
    EXPECT_FALSE(error.isEmpty());

    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The parent is a plain file, so save cannot create the folder.
    IniFile below(dir.filePath("file/Korvel.ini"));  // parent is a plain file
    below.writeString("A", "b", "c");
    error.clear();
    EXPECT_FALSE(below.save(&error));
    EXPECT_FALSE(error.isEmpty());
}
