/*
 * Tests a worker that writes dispensing records into T_DISPENSING_DATA, using a database freshly
 * installed in a temporary folder. The fixture opens a writer on that file and starts a worker
 * whose log and refresh callbacks are bound to a context object, with a spool file in the same
 * folder. store() queues one record whose whenStored callback counts and queries the table for
 * that dispensing; waitForWorker waits until the queue is through. The tests cover status codes,
 * repeated ends, spooling when inserts fail or no database is open, a reading grid, stopping, and
 * older table layouts.
 */
#include "DatabaseFixture.h"

#include "database/DispensingGridModel.h"
#include "database/ThreadExportData.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QFile>

using korvel::TExportDataThread;

namespace {

class ExportThread : public InstalledDatabase {
protected:
    void SetUp() override
    {
        InstalledDatabase::SetUp();
        writer = std::make_shared<korvel::DispensingWriter>();
        // The writer opens the same file as the fixture's own connection, so scalar() sees the
        // rows the worker commits.
        ASSERT_TRUE(writer->open(path()));
    }

    korvel::ExportDataTarget target()
    {
        // Every log line is appended to log, and each refresh increments refreshes; both are
        // delivered through context.
        return {&context, [this](const QString& line) { log << line; }, [this] { ++refreshes; }};
    }

    QString spoolPath() const { return folder.filePath(QStringLiteral("DispensingSpool.dat")); }

    std::unique_ptr<TExportDataThread> startWorker()
    {
        auto worker = std::make_unique<TExportDataThread>(writer, target(), spoolPath());
        worker->SetRetryInterval(20);
        return worker;
    }

    // One dispensing; whenStored counts and records how many rows of this very dispensing the
    // table held at that moment (the worker may already be storing the next one).
    void store(quint8 status, double liter, const QString& order, const QString& datum = "311224",
               const QString& uhrzeit = "0930")
    {
        // Arguments in order: status, dispenser address, point, liter, quality number, quality
        // name, position, order, date (ddmmyy), time (hhmm), user number and user name. The log
        // checked below shows the same order.
        worker->Daten(status, "0", "2", liter, "013", "Motoröl", "0001", order, datum, uhrzeit, "7", "Hans",
                      [this, order, uhrzeit] {
                          ++stored;
                          // The time is rebuilt as the table stores it: "0930" becomes "09:30:00",
                          // with the minutes taken by mid(2, 2).
                          rowsWhenStored << scalar(QStringLiteral("SELECT count(*) FROM T_DISPENSING_DATA WHERE "
                                                                  "Ordernumber = '%1' AND DispensingTime = '%2:%3:00'")
                                                       .arg(order, uhrzeit.left(2), uhrzeit.mid(2, 2)));
                      });
    }

    void waitForWorker() { ASSERT_TRUE(worker->WaitForAll(60000)); }

