/*
 * Wraps a QTimer whose timeout re-emits onTimer; setEnabled acts only when the state changes,
 * setInterval restarts a running timer, and an interval of 0 or less keeps the QTimer stopped
 * while enabled_ stays set.
 */
#include "platform/Timer.h"

namespace korvel {

Timer::Timer(int intervalMs, QObject* parent, bool precise)
    : QObject(parent)
    , interval_(intervalMs)
{
    timer_.setTimerType(precise ? Qt::PreciseTimer : Qt::CoarseTimer);
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, &Timer::onTimer);
}

void Timer::setEnabled(bool enabled)
{
    // Calling setEnabled(true) again returns here, so a running timer is not restarted.
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (enabled && interval_ > 0)
        timer_.start(interval_);
    else
        timer_.stop();
}

void Timer::setInterval(int intervalMs)
{
    interval_ = intervalMs;
    timer_.setInterval(intervalMs);
    if (enabled_) {
        timer_.stop();
        if (intervalMs > 0)
            timer_.start(intervalMs);
    }
}

}  // namespace korvel
