#pragma once
// TSendTCP: one answer line to a unit, as an answer worker runs it: connect, write the line
// with CR LF, wait briefly so the unit reads it before the close, close. Nothing is read
// and nothing is retried. Blocking; runs on an answer worker, never on the main thread.

#include <QByteArray>
#include <QString>

namespace korvel {

// A unit that is off must not hold an answer worker long.
inline constexpr int SendTcpConnectTimeoutMs = 2000;
inline constexpr int SendTcpLingerMs = 75;

struct SendTcpOutcome {
    bool connected = false;
    bool written = false;
    QString error;  // socket error text when not written
};

SendTcpOutcome SendTCPLine(const QString& host, const QString& port, const QString& line,
                           int connectTimeoutMs = SendTcpConnectTimeoutMs);

}  // namespace korvel
