// Storage and grid figures against the bare SQLite C API on the same machine and run:
//  - 10,000 dispensing inserts, one transaction each (WAL, synchronous=FULL), through the
//    writer and through the storage worker, against prepared inserts with the C API;
//  - the automatic-refresh grid query (LIMIT 100) on a table of 100,000 rows.
// Usage: database_bench [rows=10000] [grid rows=100000]

#include "database/DispensingGridModel.h"
#include "database/LocalDatabase.h"
#include "database/ThreadExportData.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace korvel;
using Clock = std::chrono::steady_clock;

namespace {

// Seconds elapsed since a start point, as a double so sub-millisecond times survive; every timed
// path in this file measures through it.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each caller names its own file in the shared temporary folder, so no benchmark sees rows left by
// another. If installDatabaseIfMissing fails, the program stops with status 1 rather than timing
// against a missing file.
QString freshDatabase(const QTemporaryDir& dir, const char* name)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    if (!installDatabaseIfMissing(path)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(path));
        std::exit(1);
    }
    return path;
}

// Deterministic rows from an index. For example, i = 12345 gives order number 112345, point 6,
// user number 358, volume 5.25 (12345 % 7 = 4), and a date and time offset from 2024-01-01 and
// 08:00.
DispensingRow sampleRow(int i)
{
    DispensingRow row;
    row.ordernumber = QString::number(100000 + i);
    row.productnumber = QStringLiteral("013");
    row.productname = QStringLiteral("Motoröl 5W-30");
    row.dvx = QStringLiteral("0");
    row.point = QString::number(i % 10 + 1);
    row.sequenceNumber = QStringLiteral("0001");
    row.usernumber = QString::number(i % 999 + 1);
    row.username = QStringLiteral("Hans Müller");
    row.volume = 1.25 + i % 7;
    row.status = 1;
    row.dispensingDate = QDate(2024, 1, 1).addDays(i % 700);
    row.dispensingTime = QTime(8, 0).addSecs(i % 36000);
    return row;
}

// The same inserts with nothing but the C API: prepared once, BEGIN/COMMIT around each.
double bareInserts(const QString& path, int rows)
{
    sqlite3* db = nullptr;
    // SQLITE_OPEN_READWRITE without SQLITE_OPEN_CREATE needs the file to exist already, which
    // freshDatabase ensures.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO T_DISPENSING_DATA (Ordernumber, Productnumber, Productname, DVX, POINT, "
                       "SequenceNumber, Usernumber, Username, Volume, Status, DispensingDate, DispensingTime) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
                       -1, &insert, nullptr);
    const auto start = Clock::now();
    for (int i = 0; i < rows; ++i) {
        const DispensingRow row = sampleRow(i);
        const QByteArray texts[] = {row.ordernumber.toUtf8(), row.productnumber.toUtf8(), row.productname.toUtf8(),
                                    row.dvx.toUtf8(),         row.point.toUtf8(),         row.sequenceNumber.toUtf8(),
                                    row.usernumber.toUtf8(),  row.username.toUtf8()};
        const QByteArray date = row.dispensingDate.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        const QByteArray time = row.dispensingTime.toString(QStringLiteral("hh:mm:ss")).toUtf8();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // The reset is needed to re-run the statement after the previous row's step.
        // SQLITE_TRANSIENT makes SQLite copy each bound buffer, so the local QByteArrays need not
        // outlive the bind.
        sqlite3_reset(insert);
        for (int t = 0; t < 8; ++t)
            sqlite3_bind_text(insert, t + 1, texts[t].constData(), int(texts[t].size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 9, row.volume);
        sqlite3_bind_int(insert, 10, row.status);
        sqlite3_bind_text(insert, 11, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 12, time.constData(), int(time.size()), SQLITE_TRANSIENT);
        // A failed step is only reported; the COMMIT still runs and the loop goes on with the next
        // row.
        if (sqlite3_step(insert) != SQLITE_DONE)
            std::fprintf(stderr, "bare insert failed: %s\n", sqlite3_errmsg(db));
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    const double seconds = secondsSince(start);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return seconds;
}

double writerInserts(const QString& path, int rows)
{
    DispensingWriter writer;
    writer.open(path);
    const auto start = Clock::now();
    for (int i = 0; i < rows; ++i)
        if (!writer.insert(sampleRow(i)))
            std::fprintf(stderr, "writer insert failed\n");
    return secondsSince(start);
}

// The whole storage path: the storage worker with its main-thread log line and refresh, all
// dispensings queued at once.
double threadInserts(const QString& path, int rows)
{
    // The writer is shared with the worker through the shared_ptr. The target's log callback does
    // nothing, and its refresh callback counts how many dispensings reached the refresh.
    auto writer = std::make_shared<DispensingWriter>();
    writer->open(path);
    QObject context;
    int refreshed = 0;
    const ExportDataTarget target{&context, [](const QString&) {}, [&refreshed] { ++refreshed; }};
    QTemporaryDir spool;
    TExportDataThread worker(writer, target, spool.filePath(QStringLiteral("DispensingSpool.dat")));
    const auto start = Clock::now();
    for (int i = 0; i < rows; ++i) {
        const DispensingRow row = sampleRow(i);
        worker.Daten(3, row.dvx, row.point, row.volume, row.productnumber, row.productname, row.sequenceNumber,
                     row.ordernumber, QStringLiteral("311224"), QStringLiteral("0930"), row.usernumber, row.username);
    }
    // The clock stops only after WaitForAll returns, so both the queuing and the worker's writes
    // are in the measured time.
    worker.WaitForAll(600000);
    const double seconds = secondsSince(start);
    // A count short of rows means some dispensings never reached the refresh callback, so the time
    // covers less work than it claims.
    if (refreshed != rows)
        std::fprintf(stderr, "only %d of %d dispensings refreshed\n", refreshed, rows);
    return seconds;
}

void fillGridTable(const QString& path, int rows)
{
    SqliteDatabase db;
    db.open(path);
    // One transaction around all rows gives a single commit at the end instead of one per row.
    SqliteTransaction transaction(db);
    for (int i = 0; i < rows; ++i) {
        // Rows straight into the open transaction (the insert helper commits each).
        SqliteStatement s = db.prepare(QStringLiteral(
            "INSERT INTO T_DISPENSING_DATA (Ordernumber, Username, Volume, Status, DispensingDate, DispensingTime) "
            "VALUES (:O, :U, :V, 1, :D, :T)"));
        const DispensingRow row = sampleRow(i);
        s.bindText(":O", row.ordernumber);
        s.bindText(":U", row.username);
        s.bindDouble(":V", row.volume);
        s.bindDate(":D", row.dispensingDate);
        s.bindTime(":T", row.dispensingTime);
        s.execute();
    }
    transaction.commit();
}

// Each repeat prepares, steps and reads every column as text, so SQLite converts each value. The
// result is the mean per repeat; for example, 0.25 s over 50 repeats gives 5 ms.
double bareGridQuery(const QString& path, const QString& sql, int repeats)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const QByteArray utf8 = sql.toUtf8();
    const auto start = Clock::now();
    for (int r = 0; r < repeats; ++r) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, utf8.constData(), -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                sqlite3_column_text(stmt, c);
        sqlite3_finalize(stmt);
    }
    const double seconds = secondsSince(start) / repeats;
    sqlite3_close(db);
    return seconds;
}

