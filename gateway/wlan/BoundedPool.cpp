/*
 * Limits a QThreadPool by an atomic count of tasks started and not yet finished. trySubmit raises
 * the count only while it is below maxThreads plus maxQueued, and each task lowers it again when
 * done.
 */
#include "wlan/BoundedPool.h"

namespace korvel {

namespace {
// Idle threads end soon: the link is quiet most of the day.
constexpr int IdleThreadExpiryMs = 5000;
}  // namespace

BoundedPool::BoundedPool(int maxThreads, int maxQueued)
    : capacity_(maxThreads + maxQueued)
{
    pool_.setMaxThreadCount(maxThreads);
    pool_.setExpiryTimeout(IdleThreadExpiryMs);
}

BoundedPool::~BoundedPool()
{
    waitForDone();
}

bool BoundedPool::trySubmit(std::function<void()> task)
{
    int current = pending_.load();
    // On failure compare_exchange_weak reloads current, so the limit is checked again against the
    // latest count before retrying.
    do {
        if (current >= capacity_)
            return false;
    } while (!pending_.compare_exchange_weak(current, current + 1));
    pool_.start([this, task = std::move(task)] {
        task();
        pending_.fetch_sub(1);
    });
    return true;
}

void BoundedPool::waitForDone()
{
    pool_.waitForDone();
}

}  // namespace korvel