    // Pumps events for up to 5 ms per round and sleeps 1 ms, for at most 60000 ms. On timeout it
    // simply returns, and the caller's EXPECT reports the failure.
    static void waitFor(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(60000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
    }

    QObject context;
    std::shared_ptr<korvel::DispensingWriter> writer;
    std::unique_ptr<TExportDataThread> worker;
    QStringList log;
    QStringList rowsWhenStored;
    int refreshes = 0;
    int stored = 0;
};

}  // namespace

TEST_F(ExportThread, StoresStatusCodesAndTheOrderWithoutLeadingZeros)
{
    worker = startWorker();
    struct Case {
        quint8 status;
        double liter;
        const char* order;
        int code;
        const char* text;
    };
    // Status 3 maps by volume: 0.4 liter gives code 2 WARNING, 0.5 gives 1 OK. Status 5 gives 2, 4
    // gives 3 BAD, and 6 gives 1. The order "00012345" is stored as "12345".
    const Case cases[] = {{3, 0.4, "00012345", 2, "WARNING"},
                          {3, 0.5, "2", 1, "OK"},
                          {5, 0.3, "3", 2, "WARNING"},
                          {4, 9.0, "4", 3, "BAD"},
                          {6, 0.1, "5", 1, "OK"}};
    for (const Case& c : cases) {
        store(c.status, c.liter, c.order);
        waitForWorker();
        SCOPED_TRACE(c.order);
        // printf('%g') and QString::arg(double) both write 9.0 as "9" and 0.4 as "0.4", so the
        // volume compares as text.
        EXPECT_EQ(scalar("SELECT Ordernumber || '|' || Status || '|' || printf('%g', Volume) FROM T_DISPENSING_DATA "
                         "ORDER BY ID DESC LIMIT 1"),
                  QString("%1|%2|%3").arg(korvel::withoutLeadingZeros(c.order)).arg(c.code).arg(c.liter));
        EXPECT_TRUE(log.last().endsWith(QString("AbgabeStatus=%1=%2=Status=%3").arg(c.status).arg(c.text).arg(c.code)))
            << log.last().toStdString();
    }
    // Each of the five stores refreshes once and calls its whenStored once.
    EXPECT_EQ(refreshes, 5);
    EXPECT_EQ(stored, 5);
    EXPECT_TRUE(log.first().startsWith("Export SQL-Data:ExportDataThread->T_DISPENSING_DATA:Auftragsnummer=12345 "
                                       "QualityNummer=013 QualityName=Motoröl DispenserAdresse=0 DispenserPoint=2 "
                                       "DispenserPosition=0001 UserNummer=7 UserName=Hans AbgabeMenge="))
        << log.first().toStdString();
    // DVX "0", POINT "2" and sequence "0001" concatenate to "020001". The date "311224" is stored
    // as "2024-12-31".
    EXPECT_EQ(scalar("SELECT DVX || POINT || SequenceNumber || Usernumber || Username || Productnumber || Productname "
                     "|| DispensingDate || DispensingTime FROM T_DISPENSING_DATA WHERE Ordernumber = '12345'"),
              "020001"
              "7"
              "Hans"
              "013"
              "Motoröl"
              "2024-12-31"
              "09:30:00");
}

TEST_F(ExportThread, WhenStoredRunsOnlyOnceTheRowIsInTheTableAndARepeatIsStoredOnce)
{
    worker = startWorker();
    store(3, 1.0, "42");
    // The same end reported again still runs its callback but adds no row; the log says "schon
    // gespeichert" exactly once.
    store(3, 1.0, "42");  // the device reports the same end again
    // One minute later (0931), the same order is a new dispensing and gets its own row.
    store(3, 1.0, "42", "311224", "0931");
    waitForWorker();
    EXPECT_EQ(stored, 3);
    // Every callback saw exactly one row of its own dispensing, so whenStored runs only after that
    // row is in the table.
    EXPECT_EQ(rowsWhenStored, QStringList({"1", "1", "1"}));
    EXPECT_EQ(scalar("SELECT count(*) FROM T_DISPENSING_DATA WHERE Ordernumber = '42'"), "2");
    EXPECT_EQ(log.filter("schon gespeichert").size(), 1);
}

TEST_F(ExportThread, FailingInsertIsSpooledThenStoredOnceTheDatabaseTakesIt)
{
    // The trigger makes every insert abort with "disk is full" until it is dropped.
    exec("CREATE TRIGGER Full BEFORE INSERT ON T_DISPENSING_DATA BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
    worker = startWorker();
    store(3, 1.0, "1");
    // Safe in the spool: the device may be cleared, the table is unchanged.
    waitFor([this] { return stored == 1; });
    EXPECT_EQ(stored, 1);
    EXPECT_TRUE(QFile::exists(spoolPath()));
    EXPECT_EQ(scalar("SELECT count(*) FROM T_DISPENSING_DATA"), "0");
    ASSERT_FALSE(log.filter("Export SQL-Data:ERROR insert failed: disk is full (spooled)").isEmpty())
        << log.join("\n").toStdString();

    // Once the trigger is gone, the worker's retry inserts the spooled row. Afterwards the spool
    // file is removed, and the callback does not run a second time.
    exec("DROP TRIGGER Full;");
    waitForWorker();
    EXPECT_EQ(scalar("SELECT count(*) FROM T_DISPENSING_DATA WHERE Ordernumber = '1'"), "1")
        << log.join("\n").toStdString()
        << scalar("SELECT group_concat(Ordernumber || '/' || DVX) FROM T_DISPENSING_DATA").toStdString();
    EXPECT_FALSE(QFile::exists(spoolPath()));
    EXPECT_EQ(stored, 1);
}

// This writer is never opened, so every record can only go to the spool.
TEST_F(ExportThread, WithoutAnOpenDatabaseTheSpoolHoldsTheRecordUntilTheNextStart)
{
    writer = std::make_shared<korvel::DispensingWriter>();
    worker = startWorker();
    store(3, 1.0, "1");
    store(4, 2.0, "2");
    waitFor([this] { return stored == 2; });
    EXPECT_EQ(stored, 2);
    // Stopping and destroying the worker leaves the spool file behind for the next worker to
    // store.
    worker->Stop();
    worker.reset();

    writer = std::make_shared<korvel::DispensingWriter>();
    ASSERT_TRUE(writer->open(path()));
    worker = startWorker();
    waitForWorker();
    // The spooled records keep their order, and their statuses map as usual: 3 with 1.0 liter
    // gives 1, and 4 gives 3.
    EXPECT_EQ(scalar("SELECT group_concat(Ordernumber || ':' || Status, ',') FROM T_DISPENSING_DATA"), "1:1,2:3");
    EXPECT_FALSE(QFile::exists(spoolPath()));
}

TEST_F(ExportThread, ManyDispensingsAtOnceStoreEachRowExactlyOnceWhileTheGridReads)
{
    worker = startWorker();
    korvel::SqliteDatabase gridConnection;
    // The grid reads through its own connection while the worker writes through the writer's.
    ASSERT_TRUE(gridConnection.open(path()));
    korvel::DispensingGridModel grid;
    grid.setDatabase(&gridConnection);
    constexpr int kDispensings = 50;
    for (int i = 1; i <= kDispensings; ++i)
        store(3, 1.0, QString::number(i));
    // The grid's query is opened while up to 50 records are still queued.
    grid.open(korvel::DispensingQuery::build(true, {}, {}, {}, korvel::kAutomaticSuffix));
    waitForWorker();
    grid.refresh();
    // Count, distinct orders, smallest and largest order are "50/50/1/50": each dispensing is
    // stored once, none lost or doubled.
    EXPECT_EQ(scalar("SELECT count(*) || '/' || count(DISTINCT Ordernumber) || '/' || min(CAST(Ordernumber AS INT)) "
                     "|| '/' || max(CAST(Ordernumber AS INT)) FROM T_DISPENSING_DATA"),
              "50/50/1/50");
    EXPECT_EQ(stored, kDispensings);
    EXPECT_EQ(grid.rowCount(), kDispensings);
}

TEST_F(ExportThread, StopFinishesTheQueueAndCallbacksToAGoneContextAreDropped)
{
    auto context2 = std::make_unique<QObject>();
    int late = 0;
    // The log and refresh functions are left empty; only context2 is given.
    worker = std::make_unique<TExportDataThread>(writer, korvel::ExportDataTarget{context2.get(), {}, {}}, spoolPath());
    for (int i = 1; i <= 20; ++i)
        worker->Daten(3, "0", "2", 1.0, "013", "Motoröl", "0001", QString::number(i), "311224", "0930", "7", "Hans",
                      [&late] { ++late; });
    // Stop works through all 20 queued records before returning, as the row count of 20 shows.
    worker->Stop();
    context2.reset();
    // context2 was destroyed before events were processed, so none of the callbacks posted to it
    // run and late stays 0.
    QCoreApplication::processEvents();
    EXPECT_EQ(scalar("SELECT count(*) FROM T_DISPENSING_DATA"), "20");
    EXPECT_EQ(late, 0);
}

TEST_F(ExportThread, ADatabaseHoldingDuplicatesStartsWithoutTheKeyAndStillStoresOnce)
{
    // Two identical rows make a unique key on these columns impossible, so
    // ensureDispensingIdentityKey fails and reports an error.
    for (int i = 0; i < 2; ++i)
        exec("INSERT INTO T_DISPENSING_DATA (Ordernumber, DVX, POINT, DispensingDate, DispensingTime) "
             "VALUES ('9', '0', '2', '2024-12-31', '09:30:00');");
    QString error;
    EXPECT_FALSE(korvel::ensureDispensingIdentityKey(db, &error));
    EXPECT_FALSE(error.isEmpty());
    worker = startWorker();
    store(3, 1.0, "9");
    store(3, 1.0, "10");
    // Order "10" is stored once even without the unique key, while the two older "9" rows stay.
    store(3, 1.0, "10");
    waitForWorker();
    EXPECT_EQ(scalar("SELECT count(*) FROM T_DISPENSING_DATA WHERE Ordernumber = '9'"), "2");
    EXPECT_EQ(scalar("SELECT count(*) FROM T_DISPENSING_DATA WHERE Ordernumber = '10'"), "1");
    EXPECT_EQ(stored, 3);

    // With the extra "9" row deleted, the key can be created.
    exec("DELETE FROM T_DISPENSING_DATA WHERE ID = (SELECT max(ID) FROM T_DISPENSING_DATA WHERE Ordernumber = '9');");
    EXPECT_TRUE(korvel::ensureDispensingIdentityKey(db, &error)) << error.toStdString();
}

// A database of an older version: the end-mark column and the new key are added, its rows
// stay; two ends of one minute with their own marks are two rows, a repeated mark one.
TEST_F(ExportThread, AnOlderTableGetsTheEndMarkAndTellsEndsOfOneMinuteApart)
{
    // The table is recreated with the older layout: no EndIdent column, and a unique index over
    // DVX, POINT, order, date and time.
    exec("DROP TABLE T_DISPENSING_DATA;");
    exec("CREATE TABLE T_DISPENSING_DATA (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, Ordernumber VARCHAR(30), "
         "Productnumber VARCHAR(5), Productname VARCHAR(30), DVX VARCHAR(5), POINT VARCHAR(5), SequenceNumber "
         "VARCHAR(5), Usernumber VARCHAR(5), Username VARCHAR(30), Volume FLOAT, Status INTEGER, DispensingDate DATE, "
         "DispensingTime TIME, CreateDateTime DATETIME DEFAULT (datetime('now', 'localtime')));");
    exec("CREATE UNIQUE INDEX UX_DISPENSING_IDENTITY ON T_DISPENSING_DATA (DVX, POINT, Ordernumber, "
         "DispensingDate, DispensingTime);");
    exec("INSERT INTO T_DISPENSING_DATA (Ordernumber, DVX, POINT, DispensingDate, DispensingTime) "
         "VALUES ('8', '0', '2', '2024-12-31', '09:30:00');");
    QString error;
    ASSERT_TRUE(korvel::ensureDispensingIdentityKey(db, &error)) << error.toStdString();
    // The older row keeps its values and gets an empty EndIdent.
    EXPECT_EQ(scalar("SELECT EndIdent FROM T_DISPENSING_DATA WHERE Ordernumber = '8'"), "");

    worker = startWorker();
    // All three share order, date and time. The first two marks differ, and the third repeats the
    // second, so two rows result.
    for (const char* mark : {"311224 0930 1 2000", "311224 0930 2 2000", "311224 0930 2 2000"})
        worker->Daten(
            3, "0", "2", 2.0, "013", "Motoröl", "0001", "9", "311224", "0930", "7", "Hans", [this] { ++stored; },
            QString::fromLatin1(mark));
    waitForWorker();
    EXPECT_EQ(stored, 3);
    EXPECT_EQ(scalar("SELECT count(*) FROM T_DISPENSING_DATA WHERE Ordernumber = '9'"), "2");
}