double modelGridQuery(const QString& path, int repeats)
{
    SqliteDatabase db;
    db.open(path);
    DispensingGridModel grid;
    grid.setDatabase(&db);
    // Opening is untimed; only the refreshes in the loop are measured.
    grid.open(DispensingQuery::build(true, {}, {}, {}, QString::fromLatin1(kAutomaticSuffix)));
    const auto start = Clock::now();
    for (int r = 0; r < repeats; ++r)
        grid.refresh();
    const double seconds = secondsSince(start) / repeats;
    // The grid is expected to hold 100 rows; a table with fewer rows than that prints this
    // message.
    if (grid.rowCount() != 100)
        std::fprintf(stderr, "grid shows %d rows\n", grid.rowCount());
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // std::atoi returns 0 for a non-numeric argument, which gives zero rows and meaningless rates.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int gridRows = argc > 2 ? std::atoi(argv[2]) : 100000;
    QTemporaryDir dir;

    const double bare = bareInserts(freshDatabase(dir, "bare.db"), rows);
    const double writer = writerInserts(freshDatabase(dir, "writer.db"), rows);
    const double threads = threadInserts(freshDatabase(dir, "threads.db"), rows);
    std::printf("inserts, one transaction each (%d rows):\n", rows);
    std::printf("  bare C API        %8.0f rows/s\n", rows / bare);
    std::printf("  DispensingWriter  %8.0f rows/s  ratio %.2fx of bare (goal <= 1.3x)\n", rows / writer, writer / bare);
    std::printf("  storage worker    %8.0f rows/s  ratio %.2fx of bare\n", rows / threads, threads / bare);

    const QString gridPath = freshDatabase(dir, "grid.db");
    fillGridTable(gridPath, gridRows);
    constexpr int kRepeats = 50;
    // The same query text the grid model opens, so the bare and model figures run identical SQL.
    const QString sql = DispensingQuery::build(true, {}, {}, {}, QString::fromLatin1(kAutomaticSuffix)).text();
    const double bareQuery = bareGridQuery(gridPath, sql, kRepeats);
    const double modelQuery = modelGridQuery(gridPath, kRepeats);
    std::printf("grid query, automatic refresh, %d rows in the table:\n", gridRows);
    std::printf("  bare C API        %8.3f ms\n", bareQuery * 1000);
    std::printf("  grid model        %8.3f ms  ratio %.2fx of bare (goal < 20 ms)\n", modelQuery * 1000,
                modelQuery / bareQuery);
    return 0;
}
