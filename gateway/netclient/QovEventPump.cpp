#include "netclient/QovEventPump.h"

#include <qovmsg.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

namespace korvel {

namespace {

QPointer<QSocketNotifier>& installedPump()
{
    static QPointer<QSocketNotifier> pump;
    return pump;
}

}  // namespace

void QovEventPump::ensure()
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application there is no loop to join; such a caller pumps by itself.
    if (app == nullptr || installedPump() || QThread::currentThread() != app->thread())
        return;
    const int fd = QovGetEventFd();
    if (fd < 0)
        return;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        // A handler inside may run a nested loop; the notifier stays off meanwhile so the
        // still readable descriptor does not re-enter the layer.
        notifier->setEnabled(false);
        QovProcessEvents(0);
        notifier->setEnabled(true);
    });
    installedPump() = notifier;
}

}  // namespace korvel
