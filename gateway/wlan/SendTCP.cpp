/*
 * Sends one line to a unit over a new TCP connection and reports in SendTcpOutcome how far it got.
 * It blocks the calling thread for up to two connect timeouts plus two linger periods.
 */
#include "wlan/SendTCP.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>

namespace korvel {

SendTcpOutcome SendTCPLine(const QString& host, const QString& port, const QString& line, int connectTimeoutMs)
{
    SendTcpOutcome outcome;
    bool portOk = false;
    // The port is trimmed first, so " 5000" works. "0", "70000" and "abc" are refused, as is a
    // host name, which gives a null QHostAddress.
    const uint portNumber = port.trimmed().toUInt(&portOk);
    const QHostAddress address(host);
    // Only numeric addresses: a unit's address never needs a name lookup.
    if (!portOk || portNumber == 0 || portNumber > 65535 || address.isNull()) {
        outcome.error = QStringLiteral("keine Adresse: ") + host + QLatin1Char(':') + port;
        return outcome;
    }
    QTcpSocket socket;
    socket.connectToHost(address, static_cast<quint16>(portNumber));
    if (!socket.waitForConnected(connectTimeoutMs)) {
        outcome.error = socket.errorString();
        return outcome;
    }
    outcome.connected = true;
    socket.write(line.toLatin1() + "\r\n");
    // The write uses the same timeout as the connect. A write that fails or times out still leads
    // to the linger and the close below.
    outcome.written = socket.waitForBytesWritten(connectTimeoutMs);
    if (!outcome.written)
        outcome.error = socket.errorString();
    QThread::msleep(SendTcpLingerMs);
    socket.disconnectFromHost();
    // Waits for the close only when disconnectFromHost did not finish it at once.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(SendTcpLingerMs);
    return outcome;
}

}  // namespace korvel
