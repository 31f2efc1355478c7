/*
 * Tests installing the local database, updating T_VERSION, opening database files and writing
 * length notes into the language files. VersionHooks counts the note callback and records each
 * error-file write as one section|key|value string, so each case can check which hook fired. The
 * fixture tests use the installed database, while the file and connection tests create their own
 * temporary folders.
 */
#include "DatabaseFixture.h"

#include "database/DatabaseConnections.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"

#include <QFile>

using korvel::SqliteDatabase;
using korvel::VersionUpdate;

namespace {

// hooks() captures this, so the VersionHooks object must outlive every call that uses the returned
// hooks.
struct VersionHooks {
    int notes = 0;
    QStringList errors;
    korvel::VersionUpdateHooks hooks()
    {
        return {[this] { ++notes; },
                [this](const QString& s, const QString& k, const QString& v) { errors << s + "|" + k + "|" + v; }};
    }
};

}  // namespace

using LocalDatabase = InstalledDatabase;

TEST_F(LocalDatabase, InstallLeavesAnExistingFileAlone)
{
    // Changing a row first lets the check prove that installDatabaseIfMissing returns true without
    // overwriting the existing file.
    exec("UPDATE T_USER SET Username = 'Kept' WHERE Usernumber = '5'");
    ASSERT_TRUE(korvel::installDatabaseIfMissing(path()));
    EXPECT_EQ(scalar("SELECT Username FROM T_USER WHERE Usernumber = '5'"), "Kept");
}

TEST_F(LocalDatabase, VersionCases)
{
    struct Case {
        const char* name;
        const char* setup;
        VersionUpdate expected;
        int notes;
    };
    const Case cases[] = {
        {"current", "", VersionUpdate::Current, 0},
        {"250", "UPDATE T_VERSION SET Softwareversion = 250", VersionUpdate::Updated, 1},
        {"no table", "DROP TABLE T_VERSION", VersionUpdate::Created, 1},
        {"newer", "UPDATE T_VERSION SET Softwareversion = 301", VersionUpdate::Updated, 0},
        {"row missing", "DELETE FROM T_VERSION", VersionUpdate::Updated, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a single row with ID 1 and version 300, then applies its own
        // setup.
        exec("DROP TABLE IF EXISTS T_VERSION;"
             "CREATE TABLE T_VERSION (Id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, Softwareversion INTEGER NULL);"
             "INSERT INTO T_VERSION VALUES (1, 300);");
        if (*c.setup)
            exec(c.setup);
        VersionHooks hooks;
        // 250 is raised with a note. A missing table is created with a note. A newer 301 is reset
        // without a note. A missing row is reinserted with a note.
        EXPECT_EQ(korvel::UpdateDatabaseVersion(db, hooks.hooks()), c.expected);
        // group_concat would list every row, so "1:300" shows that exactly one row remains in
        // every case.
        EXPECT_EQ(scalar("SELECT group_concat(Id || ':' || Softwareversion) FROM T_VERSION"), "1:300");
        EXPECT_EQ(hooks.notes, c.notes);
        EXPECT_TRUE(hooks.errors.isEmpty());
    }
}

TEST_F(LocalDatabase, VersionCheckThatCannotWriteGoesToTheErrorFile)
{
    // With query_only on, recreating the dropped table cannot succeed.
    exec("DROP TABLE T_VERSION; PRAGMA query_only = ON;");
    korvel::ScopedClock clock([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); });
    VersionHooks hooks;
    EXPECT_EQ(korvel::UpdateDatabaseVersion(db, hooks.hooks()), VersionUpdate::Failed);
    ASSERT_EQ(hooks.errors.size(), 1);
    // The error goes under section "Exception". Its key is built from the pinned clock in dd.MM.yy
    // - hh:mm:ss form.
    EXPECT_TRUE(hooks.errors[0].startsWith("Exception|04.03.26 - 05:06:07| # ")) << hooks.errors[0].toStdString();
    EXPECT_EQ(hooks.notes, 0);
}

TEST(LocalDatabaseFiles, MissingFileIsNotOpenedAndCorruptFileGivesAReason)
{
    QTemporaryDir folder;
    SqliteDatabase db;
    QString error = "stale";
    // A missing file is not created. The call returns false and clears the stale error text.
    EXPECT_FALSE(korvel::openDatabaseFile(db, folder.filePath("rvl.db"), &error));
    EXPECT_TRUE(error.isEmpty());
    QFile corrupt(folder.filePath("rvl.db"));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    // A header that looks like SQLite followed by garbage is refused with a reason.
    corrupt.write("SQLite format 3\0 but not really", 31);
    corrupt.write(QByteArray(2000, '\xff'));
    corrupt.close();
    EXPECT_FALSE(korvel::openDatabaseFile(db, corrupt.fileName(), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(LocalDatabaseFiles, LengthNotesGoIntoBothLanguageFilesKeepingTheirOtherTexts)
{
    QTemporaryDir folder;
    korvel::IniFile de(folder.filePath("DE.ini"));
    de.writeString("INDEX", "5000", "Produkte");
    ASSERT_TRUE(de.save());
    // DE.ini already holds key 5000 and EN.ini does not exist yet. Both end up with keys 5080 and
    // 5090, and the existing key is kept.
    ASSERT_TRUE(korvel::writeLengthNotesToLanguageFiles(folder.path()));
    korvel::IniFile readDe(folder.filePath("DE.ini")), readEn(folder.filePath("EN.ini"));
    ASSERT_TRUE(readDe.load() && readEn.load());
    EXPECT_EQ(readDe.readString("INDEX", "5000"), "Produkte");
    for (const char* key : {"5080", "5090"}) {
        EXPECT_EQ(readDe.readString("INDEX", key), "( 1..22 Zeichen )");
        EXPECT_EQ(readEn.readString("INDEX", key), "( 1..22 signs )");
    }
}

TEST(DatabaseConnectionsOpen, InstallsAtFirstStartAndRefusesACorruptFile)
{
    QTemporaryDir folder;
    korvel::DatabaseConnections fresh;
    QString error;
    // At first start in an empty folder, rvl.db is installed and all three connections are opened.
    ASSERT_EQ(fresh.open(folder.path(), &error), korvel::DatabaseConnections::Result::Open) << error.toStdString();
    EXPECT_TRUE(fresh.main().isOpen() && fresh.grid().isOpen() && fresh.writer()->isOpen());
    EXPECT_TRUE(QFile::exists(folder.filePath("rvl.db")));

    QTemporaryDir other;
    QFile corrupt(other.filePath("rvl.db"));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write(QByteArray(8192, 'z'));
    corrupt.close();
    korvel::DatabaseConnections broken;
    // A corrupt file yields Failed with a reason, and nothing stays open.
    EXPECT_EQ(broken.open(other.path(), &error), korvel::DatabaseConnections::Result::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(broken.isOpen());
    ASSERT_TRUE(corrupt.open(QIODevice::ReadOnly));
    EXPECT_EQ(corrupt.readAll(), QByteArray(8192, 'z'));  // never "repaired" over
}
