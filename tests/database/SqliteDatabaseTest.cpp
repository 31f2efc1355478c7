/*
 * Tests the SQLite wrapper on a fresh file in a temporary folder: typed named binding and reading
 * back, transactions that roll back on failure, the transaction guard, the journal settings and
 * refused opens. The fixture creates one table with six typed columns and a unique index on A,
 * which the tests use to force a constraint failure. executeInTransaction takes SQL and a binder
 * that returns false to abort.
 */
#include "platform/SqliteDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using korvel::SqliteDatabase;
using korvel::SqliteStatement;
using korvel::SqliteTransaction;

namespace {

class Sqlite : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.open(folder.filePath("t.db"), SqliteDatabase::OpenMode::ReadWriteCreate));
        ASSERT_TRUE(db.executeScript("CREATE TABLE T (A TEXT, B FLOAT, C INTEGER, D DATE, E TIME, F DATETIME);"
                                     "CREATE UNIQUE INDEX U ON T (A);"));
    }
    // Returns -1 when the count yields no row, so a broken query cannot look like a count.
    int rows()
    {
        SqliteStatement s = db.prepare("SELECT count(*) FROM T");
        return s.step() == SqliteStatement::Step::Row ? int(s.integer(0)) : -1;
    }
    QTemporaryDir folder;
    SqliteDatabase db;
};

}  // namespace

TEST_F(Sqlite, BindsTypedValuesByNameAndReadsThemBack)
{
    const QString insert = "INSERT INTO T VALUES (:A, :B, :C, :D, :E, :F)";
    ASSERT_TRUE(db.executeInTransaction(insert, [](SqliteStatement& s) {
        // The text holds a comma and a quote to show that bound values stay literal, and 2^40
        // needs more than 32 bits.
        return s.bindText(":A", "Öl, 5W-30 'x'") && s.bindDouble(":B", 1.25) && s.bindInteger(":C", 1LL << 40) &&
               s.bindDate(":D", QDate(2024, 12, 31)) && s.bindTime(":E", QTime(9, 30)) &&
               s.bindDateTime(":F", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    }));
    SqliteStatement s = db.prepare("SELECT A, B, C, D, E, F FROM T");
    ASSERT_EQ(s.step(), SqliteStatement::Step::Row);
    EXPECT_EQ(s.text(0), "Öl, 5W-30 'x'");
    EXPECT_DOUBLE_EQ(s.real(1), 1.25);
    EXPECT_EQ(s.integer(2), 1LL << 40);
    // Dates, times and date-times read back as ISO text, with a space between date and time.
    EXPECT_EQ(s.text(3), "2024-12-31");
    EXPECT_EQ(s.text(4), "09:30:00");
    EXPECT_EQ(s.text(5), "2024-01-02 03:04:05");
    EXPECT_EQ(s.columnName(3), "D");
    EXPECT_EQ(s.step(), SqliteStatement::Step::Done);
}

TEST_F(Sqlite, FailedStatementOrBindingRollsBackAndReportsTheReason)
{
    const QString insert = "INSERT INTO T (A) VALUES (:A)";
    const auto bindA = [](SqliteStatement& s) { return s.bindText(":A", "x"); };
    ASSERT_TRUE(db.executeInTransaction(insert, bindA));
    QString error;
    // A second "x" violates the unique index, and the reason is passed out through the error
    // pointer.
    EXPECT_FALSE(db.executeInTransaction(insert, bindA, &error));  // unique index
    EXPECT_TRUE(error.contains("UNIQUE")) << error.toStdString();
    // Binding a name that the statement lacks fails the binder, and so the transaction fails.
    EXPECT_FALSE(db.executeInTransaction(insert, [](SqliteStatement& s) { return s.bindText(":Nope", "y"); }));
    // An empty binder is allowed, and a missing table makes the statement fail.
    EXPECT_FALSE(db.executeInTransaction("INSERT INTO Missing VALUES (1)", {}, &error));
    EXPECT_EQ(rows(), 1);
    // The connection is usable afterwards: no transaction was left open.
    EXPECT_TRUE(db.executeInTransaction(insert, [](SqliteStatement& s) { return s.bindText(":A", "z"); }));
    EXPECT_EQ(rows(), 2);
}

TEST_F(Sqlite, TransactionGuardRollsBackUnlessCommitted)
{
    {
        // Leaving the scope without commit rolls the insert back.
        SqliteTransaction t(db);
        ASSERT_TRUE(t.isActive());
        ASSERT_TRUE(db.executeScript("INSERT INTO T (A) VALUES ('gone')"));
    }
    EXPECT_EQ(rows(), 0);
    {
        SqliteTransaction t(db);
        ASSERT_TRUE(db.executeScript("INSERT INTO T (A) VALUES ('kept')"));
        ASSERT_TRUE(t.commit());
    }
    EXPECT_EQ(rows(), 1);
}

TEST_F(Sqlite, RunsInWalModeWithFullSync)
{
    SqliteStatement mode = db.prepare("PRAGMA journal_mode");
    ASSERT_EQ(mode.step(), SqliteStatement::Step::Row);
    EXPECT_EQ(mode.text(0), "wal");
    SqliteStatement sync = db.prepare("PRAGMA synchronous");
    ASSERT_EQ(sync.step(), SqliteStatement::Step::Row);
    EXPECT_EQ(sync.integer(0), 2);  // FULL
}

TEST(SqliteOpen, RefusesMissingAndNonDatabaseFiles)
{
    QTemporaryDir folder;
    SqliteDatabase db;
    QString error;
    // ReadWrite does not create the file, so a missing path is refused with a reason.
    EXPECT_FALSE(db.open(folder.filePath("missing.db"), SqliteDatabase::OpenMode::ReadWrite, &error));
    EXPECT_FALSE(error.isEmpty());

    QFile junk(folder.filePath("junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' do not form a database, so the open must fail and leave the connection
    // closed.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    error.clear();
    EXPECT_FALSE(db.open(junk.fileName(), SqliteDatabase::OpenMode::ReadWrite, &error));
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(db.prepare("SELECT 1").isValid());  // closed connection: no crash, no statement
}
