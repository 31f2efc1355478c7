#pragma once
// The refusal audit's storage worker: refused releases are queued on the main thread and
// written into T_REFUSAL one after the other on a thread of its own, through a connection of
// its own to "rvl.db", so the release check never waits for the disk.
//
// Refusals queue up until the database path is known (the database opens after the first
// requests may come); when the file cannot be opened or written the rows wait in memory and
// are tried again every few seconds, at most kMaxWaiting of them (the oldest go first, with
// a log line). A refusal is no dispensing: losing one to a crash costs a line in the audit,
// not money, and the debug log has it too.

#include "database/RefusalLog.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace korvel {

struct RefusalRecorderTarget {
    QObject* mainThreadContext = nullptr;  // an object living on the main thread
    std::function<void(const QString&)> writeLog;
    std::function<void()> stored;  // after rows went in (the tab refreshes)
};

class RefusalRecorder {
public:
    explicit RefusalRecorder(RefusalRecorderTarget target);
    ~RefusalRecorder();
    RefusalRecorder(const RefusalRecorder&) = delete;
    RefusalRecorder& operator=(const RefusalRecorder&) = delete;

    // The database file; the worker opens it at its next row.
    void SetDatabasePath(const QString& path);
    // Queues one refusal (never waits for the disk).
    void Record(RefusalRow row);
    // Rows not yet in the database.
    int Pending() const;
    // Processes main-thread events until nothing is pending or the time is up.
    bool WaitForAll(int timeoutMs);
    // Writes what it can, then ends the thread.
    void Stop();

    static constexpr int kMaxWaiting = 1000;
    static constexpr int kRetryMs = 5000;

private:
    void run();
    bool writeWaiting(SqliteDatabase& db, QString& openedPath);
    void onMainThread(std::function<void()> step);

    RefusalRecorderTarget target_;
    QPointer<QObject> context_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<RefusalRow> queue_;
    QString path_;
    bool pathChanged_ = false;  // a new path ends the pause after a failure
    int busy_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace korvel
