/*
 * Writes time-stamped debug lines to the console and to one file per day in the debug folder, and
 * deletes day files past the kept days. DebugLog lives on the main thread. A line from another
 * thread is queued there while that thread waits; once the application is about to quit, the
 * waiting thread writes the line itself. SimulatedTraffic scopes prefix their lines with "SIM:".
 */
#include "shell/Unit_Console.h"

#include "platform/Clock.h"
#include "shell/DebugFileRetention.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdio>

namespace korvel {

// One worker line on its way to the main thread. Whoever claims it first writes it: the
// main thread's queued call, or the worker itself once the loop has ended.
struct DebugLog::HandOff {
    // Set by whichever side claims the line; only that side writes it.
    bool taken = false;
    // Set by the main thread after writing, which releases the waiting worker.
    bool done = false;
};

DebugLog& DebugLog::instance()
{
    static DebugLog* log = [] {
        auto* created = new DebugLog;
        // Belongs to the main thread whichever thread asks first.
        if (QCoreApplication::instance())
            created->moveToThread(QCoreApplication::instance()->thread());
        return created;
    }();
    // Called on every access, so a log first used before the application existed still hooks
    // aboutToQuit later.
    log->attachToApplication();
    return *log;
}

void DebugLog::attachToApplication()
{
    QCoreApplication* app = QCoreApplication::instance();
    // exchange makes the connect happen at most once, even with callers on several threads.
    if (!app || attached_.exchange(true))
        return;
    // A direct connection turns hand-off off at once, so waiting workers wake before the loop
    // ends.
    connect(
        app, &QCoreApplication::aboutToQuit, this, [this] { setHandOffToMainThread(false); }, Qt::DirectConnection);
}

void DebugLog::setFolder(const QString& folder)
{
    std::lock_guard guard(writeLock_);
    folder_ = folder;
    expiredRemovedOn_ = {};
}

QString DebugLog::fileFor(const QDateTime& when) const
{
    std::lock_guard guard(writeLock_);
    return folder_ + when.toString(QStringLiteral("yyyy.MM.dd_")) + QStringLiteral("debug.txt");
}

void DebugLog::setConsoleSink(std::function<void(const QByteArray&)> sink)
{
    std::lock_guard guard(writeLock_);
    consoleSink_ = std::move(sink);
}

void DebugLog::setHandOffToMainThread(bool on)
{
    {
        std::lock_guard guard(handOffLock_);
        handOff_ = on;
    }
    handOffChanged_.notify_all();
}

void DebugLog::write(const QString& original, bool lineEnd)
{
    if (!console_ && !saveFile_)
        return;
    const QString text = SimulatedTraffic::active() ? QStringLiteral("SIM:") + original : original;
    QCoreApplication* app = QCoreApplication::instance();
    // Lines from the main thread, and any lines written once that thread has stopped, are written
    // by the caller.
    if (app && QThread::currentThread() != thread() && thread()->isRunning()) {
        handToMainThread(text, lineEnd);
        return;
    }
    writeHere(text, lineEnd);
}

void DebugLog::handToMainThread(const QString& text, bool lineEnd)
{
    auto job = std::make_shared<HandOff>();
    {
        std::lock_guard guard(handOffLock_);
        // With hand-off off, the line is marked taken at once and written by this thread below.
        if (!handOff_)
            job->taken = true;
    }
    if (!job->taken) {
        QMetaObject::invokeMethod(
            this,
            [this, job, text, lineEnd] {
                if (!claim(*job))
                    return;
                writeHere(text, lineEnd);
                {
                    std::lock_guard guard(handOffLock_);
                    job->done = true;
                }
                handOffChanged_.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock wait(handOffLock_);
        // Wakes when the main thread has written the line or when aboutToQuit has turned hand-off
        // off.
        handOffChanged_.wait(wait, [&] { return job->done || !handOff_; });
        if (job->done)
            return;
        wait.unlock();
        // Whichever side claims first writes the line and the other skips it, so each line is
        // written once.
        if (!claim(*job))
            return;  // the main thread took it after all and has written it
    }
    writeHere(text, lineEnd);
}

bool DebugLog::claim(HandOff& job)
{
    std::lock_guard guard(handOffLock_);
    if (job.taken)
        return false;
    job.taken = true;
    return true;
}

void DebugLog::writeHere(const QString& text, bool lineEnd)
{
    std::lock_guard guard(writeLock_);
    // A lone "\r" only ends the console line: it gets no time stamp and nothing goes to the file.
    if (console_ && text == QLatin1String("\r")) {
        writeConsole("\n");
        return;
    }
    const QDateTime now = Clock::now();
    QByteArray line = (now.toString(QStringLiteral("hh:mm:ss.zzz")) + QLatin1Char(':') + text).toUtf8();
    if (lineEnd)
        line += '\n';
    if (saveFile_ && !folder_.isEmpty()) {
        // Opened, appended and closed per line: a crash loses nothing already logged.
        QDir().mkpath(folder_);
        // Runs at most once per day, on the first line of that day; setFolder resets this so a new
        // folder is swept too.
        removeExpiredFiles(now.date());
        QFile file(folder_ + now.toString(QStringLiteral("yyyy.MM.dd_")) + QStringLiteral("debug.txt"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                    QFileDevice::ReadUser | QFileDevice::WriteUser))
            file.write(line);
    }
    if (console_)
        writeConsole(line);
}

void DebugLog::removeExpiredFiles(const QDate& today)
{
    if (expiredRemovedOn_ == today)
        return;
    expiredRemovedOn_ = today;
    QDir folder(folder_);
    for (const QString& name : ExpiredDebugFiles(folder.entryList(QDir::Files), today, keepDays_))
        folder.remove(name);
}

void DebugLog::writeConsole(const QByteArray& bytes)
{
    if (consoleSink_) {
        consoleSink_(bytes);
        return;
    }
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void WriteLog(const QString& text)
{
    DebugLog::instance().write(text, true);
}

void WriteLogA(const QByteArray& text)
{
    DebugLog::instance().write(QString::fromLocal8Bit(text), true);
}

void WriteLogIf(bool enabled, const QString& text)
{
    if (enabled)
        DebugLog::instance().write(text, true);
}

void WriteLogNoLineEnd(const QString& text)
{
    DebugLog::instance().write(text, false);
}

namespace {
// Kept per thread, so a SimulatedTraffic scope marks only its own thread's lines; nested scopes
// add up.
thread_local int simulatedDepth = 0;
}

SimulatedTraffic::SimulatedTraffic(bool on)
    : on_(on)
{
    // on_ records whether this scope counted, so the destructor undoes only its own increment.
    if (on_)
        ++simulatedDepth;
}

SimulatedTraffic::~SimulatedTraffic()
{
    if (on_)
        --simulatedDepth;
}

bool SimulatedTraffic::active()
{
    return simulatedDepth > 0;
}

}  // namespace korvel
