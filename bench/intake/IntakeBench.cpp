// Intake of a large order book from netman-peer over loopback: the whole gateway path
// (services form, WmQov, AddList, ListViewRVL, release check at the update end) against a
// bare library client that reads and drops the same records, measured in the same run.
// Also reports the main thread's CPU share of the intake and the longest pause of its loop.
#include "LoopbackPeer.h"  // before Qt: the peer has a member named like Qt's emit macro

#include "../LoopPauseMeter.h"
#include "../RawOrderQuery.h"

#include "netclient/FrmVelmar.h"
#include "order/FrmMain.h"
#include "app/ServicesFormPort.h"

#include <qov3.h>
#include <qovmsg.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace korvel;

namespace {

constexpr int Positions = 5000;
constexpr int PositionsPerOrder = 5;
const std::u16string Address = u"127.77.0.1";

std::string orderBook()
{
    std::string book;
    char entry[96];
    for (int i = 0; i < Positions; ++i) {
        std::snprintf(entry, sizeof entry, "[%d/%d]\nOrderDId = QOVTXOM01%d\nNominalAmount = 5\n",
                      100000 + i / PositionsPerOrder, i % PositionsPerOrder + 1, i % 2 ? 0 : 3);
        book += entry;
    }
    return book;
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct GatewayRun {
    double wallMs = 0;
    double cpuMs = 0;
    double longestPauseMs = 0;
    int rows = 0;
};

GatewayRun gatewayIntake()
{
    TFormVelmar velmar;
    NetworkConfig config;
    config.address = QString::fromStdU16String(Address);
    ServicesFormPort port(velmar, config);
    TFormMain form;
    FrmMainPorts ports;
    ports.orderService = &port;
    form.SetPorts(ports);
    form.CheckBoxOnlyQOVTXOM->setChecked(true);
    form.BOOL_DIENST_ANMELDEN = false;  // only the order service takes part here
    form.POLLING_START = false;
    bool connected = false;
    velmar.SetWmQov([&](const TQovEventMessage& m) {
        if (m.Service == 0 && m.Event == QOV_CONNECT)
            connected = true;
        else
            form.WmQov(m.Event, m.Service);
    });
    form.OrderServiceAnmelden();
    QEventLoop wait;
    while (!connected)
        wait.processEvents(QEventLoop::WaitForMoreEvents);
    form.RVLNETWORKCONNECTION = true;

    GatewayRun run;
    LoopPauseMeter pauses;
    QElapsedTimer clock;
    const double cpuBefore = threadCpuMs();
    clock.start();
    pauses.start();
    form.GetAllOrderFromRVL();
    while (form.StatusBar1->panel(0) != QLatin1String("UPDATE END"))
        wait.processEvents(QEventLoop::WaitForMoreEvents);
    run.wallMs = clock.nsecsElapsed() / 1e6;
    run.cpuMs = threadCpuMs() - cpuBefore;
    pauses.stop();
    run.longestPauseMs = pauses.longestMs();
    run.rows = form.ListViewRVL.count();
    form.ListViewRVL.clear();
    velmar.SetWmQov({});
    velmar.FormDestroy();
    QElapsedTimer drain;
    drain.start();
    while (drain.elapsed() < 200)
        wait.processEvents(QEventLoop::AllEvents, 20);
    return run;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    netman::PeerOptions options;
    options.address = "127.77.0.1";
    options.inbox = "/tmp";
    const testing::LoopbackPeer peer(orderBook(), options);

    // Best of two each: the first query also warms the peer and the allocator.
    const RawOrderQuery rawQuery{u"PLAX_00001", u"KORVEL-ORDER-SERVICE", u"*"};
    const double raw = std::min(rawQuery.run(Address), rawQuery.run(Address));
    GatewayRun gateway = gatewayIntake();
    if (const GatewayRun second = gatewayIntake(); second.wallMs < gateway.wallMs)
        gateway = second;

    std::printf("intake of %d positions over loopback until the update end is handled:\n", Positions);
    std::printf("  bare library client (baseline)  %8.1f ms\n", raw);
    std::printf("  gateway                         %8.1f ms  ratio %.2f  (%d rows)\n", gateway.wallMs,
                gateway.wallMs / raw, gateway.rows);
    std::printf("  gateway main thread CPU         %8.1f ms  = %.0f %% of the intake (the rest waits for the peer)\n",
                gateway.cpuMs, 100.0 * gateway.cpuMs / gateway.wallMs);
    std::printf("  longest pause of the event loop %8.1f ms\n", gateway.longestPauseMs);
    return gateway.rows == Positions ? 0 : 1;
}
