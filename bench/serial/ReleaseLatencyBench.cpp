// Release latency: from the status-1 answer on the line to the "F" telegram on the line,
// with the Korvel program (headless), the network-manager peer answering each query at
// once on its own loopback address, and the DVX peer program on a pseudo-terminal with 36
// controllers at 38400 baud (the "F" waits at most for the exchange on the line to end).
// The network round trip of each request (query sent to update end read, from the
// gateway's debug log) is the baseline; the goal is under 50 ms beyond it.
#include "LoopbackPeer.h"  // before Qt: the peer has a member named like Qt's emit macro

#include "platform/IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <vector>

using korvel::IniFile;
using korvel::testing::LoopbackPeer;
using korvel::testing::pumpUntil;

namespace {

// Controllers 1..4, point 3 (quality 013 in the installed database), asking in pairs: the
// second release of a pair may wait behind the first one's exchange.
constexpr int kRequests = 4;

qint64 Now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// "hh:mm:ss.zzz:" of today's debug log line as milliseconds since the epoch.
qint64 LogTime(const QString& line)
{
    const QTime t = QTime::fromString(line.left(12), QStringLiteral("hh:mm:ss.zzz"));
    return QDateTime(QDate::currentDate(), t).toMSecsSinceEpoch();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::string book;
    QByteArray script = "wait 2500\n";
    for (int n = 1; n <= kRequests; ++n) {
        book.append("[").append(std::to_string(4710 + n)).append("/1]\nOrderDId = QOVTXOM013\nNominalAmount = 5.5\n");
        script += "request " + QByteArray::number(n) + " 3 " + QByteArray::number(4710 + n) + " 5000 7\n";
        if (n % 2 == 0)
            script += "wait 2000\n";
    }
    script += "wait 60000\nquit\n";
    LoopbackPeer network(book);
    QTemporaryDir root;
    root.setAutoRemove(qEnvironmentVariableIsEmpty("KORVEL_KEEP_ROOT"));
    QFile scriptFile(root.filePath("script.txt"));
    if (!scriptFile.open(QIODevice::WriteOnly))
        return 1;
    scriptFile.write(script);
    scriptFile.close();

    // Arrival time of each peer line; the peer flushes every line.
    QProcess line;
    std::vector<std::pair<qint64, QString>> lines;
    QByteArray pending;
    QObject::connect(&line, &QProcess::readyReadStandardOutput, [&] {
        pending += line.readAllStandardOutput();
        for (qsizetype lf; (lf = pending.indexOf('\n')) >= 0;) {
            lines.emplace_back(Now(), QString::fromUtf8(pending.left(lf)));
            pending.remove(0, lf + 1);
        }
    });
    // 36 controllers answer, so no probe of an absent address holds the line for its time-out.
    QStringList controllers;
    for (int a = 1; a <= 36; ++a)
        controllers << QString::number(a) + QStringLiteral(":t");
    line.start(
        QStringLiteral(KORVEL_BINARY_DIR "/tools/dvx-peer/dvx-peer"),
        {"--controllers", controllers.join(','), "--baud", "38400", "--script", scriptFile.fileName(), "--verbose"});
    if (!line.waitForStarted() || !pumpUntil([&] { return !lines.empty(); }, 10000))
        return 1;

    QDir().mkpath(root.filePath("settings"));
    IniFile settings(root.filePath("settings/Korvel.ini"));
    settings.writeString("RVL", "Address", network.address());
    settings.writeString("POLLING", "COM", lines[0].second.trimmed());
    settings.writeString("POLLING", "Baudrate", "38400");
    for (int n = 1; n <= 36; ++n)
        settings.writeString("ONLINE", QString::number(n), "0");
    settings.save();
    QProcess gateway;
    gateway.start(QStringLiteral(KORVEL_BINARY_DIR "/gateway/Korvel"),
                  {"--headless", "--data-root", root.path(), "--log-file"});
    std::map<QChar, qint64> requestSeen, releaseSeen;
    const bool done = pumpUntil(
        [&] {
            for (const auto& [at, text] : lines) {
                // Status-1 answer: point 3's status at telegram index 43; release: flag at index 14.
                const QString t = text.mid(text.indexOf(QLatin1Char('>')));
                if (text.startsWith(QLatin1String("TX >")) && t.size() > 43 && t[2] == u't' && t[43] == u'1')
                    requestSeen.try_emplace(t[1], at);
                if (text.startsWith(QLatin1String("RX >")) && t.size() > 14 && t[2] == u'F' && t[14] == u'1')
                    releaseSeen.try_emplace(t[1], at);
            }
            return releaseSeen.size() == kRequests;
        },
        60000);
    ::kill(static_cast<pid_t>(gateway.processId()), SIGTERM);
    gateway.waitForFinished(20000);
    line.kill();
    line.waitForFinished();
    if (!done) {
        std::printf("release latency: only %zu of %d releases seen\n", releaseSeen.size(), kRequests);
        return 1;
    }

    // Network round trips from the gateway's debug log: request entered -> update end read.
    std::vector<qint64> roundTrips;
    QString log;
    for (const QFileInfo& f : QDir(root.filePath("debug")).entryInfoList(QDir::Files)) {
        QFile file(f.filePath());
        if (file.open(QIODevice::ReadOnly))
            log += QString::fromUtf8(file.readAll());
    }
    qint64 queryAt = -1;
    for (const QString& l : log.split(QLatin1Char('\n'))) {
        if (l.contains(QLatin1String("AUFTRAGSABFRAGE:Auftrag=")))
            queryAt = LogTime(l);
        else if (queryAt >= 0 && l.contains(QLatin1String("AddList-GetOperation=UPDATE END"))) {
            roundTrips.push_back(LogTime(l) - queryAt);
            queryAt = -1;
        }
    }
    double total = 0, roundTrip = 0;
    qint64 worst = 0;
    for (const auto& [address, at] : releaseSeen) {
        total += static_cast<double>(at - requestSeen[address]);
        worst = std::max(worst, at - requestSeen[address]);
        std::printf("  controller %c: %lld ms\n", address.toLatin1(),
                    static_cast<long long>(at - requestSeen[address]));
    }
    for (qint64 r : roundTrips)
        roundTrip += static_cast<double>(r);
    total /= kRequests;
    roundTrip = roundTrips.empty() ? 0 : roundTrip / static_cast<double>(roundTrips.size());
    const double beyond = total - roundTrip;
    const double worstBeyond = static_cast<double>(worst) - roundTrip;
    std::printf("release latency: %.1f ms from the status-1 answer to the F on the line; network round trip %.1f ms;"
                " %.1f ms beyond it (goal < 50 ms)%s; %.2fx the network round trip; slowest %lld ms, %.1f ms beyond"
                " it%s\n",
                total, roundTrip, beyond, beyond < 50 ? "" : "  MISSED", roundTrip > 0 ? total / roundTrip : 0.0,
                static_cast<long long>(worst), worstBeyond, worstBeyond < 50 ? "" : "  MISSED");
    return 0;
}
