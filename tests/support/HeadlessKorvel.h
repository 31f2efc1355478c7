#pragma once
// Korvel --headless as a child process on a data root of its own: settings written before
// the start, a clean stop (SIGTERM), a kill -9, and a restart on the same root; the daily
// debug files to wait on.

#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

namespace korvel::testing {

using korvel::test::pumpUntil;

class HeadlessKorvel {
public:
    // An empty dataRoot: a temporary one, removed at the end.
    explicit HeadlessKorvel(const QString& dataRoot = {})
    {
        if (dataRoot.isEmpty()) {
            temporary_ = std::make_unique<QTemporaryDir>();
            root_ = temporary_->path();
        } else {
            root_ = dataRoot;
        }
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.setStandardOutputFile(QProcess::nullDevice());
    }
    ~HeadlessKorvel()
    {
        if (running())
            stop();
    }
    HeadlessKorvel(const HeadlessKorvel&) = delete;
    HeadlessKorvel& operator=(const HeadlessKorvel&) = delete;

    QString root() const { return root_; }
    QString path(const QString& relative) const { return root_ + QLatin1Char('/') + relative; }

    // settings/Korvel.ini as given (INI text, sections and keys as the gateway reads them).
    bool writeSettings(const QByteArray& iniText)
    {
        QDir().mkpath(path(QStringLiteral("settings")));
        QFile file(path(QStringLiteral("settings/Korvel.ini")));
        return file.open(QIODevice::WriteOnly) && file.write(iniText) == iniText.size();
    }
    // An environment entry for the next starts (e.g. ASAN_OPTIONS).
    void setEnvironment(const QString& name, const QString& value)
    {
        QProcessEnvironment env = process_.processEnvironment();
        if (env.isEmpty())
            env = QProcessEnvironment::systemEnvironment();
        env.insert(name, value);
        process_.setProcessEnvironment(env);
    }

    // Starts the program with the debug file on; also after a stop or a kill (same root).
    bool start(const QStringList& more = {})
    {
        process_.start(QStringLiteral(KORVEL_BINARY_DIR "/gateway/Korvel"),
                       QStringList{"--headless", "--data-root", root_, "--log-file"} + more);
        return process_.waitForStarted();
    }
    // SIGTERM and wait: true when the program ended cleanly with exit code 0.
    bool stop(int timeoutMs = 20000)
    {
        ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
        if (!process_.waitForFinished(timeoutMs)) {
            kill();
            return false;
        }
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    // SIGKILL: no chance to save anything.
    void kill()
    {
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        process_.waitForFinished();
    }
    bool restart(const QStringList& more = {})
    {
        if (running())
            kill();
        return start(more);
    }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    qint64 pid() const { return process_.processId(); }
    QProcess& process() { return process_; }

    // All daily debug files so far (every run on this root).
    QString debugText() const
    {
        QString text;
        for (const QFileInfo& f : QDir(path(QStringLiteral("debug"))).entryInfoList(QDir::Files, QDir::Name)) {
            QFile file(f.filePath());
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }
    // Waits until the debug files hold text `count` times.
    bool logged(const QString& text, qsizetype count = 1, int timeoutMs = 10000) const
    {
        return pumpUntil([&] { return debugText().count(text) >= count; }, timeoutMs);
    }

private:
    std::unique_ptr<QTemporaryDir> temporary_;
    QString root_;
    QProcess process_;
};

}  // namespace korvel::testing
