/*
 * Classifies the machine's network by looking only at interfaces that are up, running and not
 * loopback.
 */
#include "shell/NetworkState.h"

#include <QNetworkInterface>

namespace korvel {

NetworkState QueryNetworkState()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    if (interfaces.isEmpty())
        return NetworkState::QueryFailed;  // not even loopback: the query itself failed
    bool wan = false;
    for (const QNetworkInterface& i : interfaces) {
        const auto flags = i.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        switch (i.type()) {
        case QNetworkInterface::Ppp:
        case QNetworkInterface::Slip:
        case QNetworkInterface::Phonet:
            wan = true;
            break;
        default:
            // Any other interface type counts as local, so the first one found decides at once,
            // even if a dial-up link comes later.
            return NetworkState::Lan;
        }
    }
    // Dial-up or mobile links alone give WanOnly, and no usable interface at all gives NotAlive.
    return wan ? NetworkState::WanOnly : NetworkState::NotAlive;
}

}  // namespace korvel
