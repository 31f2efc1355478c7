#pragma once
// Tells the service manager how the headless gateway is doing: ready once the main form is
// shown, alive while the main loop turns, stopping when it closes. Without NOTIFY_SOCKET in
// the environment (started by hand, by a test) every call does nothing.

#include <QObject>
#include <QTimer>

namespace korvel {

class ServiceNotify : public QObject {
    Q_OBJECT
public:
    explicit ServiceNotify(QObject* parent = nullptr);

    // READY=1, and from then on WATCHDOG=1 at half the interval the manager asked for: the
    // ping comes from a main-thread timer, so a blocked main loop misses it and gets restarted.
    void Ready();
    void Stopping();

private:
    void Send(const char* state);

    QTimer watchdog_;
};

}  // namespace korvel
