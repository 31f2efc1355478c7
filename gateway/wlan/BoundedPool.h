#pragma once
// A small worker pool with a bounded queue. A flood of datagrams must not start a thread
// per datagram nor queue without limit: trySubmit refuses work once the threads are busy
// and the queue is full, and the caller drops it (with a counted log line). Never blocks
// the submitting (main) thread.

#include <QThreadPool>

#include <atomic>
#include <functional>

namespace korvel {

class BoundedPool {
public:
    BoundedPool(int maxThreads, int maxQueued);
    ~BoundedPool();

    // False when maxThreads tasks run and maxQueued wait.
    bool trySubmit(std::function<void()> task);
    // Tasks running or waiting.
    int pending() const { return pending_.load(); }
    int maxThreads() const { return pool_.maxThreadCount(); }
    // Lets running and queued tasks finish (closing).
    void waitForDone();

private:
    QThreadPool pool_;
    const int capacity_;
    std::atomic<int> pending_{0};
};

}  // namespace korvel
