// The installed schema as the sqlite3 command-line tool sees it: a second, independent reader
// of the file the gateway writes (a child process, hence an integration test).
#include "DatabaseFixture.h"

#include <QFile>
#include <QProcess>

namespace {

// Runs the sqlite3 tool in batch mode without headers and returns its trimmed output. On a timeout
// of 30 s or a nonzero exit it returns a marker that holds stderr, so a failure shows up in the
// mismatching expectation.
QString sqliteShell(const QString& dbPath, const QString& sql)
{
    QProcess shell;
    shell.start("sqlite3", {"-batch", "-noheader", dbPath, sql});
    if (!shell.waitForFinished(30000) || shell.exitCode() != 0)
        return "<sqlite3 failed: " + QString::fromUtf8(shell.readAllStandardError()) + ">";
    return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
}

}  // namespace

using LocalDatabase = InstalledDatabase;

TEST_F(LocalDatabase, FreshInstallHasTheSchemaAndPreparedRowsAsSqlite3SeesIt)
{
    // The fixture's connection is closed first, so the child process is the only reader of the
    // file.
    db.close();
    EXPECT_EQ(sqliteShell(path(), "PRAGMA integrity_check;"), "ok");
    // In LIKE an underscore is a wildcard, so it is escaped to match only names that begin with
    // "T_".
    EXPECT_EQ(sqliteShell(path(), "SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'T\\_%' "
                                  "ESCAPE '\\' ORDER BY name;"),
              "T_DISPENSING_DATA\nT_QUALITY\nT_QUALITYNAME\nT_USER\nT_VERSION");
    // The columns are compared in declaration order, so adding or reordering a column fails this
    // check.
    EXPECT_EQ(sqliteShell(path(), "SELECT group_concat(name, ',') FROM pragma_table_info('T_DISPENSING_DATA');"),
              "ID,Ordernumber,Productnumber,Productname,DVX,POINT,SequenceNumber,Usernumber,Username,Volume,"
              "Status,DispensingDate,DispensingTime,CreateDateTime,EndIdent");
    EXPECT_EQ(sqliteShell(path(), "SELECT group_concat(name, ',') FROM pragma_table_info('T_QUALITY');"),
              "DVX,POINT,Quality,Account,Tanknumber");
    EXPECT_EQ(sqliteShell(path(), "SELECT Id, Softwareversion FROM T_VERSION;"), "1|300");
    // 1000 users with numbers 0 to 999, compared as integers because the column holds text.
    EXPECT_EQ(sqliteShell(path(), "SELECT count(*), min(CAST(Usernumber AS INT)), max(CAST(Usernumber AS INT)) "
                                  "FROM T_USER;"),
              "1000|0|999");
    EXPECT_EQ(sqliteShell(path(), "SELECT count(*) FROM T_QUALITY;"), "400");
    // Each stored field is compared as text, the way a second reader sees it.
    EXPECT_EQ(sqliteShell(path(), "SELECT Quality, Account, Tanknumber FROM T_QUALITY WHERE DVX='2' AND POINT='7';"),
              "012|17|17");
    EXPECT_EQ(sqliteShell(path(), "SELECT count(*), min(Quality), max(Quality) FROM T_QUALITYNAME;"), "100|000|099");
    // WAL mode is kept in the file itself, so a new reader also reports it.
    EXPECT_EQ(sqliteShell(path(), "PRAGMA journal_mode;"), "wal");
    // No leftover ".new" file may remain next to the database.
    EXPECT_FALSE(QFile::exists(path() + ".new"));
}
