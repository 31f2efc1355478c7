#pragma once
// A 10 ms tick that stands for the window's repaints: its longest gap is the event loop's
// longest pause while the measured work runs.

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

class LoopPauseMeter {
public:
    LoopPauseMeter()
    {
        tick_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            longestMs_ = std::max(longestMs_, sinceTick_.nsecsElapsed() / 1e6);
            sinceTick_.restart();
        });
    }
    void start()
    {
        sinceTick_.start();
        tick_.start(10);
    }
    void stop() { tick_.stop(); }
    double longestMs() const { return longestMs_; }

private:
    QTimer tick_;
    QElapsedTimer sinceTick_;
    double longestMs_ = 0;
};
