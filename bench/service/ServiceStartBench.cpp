// Start of the headless service to "ready" as systemd sees it: from the start of
// `Korvel --headless` on a temporary data root to READY=1 on a notify socket of our own.
// Baseline, measured in the same run: the same program printing --version (process start,
// dynamic loading, Qt's static set-up). Goal: ready in under 1 s.
//
// The packaged program (build/packages/korvel_*.deb, made by `ctest -L package`) is used when
// it is there, else the build's. KORVEL_START_RUNS sets the runs per figure (default 7).

#include "shell/UnitDef.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kTimeoutMs = 30000;

struct Program {
    QString path;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString origin;
};

Program packagedOrBuilt(const QTemporaryDir& scratch)
{
    Program program;
    const QString deb = QStringLiteral(KORVEL_BINARY_DIR "/packages/korvel_%1_" KORVEL_DEB_ARCH ".deb")
                            .arg(QLatin1String(korvel::kProgramVersion));
    if (QFile::exists(deb) &&
        QProcess::execute(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, scratch.filePath("pkg")}) == 0) {
        program.path = scratch.filePath("pkg/usr/bin/Korvel");
        // RUNPATH names /usr/lib/korvel; the extracted copy stands in for it.
        program.env.insert(QStringLiteral("LD_LIBRARY_PATH"), scratch.filePath("pkg/usr/lib/korvel"));
        program.origin = QStringLiteral("packaged program ") + deb;
        return program;
    }
    program.path = QStringLiteral(KORVEL_BINARY_DIR "/gateway/Korvel");
    program.origin = QStringLiteral("build's program (no package built)");
    return program;
}

int notifySocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), std::min<size_t>(name.size(), sizeof address.sun_path - 1));
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("notify socket");
        std::exit(1);
    }
    return fd;
}

bool waitForReady(int fd, const QElapsedTimer& since)
{
    while (since.elapsed() < kTimeoutMs) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(kTimeoutMs - since.elapsed())) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer - 1, 0);
        if (n > 0 && QByteArray(buffer, static_cast<int>(n)).split('\n').contains("READY=1"))
            return true;
    }
    return false;
}

// Milliseconds from the start of the headless gateway to READY=1; -1 when it never came.
double startToReadyMs(const Program& program, const QString& root, const QString& socketPath)
{
    QDir().mkpath(root + "/settings");
    QFile settings(root + "/settings/Korvel.ini");
    if (!settings.exists() && settings.open(QIODevice::WriteOnly))
        settings.write("[RVL]\nAddress=127.0.0.1\n");  // no discovery broadcast from a benchmark
    QFile::remove(socketPath);
    const int fd = notifySocket(socketPath);
    QProcessEnvironment env = program.env;
    env.insert(QStringLiteral("NOTIFY_SOCKET"), socketPath);
    QProcess gateway;
    gateway.setProcessEnvironment(env);
    gateway.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    gateway.start(program.path, {QStringLiteral("--headless"), QStringLiteral("--data-root"), root});
    const bool ready = waitForReady(fd, timer);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    ::close(fd);
    gateway.terminate();
    gateway.waitForFinished(kTimeoutMs);
    return ready ? ms : -1;
}

double versionMs(const Program& program)
{
    QProcess process;
    process.setProcessEnvironment(program.env);
    QElapsedTimer timer;
    timer.start();
    process.start(program.path, {QStringLiteral("--version")});
    process.waitForFinished(kTimeoutMs);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

}  // namespace

int main()
{
    QTemporaryDir scratch;
    const Program program = packagedOrBuilt(scratch);
    const int runs =
        qEnvironmentVariableIntValue("KORVEL_START_RUNS") > 0 ? qEnvironmentVariableIntValue("KORVEL_START_RUNS") : 7;
    std::vector<double> baseline, firstStart, restart;
    const QString socketPath = scratch.filePath("notify");
    for (int i = 0; i < runs; ++i) {
        baseline.push_back(versionMs(program));
        const QString root = scratch.filePath(QStringLiteral("root%1").arg(i));
        firstStart.push_back(startToReadyMs(program, root, socketPath));  // creates files and database
        restart.push_back(startToReadyMs(program, root, socketPath));     // as after Restart=on-failure
    }
    const double base = median(baseline);
    std::printf("Headless service start to READY=1 (median of %d, %s)\n", runs,
                program.origin.toLocal8Bit().constData());
    std::printf("  baseline: Korvel --version      %8.1f ms\n", base);
    std::printf("  first start (empty data root)   %8.1f ms   ratio %.1f   goal 1000 ms: %s\n", median(firstStart),
                median(firstStart) / base, median(firstStart) >= 0 && median(firstStart) < 1000 ? "met" : "MISSED");
    std::printf("  restart (existing data root)    %8.1f ms   ratio %.1f   goal 1000 ms: %s\n", median(restart),
                median(restart) / base, median(restart) >= 0 && median(restart) < 1000 ? "met" : "MISSED");
    return 0;
}
