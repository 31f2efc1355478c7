// The order list control with 5,000 orders from netman-peer over loopback: the query until
// the list is sorted and shown in its window, against a bare library client that reads and
// drops the same records, measured in the same run; then a re-sort by another column
// against a plain sort of the same texts; and the longest pause of the event loop.
#include "LoopbackPeer.h"  // before Qt: the peer has a member named like Qt's emit macro

#include "../LoopPauseMeter.h"
#include "../RawOrderQuery.h"

#include "netclient/FrmVelmar.h"
#include "ui/OrderGridModel.h"
#include "ui/OrderListWindow.h"

#include <qov3.h>
#include <qovmsg.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace korvel;

namespace {

constexpr int Orders = 5000;
const char* const PeerAddress = "127.78.0.1";
const std::u16string Address = u"127.78.0.1";

std::string orderBook()
{
    std::string book;
    char entry[160];
    for (int i = 0; i < Orders; ++i) {
        // Order texts in another order than the order numbers, so every sort moves rows.
        std::snprintf(entry, sizeof entry,
                      "[%d/1]\nOrderDId = QOVTXOM013\nOrderTxt = Auftrag %05d\nVehLicPlate = M-%c %d\n", 200000 + i,
                      (i * 7919) % Orders, 'A' + i % 26, i % 977);
        book += entry;
    }
    return book;
}

struct ControlRun {
    double queryMs = 0;
    double resortMs = 0;
    double longestPauseMs = 0;
    int rows = 0;
    bool sorted = false;
};

void waitUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    while (!done())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

// Each run starts from an empty save folder, so every order is new to the list.
ControlRun controlQuery(const QString& folder)
{
    QDir(folder + "/save").removeRecursively();
    QFile ini(folder + "/Auftrag.ini");
    ini.open(QIODevice::WriteOnly);
    ini.write("[QOV]\nDLoc=BENCH\nOrders=QOVCB00000\nResults=QOVTXOM013\n");
    ini.close();
    TFormVelmar form;
    form.SetUserDataDir(folder + "/");
    form.QovControl31->setAddress(QString::fromStdU16String(Address));
    form.QovControl31->QueryOnStart = false;
    OrderListWindow window(form);
    form.setVisible(true);
    form.FormActivate();
    bool connected = false;
    bool queryEnded = false;
    form.QovControl31->OnConnect = [&](TQovControl3*) { connected = true; };
    form.QovControl31->OnQueryEnd = [&](TQovControl3*, int) { queryEnded = true; };
    waitUntil([&] { return connected; });

    ControlRun run;
    LoopPauseMeter pauses;
    pauses.start();
    QElapsedTimer clock;
    clock.start();
    form.QovControl31->QueryOrder(QString(), -5);
    waitUntil([&] { return queryEnded; });
    window.model()->flush();
    window.grid()->viewport()->repaint();
    run.queryMs = clock.nsecsElapsed() / 1e6;
    run.rows = window.model()->rowCount();

    clock.restart();
    form.QovControl31->GridMouseUp(3, 0);  // the licence plate column
    window.model()->flush();
    window.grid()->viewport()->repaint();
    run.resortMs = clock.nsecsElapsed() / 1e6;
    pauses.stop();
    run.longestPauseMs = pauses.longestMs();
    run.sorted = true;
    for (int row = 2; row < form.DrawGrid1->RowCount(); ++row)
        run.sorted =
            run.sorted && form.QovControl31->Cell(3, row - 1)
                                  .Text.compare(form.QovControl31->Cell(3, row).Text, Qt::CaseInsensitive) <= 0;
    form.FormDeactivate();
    form.FormDestroy();
    QElapsedTimer drain;
    drain.start();
    while (drain.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return run;
}

// The baseline of a re-sort: the same number of texts sorted by the standard library.
double plainSortMs()
{
    QStringList texts;
    for (int i = 0; i < Orders; ++i)
        texts << QStringLiteral("M-%1 %2").arg(QChar('A' + i % 26)).arg(i % 977);
    QElapsedTimer clock;
    clock.start();
    std::stable_sort(texts.begin(), texts.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return clock.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    netman::PeerOptions options;
    options.address = PeerAddress;
    options.inbox = "/tmp";
    options.logRecords = false;
    const testing::LoopbackPeer peer(orderBook(), options);

    QTemporaryDir folder;
    // Best of two each: the first query also warms the peer and the allocator.
    const RawOrderQuery rawQuery{u"QOVCB00000", u"KORVEL-ORDER-CONTROL", u""};
    const double raw = std::min(rawQuery.run(Address), rawQuery.run(Address));
    ControlRun control = controlQuery(folder.path());
    if (const ControlRun second = controlQuery(folder.path()); second.queryMs < control.queryMs)
        control = second;
    const double plain = std::min(plainSortMs(), plainSortMs());

    std::printf("order list control, query of %d orders over loopback until sorted and shown:\n", Orders);
    std::printf("  bare library client (baseline)   %8.1f ms\n", raw);
    std::printf("  order list control and window    %8.1f ms  ratio %.2f  (goal 1.5; %d rows)\n", control.queryMs,
                control.queryMs / raw, control.rows);
    std::printf("re-sort by the licence plate column, shown:\n");
    std::printf("  plain sort of the texts (baseline) %6.1f ms\n", plain);
    std::printf("  order list control and window    %8.1f ms  ratio %.2f  (goal under 50 ms)%s\n", control.resortMs,
                control.resortMs / plain, control.sorted ? "" : "  NOT SORTED");
    std::printf("longest pause of the event loop    %8.1f ms  (goal under 50 ms)\n", control.longestPauseMs);
    return control.rows == Orders && control.sorted ? 0 : 1;
}
