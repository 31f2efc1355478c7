/*
 * A single background thread drains a queue of jobs in ticket order. Each job is either a list
 * save or a mark whose callback learns whether the saves since a given ticket succeeded. push
 * numbers the jobs under the mutex, and run advances written_ after each job and signals done_, on
 * which write and waitForAll wait. Failures of waited saves are kept per ticket for write to
 * collect, while the others go to the failure sink. The destructor sets stopping_ and joins once
 * the queue has run empty.
 */
#include "order/ListFileWriter.h"

#include "platform/AtomicFileWriter.h"

#include <QFileInfo>

namespace korvel {

ListFileWriter::ListFileWriter(FailureSink queuedFailure)
    : queuedFailure_(std::move(queuedFailure))
    , thread_([this] { run(); })
{
}

ListFileWriter::~ListFileWriter()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

quint64 ListFileWriter::push(Job job)
{
    std::lock_guard lock(mutex_);
    // Tickets start at 1 and rise by one; 0 stays free to mean "none", as since == 0 does.
    job.ticket = nextTicket_++;
    jobs_.push_back(std::move(job));
    wake_.notify_all();
    return jobs_.back().ticket;
}

quint64 ListFileWriter::queue(Save save)
{
    return push({std::move(save), 0, false, {}, 0});
}

void ListFileWriter::afterWritten(quint64 since, std::function<void(bool)> then)
{
    push({{}, 0, false, std::move(then), since});
}

bool ListFileWriter::write(Save save, QString* error)
{
    const quint64 ticket = push({std::move(save), 0, true, {}, 0});
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return written_ >= ticket; });
    const auto failed = waitedErrors_.constFind(ticket);
    if (failed == waitedErrors_.constEnd())
        return true;
    if (error)
        *error = *failed;
    waitedErrors_.erase(failed);
    return false;
}

void ListFileWriter::waitForAll()
{
    std::unique_lock lock(mutex_);
    // With nothing queued yet, last is 0 and written_ starts at 0, so the wait returns at once.
    const quint64 last = nextTicket_ - 1;
    done_.wait(lock, [&] { return written_ >= last; });
}

void ListFileWriter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty())
            return;  // stopping, and everything is written
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // The lock is released during the write or callback, so callers can keep queueing while it
        // runs.
        lock.unlock();
        QString error;
        bool ok = true;
        if (job.then)
            job.then(lastFailed_ < job.since || job.since == 0);
        else
            ok = writeOne(job.save, &error);
        if (!ok && !job.waited && queuedFailure_)
            queuedFailure_(error);
        lock.lock();
        if (!ok) {
            lastFailed_ = job.ticket;
            if (job.waited)
                waitedErrors_.insert(job.ticket, error);
        }
        written_ = job.ticket;
        done_.notify_all();
    }
}

bool ListFileWriter::writeOne(const Save& save, QString* error)
{
    // What is on disk already needs no second flush, nor serialising (saves run after every
    // change, and mostly one list of several has changed).
    const auto last = onDisk_.constFind(save.path);
    // Skipped only when the same content was last written to this path and the file still exists;
    // a failed write removes the entry, so the next save of that path is written again.
    if (last != onDisk_.constEnd() && last->listName == save.listName && last->columns == save.columns &&
        last->rows == save.rows && QFileInfo::exists(save.path))
        return true;
    const QByteArray content = SerializeListRows(save.listName, save.columns, save.rows);
    if (AtomicFileWriter::write(save.path, content, error)) {
        onDisk_.insert(save.path, save);
        return true;
    }
    onDisk_.remove(save.path);
    return false;
}

}  // namespace korvel
