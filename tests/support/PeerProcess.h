#pragma once
// A peer program (dvx-peer, kordal-peer, netman-peer) as a child process: its output lines
// with their arrival times, and its standard input as the control channel.

#include "WaitUntil.h"

#include <QDateTime>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

namespace korvel::testing {

using korvel::test::pumpUntil;

class PeerProcess {
public:
    struct Line {
        qint64 atMs;  // arrival, milliseconds since the epoch
        QString text;
    };

    PeerProcess()
    {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&process_, &QProcess::readyRead, [this] { readLines(); });
    }
    ~PeerProcess() { stop(); }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // The program of a peer built in this tree ("dvx-peer", "kordal-peer", "netman-peer").
    static QString program(const QString& name)
    {
        return QStringLiteral(KORVEL_BINARY_DIR "/tools/") + name + QLatin1Char('/') + name;
    }

    // Starts the program and waits for its first output line.
    bool start(const QString& program, const QStringList& arguments, int timeoutMs = 10000)
    {
        process_.start(program, arguments);
        return process_.waitForStarted() && pumpUntil([&] { return !lines_.empty(); }, timeoutMs);
    }
    // dvx-peer on a new pseudo-terminal with these controllers ("1:t,2:i"), every telegram
    // logged and steps taken from command(); devicePath() names the terminal.
    bool startDvxPeer(const QString& controllers, const QStringList& more = {})
    {
        return start(program(QStringLiteral("dvx-peer")),
                     QStringList{"--controllers", controllers, "--control", "--verbose"} + more);
    }
    QString devicePath() const { return lines_.empty() ? QString() : lines_.front().text.trimmed(); }

    // Kills the program and reaps it.
    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.kill();
        process_.waitForFinished();
    }

    // One line on the program's standard input.
    void command(const QString& line) { process_.write(line.toUtf8() + '\n'); }

    qsizetype countOf(const QString& text) const
    {
        qsizetype n = 0;
        for (const Line& l : lines_)
            n += l.text.contains(text) ? 1 : 0;
        return n;
    }
    // Waits until `count` lines contain text.
    bool saw(const QString& text, qsizetype count = 1, int timeoutMs = 10000) const
    {
        return pumpUntil([&] { return countOf(text) >= count; }, timeoutMs);
    }
    const std::vector<Line>& lines() const { return lines_; }
    QString output() const
    {
        QString all;
        for (const Line& l : lines_)
            all += l.text + QLatin1Char('\n');
        return all + QString::fromUtf8(pending_);
    }
    QProcess& process() { return process_; }

private:
    void readLines()
    {
        pending_ += process_.readAll();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (qsizetype lf; (lf = pending_.indexOf('\n')) >= 0;) {
            lines_.push_back({now, QString::fromUtf8(pending_.left(lf))});
            pending_.remove(0, lf + 1);
        }
    }

    QProcess process_;
    QByteArray pending_;
    std::vector<Line> lines_;
};

}  // namespace korvel::testing
