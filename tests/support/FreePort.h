#pragma once
// A port for a test's gateway link that is free for UDP and TCP at once.
// Chosen below the kernel's ephemeral range, so no outgoing connection of this or a
// parallel test can take it between the probe and the test's own bind.
#include <QRandomGenerator>
#include <QTcpServer>
#include <QUdpSocket>

namespace korvel::testing {

inline quint16 portFreeForUdpAndTcp()
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto port = static_cast<quint16>(QRandomGenerator::global()->bounded(20000, 32000));
        QUdpSocket udp;
        QTcpServer tcp;
        if (udp.bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress) &&
            tcp.listen(QHostAddress::AnyIPv4, port))
            return port;
    }
    return 0;
}

}  // namespace korvel::testing
