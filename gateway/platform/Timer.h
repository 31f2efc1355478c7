#pragma once
// A form timer with the classic Enabled/Interval behaviour on top of QTimer:
// - setEnabled(true) on a running timer leaves it running; off then on restarts it;
// - setInterval() on a running timer restarts it with the new interval;
// - onTimer fires on the owning thread's event loop until the timer is switched off.
// Poll and answer timers ask for precise timing (a coarse timer may slip 5 %).

#include <QObject>
#include <QTimer>

namespace korvel {

class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(int intervalMs = 1000, QObject* parent = nullptr, bool precise = false);

    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int Interval() const { return interval_; }
    void setInterval(int intervalMs);

    // Fires the tick now, as the event loop would (tests and handlers that share an action).
    void fire() { emit onTimer(); }

signals:
    void onTimer();

private:
    QTimer timer_;
    int interval_;
    bool enabled_ = false;  // stays set with interval 0, which only silences the timer
};

}  // namespace korvel
