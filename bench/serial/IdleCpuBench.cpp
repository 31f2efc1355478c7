// Idle CPU: the Korvel program (headless) with its port open to the DVX peer program (36
// controllers at 38400 baud, all idle, answering every poll) and logged in at the
// network-manager peer on loopback. The CPU time both processes use over the same window
// is read from /proc; the peer, which answers every poll the gateway sends, is the
// baseline. Goal: the gateway under 2 % of one core.
#include "LoopbackPeer.h"  // before Qt: the peer has a member named like Qt's emit macro

#include "platform/IniFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include <csignal>
#include <cstdio>

using korvel::IniFile;
using korvel::testing::LoopbackPeer;
using korvel::testing::pumpUntil;

namespace {

constexpr int kWarmUpMs = 4000;
constexpr int kWindowMs = 10000;

// utime + stime of a process in clock ticks; -1 when it cannot be read.
long long CpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The command name may hold blanks: fields are counted after its closing parenthesis.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return fields[11].toLongLong() + fields[12].toLongLong();  // fields 14 and 15 of the line
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    LoopbackPeer network;
    QTemporaryDir root;

    // The peer prints its device path first, then (verbose) every telegram it receives.
    QProcess line;
    QByteArray firstLine;
    long long polls = 0;
    QObject::connect(&line, &QProcess::readyReadStandardOutput, [&] {
        const QByteArray out = line.readAllStandardOutput();
        if (!firstLine.contains('\n'))
            firstLine += out;
        polls += out.count("RX >");
    });
    QStringList controllers;
    for (int a = 1; a <= 36; ++a)
        controllers << QString::number(a) + QStringLiteral(":t");
    line.start(QStringLiteral(KORVEL_BINARY_DIR "/tools/dvx-peer/dvx-peer"),
               {"--controllers", controllers.join(','), "--baud", "38400", "--verbose"});
    if (!line.waitForStarted() || !pumpUntil([&] { return firstLine.contains('\n'); }, 10000))
        return 1;

    QDir().mkpath(root.filePath("settings"));
    IniFile settings(root.filePath("settings/Korvel.ini"));
    settings.writeString("RVL", "Address", network.address());
    settings.writeString("POLLING", "COM", QString::fromUtf8(firstLine.left(firstLine.indexOf('\n'))).trimmed());
    settings.writeString("POLLING", "Baudrate", "38400");
    for (int n = 1; n <= 36; ++n)
        settings.writeString("ONLINE", QString::number(n), "0");
    settings.save();
    QProcess gateway;
    gateway.setStandardOutputFile(QProcess::nullDevice());
    gateway.start(QStringLiteral(KORVEL_BINARY_DIR "/gateway/Korvel"), {"--headless", "--data-root", root.path()});
    if (!gateway.waitForStarted())
        return 1;

    QElapsedTimer clock;
    clock.start();
    pumpUntil([] { return false; }, kWarmUpMs);
    const long long gateway0 = CpuTicks(gateway.processId());
    const long long peer0 = CpuTicks(line.processId());
    const long long polls0 = polls;
    clock.restart();
    pumpUntil([] { return false; }, kWindowMs);
    const long long gateway1 = CpuTicks(gateway.processId());
    const long long peer1 = CpuTicks(line.processId());
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    const long long windowPolls = polls - polls0;

    ::kill(static_cast<pid_t>(gateway.processId()), SIGTERM);
    gateway.waitForFinished(20000);
    line.kill();
    line.waitForFinished();
    if (gateway0 < 0 || gateway1 < 0 || peer0 < 0 || peer1 < 0 || windowPolls == 0) {
        std::printf("idle cpu: a process ended early or the line was not polled\n");
        return 1;
    }
    const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    const double gatewayShare = 100.0 * static_cast<double>(gateway1 - gateway0) / tick / seconds;
    const double peerShare = 100.0 * static_cast<double>(peer1 - peer0) / tick / seconds;
    std::printf("idle cpu over %.1f s, 36 idle controllers at 38400 baud, %.0f telegrams/s on the line: gateway %.2f %%"
                " of one core (goal < 2 %%)%s; DVX peer (baseline, answers and prints every telegram) %.2f %%;"
                " gateway/peer %.2fx\n",
                seconds, static_cast<double>(windowPolls) / seconds, gatewayShare, gatewayShare < 2.0 ? "" : "  MISSED",
                peerShare, peerShare > 0 ? gatewayShare / peerShare : 0.0);
    return 0;
}
