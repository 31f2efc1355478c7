// The gateway's start and idle costs.
//
// 1. The LAN watch runs ten times a second for the whole life of the gateway: its tick
//    against the bare interface query of the system (getifaddrs) it is built on.
// 2. Start-up, memory and idle CPU of the real program, headless and with its window
//    (offscreen): start until the first shown window against starting the same program
//    for its usage text only; resident memory and idle CPU against their goals.
//    KORVEL_IDLE_SECONDS sets the idle window (default 60).

#include "shell/NetworkState.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <ifaddrs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Both the usage-text baseline and every gateway start run this same binary from the build tree.
const QString kProgram = QStringLiteral(KORVEL_BINARY_DIR "/gateway/Korvel");

void BM_RawGetifaddrs(benchmark::State& state)
{
    for (auto _ : state) {
        ifaddrs* list = nullptr;
        // This is the same work as the raw lambda in lanWatchRatio, timed by the benchmark library
        // instead of by hand.
        benchmark::DoNotOptimize(getifaddrs(&list));
        freeifaddrs(list);
    }
}
BENCHMARK(BM_RawGetifaddrs);

void BM_LanWatchTick(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(korvel::QueryNetworkState());
}
BENCHMARK(BM_LanWatchTick);

struct Started {
    // The QProcess is held by pointer so that Started can be returned by value; readyMs stays -1
    // when the ready text never arrives.
    std::unique_ptr<QProcess> process;
    double readyMs = -1;
};

Started startGateway(const QString& root, bool headless)
{
    QDir().mkpath(root + "/settings");
    QFile settings(root + "/settings/Korvel.ini");
    if (!settings.exists() && settings.open(QIODevice::WriteOnly))
        settings.write("[RVL]\nAddress=127.0.0.1\n");  // no discovery broadcast from a benchmark
    Started s;
    s.process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both forms get the offscreen platform, so the window form starts without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    s.process->setProcessEnvironment(env);
    QStringList args{"--data-root", root};
    if (headless)
        args.prepend("--headless");
    QElapsedTimer timer;
    timer.start();
    s.process->start(kProgram, args);
    QByteArray seen;
    // Readiness is taken from the text the gateway prints on standard error, which differs between
    // the two forms.
    const QByteArray ready = headless ? "running headless" : "window open";
    // Standard error is read in 5 ms steps until the text appears, 30 s pass or the process ends,
    // so readyMs is accurate to about 5 ms.
    while (!seen.contains(ready) && timer.elapsed() < 30000 && s.process->state() != QProcess::NotRunning) {
        s.process->waitForReadyRead(5);
        seen += s.process->readAllStandardError();
    }
    if (seen.contains(ready))
        s.readyMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    return s;
}

void stop(Started& s)
{
    // terminate sends SIGTERM, and the wait allows up to 20 s for an orderly shutdown.
    s.process->terminate();
    s.process->waitForFinished(20000);
}

double usageSpawnMs()
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(kProgram, {"--help"});
    process.waitForFinished(20000);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // The middle element is taken after sorting, which is index 1 of the three runs; a failed
    // start's -1 sorts first, so the median can include it.
    return values.empty() ? -1 : values[values.size() / 2];
}

long procField(qint64 pid, const char* file, const QByteArray& key)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QString::fromLatin1(file)));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

double cpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The ticks are divided by the clock rate, so 250 ticks at 100 Hz gives 2.5 s.
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the whole line, 12 and 13 after the name.
    return static_cast<double>(fields.value(11).toLongLong() + fields.value(12).toLongLong()) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The LAN watch's tick against the bare system query, timed side by side.
void lanWatchRatio()
{
    constexpr int kCalls = 2000;
    const auto time = [](auto call) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kCalls; ++i)
            call();
        // The total nanoseconds divided by 2000 calls and by 1000 gives microseconds per call.
        return static_cast<double>(timer.nsecsElapsed()) / kCalls / 1000.0;
    };
    const double raw = time([] {
        ifaddrs* list = nullptr;
        getifaddrs(&list);
        freeifaddrs(list);
    });
    const double tick = time([] { benchmark::DoNotOptimize(korvel::QueryNetworkState()); });
    // At ten ticks a second, a 50 us tick costs 500 us per second, which is 0.05 % of a core.
    std::printf("\nLAN watch tick %.1f us, getifaddrs %.1f us, ratio %.2f; at 10 ticks/s %.3f %% of a core\n", tick,
                raw, tick / raw, tick * 10 / 1e6 * 100);
}

void processFigures()
{
    QTemporaryDir dir;
    std::vector<double> baseline, headless, gui;
    // Each of the three rounds times the baseline and then one headless and one window start, each
    // on a fresh root, so every start is a first start.
    for (int i = 0; i < 3; ++i) {
        baseline.push_back(usageSpawnMs());
        for (bool isHeadless : {true, false}) {
            Started s = startGateway(dir.filePath(QStringLiteral("start%1%2").arg(i).arg(isHeadless)), isHeadless);
            (isHeadless ? headless : gui).push_back(s.readyMs);
            stop(s);
        }
    }
    const double base = median(baseline);
    std::printf("\nstart to first shown window (median of 3; baseline: same program, usage text only %.1f ms)\n", base);
    std::printf("  headless %8.1f ms   ratio %.1f\n", median(headless), median(headless) / base);
    std::printf("  window   %8.1f ms   ratio %.1f\n", median(gui), median(gui) / base);

    // The headless and window gateways run side by side for the memory and idle CPU figures.
    Started h = startGateway(dir.filePath("idle-headless"), true);
    Started g = startGateway(dir.filePath("idle-gui"), false);
    QThread::msleep(1500);  // past the one-shot start timers
    // VmRSS in kB divided by 1024 gives MB; the ratio then compares it with the 30 MB and 60 MB
    // goals.
    const double rssH = procField(h.process->processId(), "status", "VmRSS:") / 1024.0;
    const double rssG = procField(g.process->processId(), "status", "VmRSS:") / 1024.0;
    std::printf("resident memory after start (goal: headless 30 MB, window 60 MB)\n");
    std::printf("  headless %8.1f MB   ratio to goal %.2f\n", rssH, rssH / 30.0);
    std::printf("  window   %8.1f MB   ratio to goal %.2f\n", rssG, rssG / 60.0);

    const int idleSeconds = qEnvironmentVariableIntValue("KORVEL_IDLE_SECONDS") > 0
                                ? qEnvironmentVariableIntValue("KORVEL_IDLE_SECONDS")
                                : 60;
    const double h0 = cpuSeconds(h.process->processId()), g0 = cpuSeconds(g.process->processId());
    QThread::sleep(static_cast<unsigned long>(idleSeconds));
    // The CPU seconds used over the sleep, times 100 and divided by the seconds slept, give
    // percent of one core; for example, 0.3 s over 60 s is 0.5 %.
    const double hPct = (cpuSeconds(h.process->processId()) - h0) * 100.0 / idleSeconds;
    const double gPct = (cpuSeconds(g.process->processId()) - g0) * 100.0 / idleSeconds;
    std::printf("CPU while idle for %d s, %% of one core (goal 1 %%)\n", idleSeconds);
    std::printf("  headless %8.2f %%    ratio to goal %.2f\n", hPct, hPct / 1.0);
    std::printf("  window   %8.2f %%    ratio to goal %.2f\n", gPct, gPct / 1.0);
    stop(h);
    stop(g);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The library takes its own flags first, then the microbenchmarks run before the hand-timed
    // comparison and the process figures.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    lanWatchRatio();
    processFigures();
    return 0;
}
