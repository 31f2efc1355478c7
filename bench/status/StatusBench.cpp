// What the status page and the held-results view cost while a window shows them: a busy
// workshop (1,000 network positions, 20 held results, 36 WLAN units, 20,000 stored
// dispensings), the page's widgets on screen (offscreen platform).
//  - one refresh (figures read, labels and table redrawn), timed over many calls, as a share
//    of one core at the page's one-second rate;
//  - the process's CPU time over a few seconds with the page running, against the same time
//    with the page stopped (the baseline, same run), as a share of one core.
// The goal is under 0.5 % of a core. Usage: status_bench [seconds=4]
#include "MainFormFakes.h"

#include "app/GatewayStatus.h"
#include "order/FrmMain.h"
#include "order/LocalFormat.h"
#include "platform/Clock.h"
#include "shell/DataFolders.h"
#include "shell/UnitSprachwechsel.h"
#include "ui/StatusPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace korvel;

namespace {

constexpr double kLimitPercent = 0.5;

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// CPU seconds the process used while the event loop ran for the given time.
double cpuOver(int ms)
{
    const double start = cpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return cpuSeconds() - start;
}

void fill(TFormMain& form, const QString& folder)
{
    const QDateTime now = Clock::now();
    for (int i = 0; i < 1000; ++i)
        form.ListViewRVL.add(QString::number(100000 + i / 5),
                             {QString::number(i % 5 + 1), "QOVTXOM013", "", "N", "4,000", "0,000"});
    for (int i = 0; i < 20; ++i)
        form.ListViewActiveOrders.add(QString::number(i % 10 + 1) + QString::number(i / 10 + 1),
                                      {QString::number(100000 + i * 7),
                                       LocalDateTimeText(now.addSecs(-97 * i), form.Locale), "4,5", "013", "1", "Meier",
                                       "R", QString::number(i / 10 + 1), "3", "485", "", "", "2", "131226 0930"});
    for (int i = 0; i < 36; ++i)
        form.ListViewKordal.add(QString::number(i + 1), {"Kordal", QString::number(i + 1), "013", "1.4", "127.0.0.1",
                                                         "-60", now.addSecs(-i).toString("dd.MM.yyyy hh:mm:ss")});
    QString error;
    if (form.Database.open(folder, &error) != DatabaseConnections::Result::Open) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        std::exit(1);
    }
    form.Database.main().executeScript(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 20000) "
        "INSERT INTO T_DISPENSING_DATA (Ordernumber, Productnumber, DVX, POINT, Volume, Status, DispensingDate, "
        "DispensingTime) SELECT 100000 + x, '013', '0', '1', 1.5, 1, '2026-12-13', '09:30:00' FROM n;",
        &error);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 4;

    QTemporaryDir dir;
    // The page's texts come from the installed language files, as in the program.
    const DataFolders folders = DataFolders::forRoot(dir.path(), dir.path());
    SetUserFolders(folders);
    CreateDataFolders(folders, nullptr);
    InstallLanguageFiles(folders.DirUserSpeechFiles);
    TFormMain form;
    form.Locale = QLocale(QLocale::German, QLocale::Germany);
    form.DirUserData = dir.path() + '/';
    test::FakeSerialLink serial;
    serial.line = {"/dev/ttyUSB0", true, 12, 1, 240, Clock::now()};
    test::FakeOrderService orders;
    form.SetPorts({&orders, &serial});
    form.NETWORKCONNECTION = true;
    fill(form, folders.DirUserDataDatabase);

    GatewayStatus status(form, "127.0.0.1");
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(BuildStatusGroup(form, status, &window));
    QWidget* held = BuildHeldResultsTab(form, status);
    held->setParent(&window);
    layout->addWidget(held);
    window.resize(900, 700);
    window.show();
    QCoreApplication::processEvents();

    // The figures alone (no view connected), then one refresh with the views redrawn.
    constexpr int kCalls = 300;
    {
        GatewayStatus figuresOnly(form, "127.0.0.1");
        const double t0 = cpuSeconds();
        for (int i = 0; i < kCalls; ++i)
            figuresOnly.refresh();
        std::printf("figures alone: %.3f ms CPU per refresh\n", (cpuSeconds() - t0) / kCalls * 1000.0);
    }
    status.refresh();
    const double start = cpuSeconds();
    for (int i = 0; i < kCalls; ++i) {
        status.refresh();
        QCoreApplication::processEvents();  // the widgets repaint
    }
    const double perRefresh = (cpuSeconds() - start) / kCalls;
    const double refreshPercent = perRefresh / (GatewayStatus::kRefreshMs / 1000.0) * 100.0;
    std::printf("one refresh with redraw: %.3f ms CPU; at one per second %.4f %% of a core "
                "(limit %.1f %%, ratio to limit %.3f)\n",
                perRefresh * 1000.0, refreshPercent, kLimitPercent, refreshPercent / kLimitPercent);

    // The page running against the page stopped, same window, same run.
    const double idle = cpuOver(seconds * 1000);
    status.start();
    const double running = cpuOver(seconds * 1000);
    status.stop();
    const double sharePercent = (running - idle) / seconds * 100.0;
    std::printf("page running %d s: %.2f ms CPU, stopped (baseline): %.2f ms CPU; difference %.4f %% of a core "
                "(limit %.1f %%, ratio to limit %.3f)\n",
                seconds, running * 1000.0, idle * 1000.0, sharePercent, kLimitPercent, sharePercent / kLimitPercent);
    return refreshPercent < kLimitPercent ? 0 : 1;
}
