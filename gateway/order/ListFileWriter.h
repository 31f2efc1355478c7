#pragma once
// Writes the saved order lists on a thread of its own, strictly in the order the saves were
// asked for: whatever moment the process dies, the disk holds a prefix of them. A save that
// must be durable before the caller goes on (a plan before its send, an owed row before its
// device is cleared) waits for its ticket; the others only queue, and the main thread does not
// pay for serialising and flushing long lists.

#include "order/ListFileFormat.h"

#include <QHash>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace korvel {

class ListFileWriter {
public:
    struct Save {
        QString path;
        QString listName;
        QStringList columns;
        std::vector<ListRowText> rows;
    };
    // Failures of saves nobody waits for; called on the writer thread.
    using FailureSink = std::function<void(const QString& error)>;

    explicit ListFileWriter(FailureSink queuedFailure);
    ~ListFileWriter();  // writes what is queued, then ends
    ListFileWriter(const ListFileWriter&) = delete;
    ListFileWriter& operator=(const ListFileWriter&) = delete;

    quint64 queue(Save save);  // its ticket
    // Queues the save and returns once it and everything before it is written; false with
    // the reason when this one could not be written.
    bool write(Save save, QString* error);
    void waitForAll();
    // Calls then (on the writer thread) once every save queued so far is done, with true
    // when each of them from ticket since on was written.
    void afterWritten(quint64 since, std::function<void(bool)> then);

private:
    struct Job {
        Save save;
        quint64 ticket = 0;
        bool waited = false;
        std::function<void(bool)> then;  // a mark in the queue instead of a save
        quint64 since = 0;
    };
    quint64 push(Job job);
    void run();
    bool writeOne(const Save& save, QString* error);

    FailureSink queuedFailure_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Job> jobs_;
    quint64 nextTicket_ = 1;
    quint64 written_ = 0;      // every ticket up to this one is done
    quint64 lastFailed_ = 0;  // the last ticket that could not be written
    QHash<quint64, QString> waitedErrors_;
    bool stopping_ = false;
    QHash<QString, Save> onDisk_;  // per file, as last written (writer thread only)
    std::thread thread_;
};

}  // namespace korvel
