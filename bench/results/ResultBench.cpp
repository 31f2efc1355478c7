// Report of one result: RVL_ORDER_MESSAGE with the network there (document built and written,
// data-service sends and the order update handed to the services form, lists saved) until
// its database row is durable. Prints the time per result and the longest time the main
// thread was busy in one go, each as a ratio against one durable raw SQLite insert (WAL,
// synchronous=FULL) measured in the same run on the same disk.
#include "MainFormFakes.h"
#include "order/FrmMain.h"
#include "order/LocalFormat.h"

#include <qov3.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace korvel;
using Steady = std::chrono::steady_clock;

namespace {

// Both the report loop and the raw insert loop run this many times, so their per-result averages
// cover the same count.
constexpr int Results = 200;

double msSince(Steady::time_point start)
{
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

// The services form without a network: sends are accepted as the library would queue them.
class QuietServices : public test::FakeOrderService {
public:
    // Every send returns 0 and the data service start succeeds, so the form takes its success path
    // without a network.
    int OrderServiceSendData(IQovSend*, bool) override { return 0; }
    bool DataServiceStart(const ServiceLogin&) override { return true; }
    int DataServiceSendData(IQovSend*, bool) override { return 0; }
};

// Builds the order position that fills the RVL row before timing starts: order state A, nominal
// amount 100000, position 1.
IQovSend* orderPosition()
{
    IQovSend* send = CreateQovSend(nullptr);
    IQovHeader* header = CreateQovHeader(nullptr);
    header->SetDId(u"PLAX_00000");
    send->SetHeader(header);
    header->Delete();
    IQovReference* reference = CreateQovReference(nullptr);
    reference->SetIdAndStr(u'5', u"4711");
    send->SetReference(reference);
    reference->Delete();
    send->SetPos(1);
    IQovOrder* order = CreateQovOrder(nullptr);
    order->SetOrderDId(u"QOVTXOM013");
    order->SetOrderState(u'A');
    order->SetNominalAmount(100000);
    send->SetData(order);
    order->Delete();
    return send;
}

struct Figures {
    double msPerResult = 0;
    double longestStallMs = 0;
};

Figures reportResults(const QString& folder)
{
    QuietServices services;
    test::FakeSerialLink serial;
    test::FakeDebugLog log;
    TFormMain form;
    form.Locale = QLocale(QLocale::German, QLocale::Germany);
    form.DirUserData = folder + QStringLiteral("/settings/");
    form.DirUserDataDatabase = folder + QStringLiteral("/database/");
    QDir().mkpath(form.DirUserData);
    form.SetPorts({&services, &serial, nullptr, &log, nullptr, nullptr, nullptr});
    // The database is opened before the clock starts, so opening it is not part of the time per
    // result.
    form.Database_OK = form.OpenLocalDatabase();
    // Both connection flags are set so that the report takes the network branch, with its sends
    // and document.
    form.RVLNETWORKCONNECTION = form.NETWORKCONNECTION = true;
    IQovSend* send = orderPosition();
    IQovOrder* order = static_cast<IQovOrder*>(send->CreateData());
    // Row index -1 is passed together with the record and its order data. The order object is
    // freed right after.
    form.RvlRowFill(-1, send, order);
    order->Delete();

    Figures figures;
    int stored = 0;
    const auto start = Steady::now();
    for (int i = 0; i < Results; ++i) {
        // Each result first gets its own active-order row, with the current time in the form's
        // German locale.
        form.ListViewActiveOrders.add(
            QStringLiteral("13"),
            {QStringLiteral("4711"), LocalDateTimeText(QDateTime::currentDateTime(), form.Locale), QStringLiteral("0"),
             QStringLiteral("013"), QStringLiteral("1"), QStringLiteral("Meier"), QStringLiteral("D"),
             QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("485")});
        TOrderClass record;
        record.KOMM = QStringLiteral("485");
        // Day and minute come from i. For example, i = 199 gives the first day and 199 minutes, so
        // "0319". With 200 results all fall on one day, from 0000 to 0319.
        const QString date = QDate(2026, 1, 1).addDays(i / 1440).toString(QStringLiteral("ddMMyy"));
        const QString time = QTime(0, 0).addSecs(60 * (i % 1440)).toString(QStringLiteral("hhmm"));
        const auto call = Steady::now();
        form.RVL_ORDER_MESSAGE(QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("3"), 1.25,
                               QStringLiteral("4711"), QStringLiteral("7"), date, time, record,
                               [&stored] { ++stored; });
        // The call itself counts as a stall, since it runs on the main thread.
        figures.longestStallMs = std::max(figures.longestStallMs, msSince(call));
        // The loop waits until the callback for result i has raised stored above i, meaning the
        // row is durable. Each processEvents slice is timed separately, so the longest stall is
        // the longest single slice or call, not the whole wait.
        while (stored <= i) {
            const auto slice = Steady::now();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            figures.longestStallMs = std::max(figures.longestStallMs, msSince(slice));
        }
    }
    // The average spans the whole loop, including the waits for durability.
    figures.msPerResult = msSince(start) / Results;
    // Called after the clock has been read, so cleanup stays outside the figures.
    form.WaitForStoredDispensings();
    form.ListViewRVL.clear();
    return figures;
}

// One durable insert per result with nothing but the C API.
double rawDurableInsertMs(const QString& folder)
{
    sqlite3* db = nullptr;
    // The raw baseline uses WAL with synchronous=FULL. Each insert gets its own BEGIN IMMEDIATE
    // and COMMIT, so every result pays one durable commit, as a report does. The statement is
    // prepared once, then reset and rebound for each row.
    sqlite3_open((folder + QStringLiteral("/raw.db")).toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE T (a TEXT, b REAL);", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO T VALUES (?1, ?2)", -1, &insert, nullptr);
    const auto start = Steady::now();
    for (int i = 0; i < Results; ++i) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_reset(insert);
        sqlite3_bind_text(insert, 1, "4711", -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 2, 1.25);
        sqlite3_step(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    const double ms = msSince(start) / Results;
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The temporary directory sits under the current path, so the baseline and the report write to
    // the same disk. The baseline runs first.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/results-bench-XXXXXX"));
    const double baseline = rawDurableInsertMs(dir.path());
    const Figures figures = reportResults(dir.path());
    std::printf("baseline: one durable raw SQLite insert %.2f ms\n", baseline);
    // Example: 4.00 ms per result against a 0.50 ms raw insert prints 8.0 x.
    std::printf("report of one result: %.2f ms per result, %.1f x the raw insert (goal: under 20 ms)\n",
                figures.msPerResult, figures.msPerResult / baseline);
    std::printf("longest main-thread stall: %.2f ms, %.1f x the raw insert (goal: under 5 ms)\n",
                figures.longestStallMs, figures.longestStallMs / baseline);
    return 0;
}
