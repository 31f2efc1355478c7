#include "database/RefusalRecorder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <chrono>

namespace korvel {

RefusalRecorder::RefusalRecorder(RefusalRecorderTarget target)
    : target_(std::move(target))
    , context_(target_.mainThreadContext)
{
    thread_ = std::thread([this] { run(); });
}

RefusalRecorder::~RefusalRecorder()
{
    Stop();
}

void RefusalRecorder::SetDatabasePath(const QString& path)
{
    {
        std::lock_guard lock(mutex_);
        path_ = path;
        pathChanged_ = true;
    }
    wake_.notify_one();
}

void RefusalRecorder::Record(RefusalRow row)
{
    bool dropped = false;
    {
        std::lock_guard lock(mutex_);
        if (int(queue_.size()) >= kMaxWaiting) {
            queue_.pop_front();
            dropped = true;
        }
        queue_.push_back(std::move(row));
    }
    if (dropped && target_.writeLog)
        target_.writeLog(QStringLiteral("T_REFUSAL:zu viele wartende Ablehnungen, die älteste verworfen"));
    wake_.notify_one();
}

int RefusalRecorder::Pending() const
{
    std::lock_guard lock(mutex_);
    return int(queue_.size()) + busy_;
}

bool RefusalRecorder::WaitForAll(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (Pending() > 0 && !deadline.hasExpired()) {
        wake_.notify_one();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    QCoreApplication::processEvents();
    return Pending() == 0;
}

void RefusalRecorder::Stop()
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && !thread_.joinable())
            return;
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void RefusalRecorder::run()
{
    SqliteDatabase db;
    QString openedPath;
    bool failing = false;  // the last try failed: wait before the next
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            const auto ready = [this] { return stopping_ || (!queue_.empty() && !path_.isEmpty()); };
            if (failing)
                wake_.wait_for(lock, std::chrono::milliseconds(kRetryMs), [this] { return stopping_ || pathChanged_; });
            else
                wake_.wait(lock, ready);
            if (queue_.empty() || path_.isEmpty()) {
                if (stopping_)
                    return;
                failing = false;
                continue;
            }
        }
        const bool wrote = writeWaiting(db, openedPath);
        failing = !wrote;
        if (failing) {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;  // what is left stays unwritten: the debug log has it
        }
    }
}

// Writes the queued rows one by one; false when the database refused (the rest waits).
bool RefusalRecorder::writeWaiting(SqliteDatabase& db, QString& openedPath)
{
    QString path;
    {
        std::lock_guard lock(mutex_);
        path = path_;
        pathChanged_ = false;
    }
    QString error;
    if (!db.isOpen() || openedPath != path) {
        db.close();
        if (!db.open(path, SqliteDatabase::OpenMode::ReadWrite, &error) || !ensureRefusalTable(db, &error)) {
            db.close();
            const QString line = QStringLiteral("T_REFUSAL:ERROR ") + error;
            onMainThread([log = target_.writeLog, line] {
                if (log)
                    log(line);
            });
            return false;
        }
        openedPath = path;
    }
    int written = 0;
    for (;;) {
        RefusalRow row;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty())
                break;
            row = queue_.front();
            queue_.pop_front();
            busy_ = 1;
        }
        const bool ok = insertRefusalRow(db, row, &error);
        std::lock_guard lock(mutex_);
        busy_ = 0;
        if (!ok) {
            queue_.push_front(std::move(row));
            const QString line = QStringLiteral("T_REFUSAL:ERROR ") + error;
            onMainThread([log = target_.writeLog, line] {
                if (log)
                    log(line);
            });
            db.close();  // opened anew at the next try
            return false;
        }
        ++written;
    }
    if (written > 0)
        onMainThread([stored = target_.stored] {
            if (stored)
                stored();
        });
    return true;
}

void RefusalRecorder::onMainThread(std::function<void()> step)
{
    QObject* context = context_.data();
    if (!context)
        return;
    QMetaObject::invokeMethod(context, std::move(step), Qt::QueuedConnection);
}

}  // namespace korvel
