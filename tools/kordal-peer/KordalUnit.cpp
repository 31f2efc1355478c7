/*
 * Plays one unit on the network. A single UDP socket sends every outgoing datagram to the gateway,
 * and one TCP server per listen port accepts answer connections and splits their bytes into lines.
 * start must run first, because it fixes the port list that setSilent later tears down and
 * rebuilds. Each complete line goes through lineReceived, which checks it, logs it, stores it in
 * answers_ and emits answerReceived. sendRaw is the one exit for datagrams and remembers the last
 * one for repeat.
 */
#include "KordalUnit.h"

#include <QTcpSocket>

namespace korvel::kordalpeer {

namespace {
// A gateway line is short; anything this long without a line end is a violation, not a line.
constexpr qsizetype MaxLine = 512;
}  // namespace

KordalUnit::KordalUnit(UnitConfig config, QObject* parent)
    : QObject(parent)
    , config_(std::move(config))
{
}

bool KordalUnit::start(QString* error)
{
    // With sourcePort 0 the system picks a free port; it is read back below so the TCP listeners
    // use the same number.
    if (!udp_.bind(config_.from, config_.sourcePort)) {
        *error = QStringLiteral("UDP %1:%2: %3")
                     .arg(config_.from.toString())
                     .arg(config_.sourcePort)
                     .arg(udp_.errorString());
        return false;
    }
    // The UDP port always comes first, so answers are taken on the source port even with no extra
    // ports; the list is kept to reopen the listeners after silence.
    listenPorts_ = {udp_.localPort()};
    listenPorts_.insert(listenPorts_.end(), config_.extraListenPorts.begin(), config_.extraListenPorts.end());
    // Stops at the first port that cannot be opened; listeners already opened stay in servers_.
    for (quint16 port : listenPorts_)
        if (!listen(port, error))
            return false;
    return true;
}

bool KordalUnit::listen(quint16 port, QString* error)
{
    // servers_ owns each server, so clearing that vector closes the port, which is how silence
    // refuses connections.
    auto server = std::make_unique<QTcpServer>();
    if (!server->listen(config_.from, port)) {
        *error = QStringLiteral("TCP %1:%2: %3").arg(config_.from.toString()).arg(port).arg(server->errorString());
        return false;
    }
    QTcpServer* raw = server.get();
    // The raw pointer is captured because the unique_ptr moves into the vector; the connection
    // ends with the server it belongs to.
    connect(raw, &QTcpServer::newConnection, this, [this, raw] { accept(raw); });
    servers_.push_back(std::move(server));
    return true;
}

void KordalUnit::accept(QTcpServer* server)
{
    // Drains every pending connection, since several may be queued by the time one newConnection
    // signal is handled.
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        // Shared by both handlers of this socket, so a tail left by one readyRead waits for the
        // rest of its line or for the disconnect.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            qsizetype end;
            // Each complete line is passed on with its line end; e.g. a buffer "A\nB" yields "A\n"
            // and keeps "B".
            while ((end = buffer->indexOf('\n')) >= 0) {
                lineReceived(buffer->left(end + 1));
                buffer->remove(0, end + 1);
            }
            // Checked only after the complete lines are removed, so only the unterminated tail
            // counts against MaxLine; that tail is then dropped, not checked as a line.
            if (buffer->size() > MaxLine) {
                violations_ << QStringLiteral("line without end, %1 bytes").arg(buffer->size());
                emit logLine(QStringLiteral("VIOLATION: ") + violations_.back());
                buffer->clear();
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, [this, socket, buffer] {
            // A tail without a line end is still handed to the checker when the link closes, not
            // lost.
            if (!buffer->isEmpty())
                lineReceived(*buffer);  // checked (and faulted) without its line end
            // deleteLater rather than delete, because this runs inside the socket's own signal.
            socket->deleteLater();
        });
    }
}

void KordalUnit::lineReceived(const QByteArray& line)
{
    // Checked against the configured works number; the RX line is logged before the violations
    // found in it.
    const AnswerLine answer = CheckAnswer(line, config_.identity.works);
    emit logLine(QStringLiteral("RX ") + QString::fromLatin1(line).trimmed());
    for (const QString& v : answer.violations) {
        violations_ << v;
        emit logLine(QStringLiteral("VIOLATION: ") + v + QStringLiteral(" in \"") +
                     QString::fromLatin1(line).trimmed() + QLatin1Char('"'));
    }
    // Every line is kept, with or without violations; the script runner reads answers_ by index.
    answers_.push_back(answer);
    emit answerReceived(answer);
}

void KordalUnit::sendRaw(const QByteArray& datagram)
{
    // While silent nothing is sent and last_ is left as it was, so a repeat after waking sends the
    // message from before the silence.
    if (silent_)
        return;
    last_ = datagram;
    udp_.writeDatagram(datagram, config_.gateway, config_.gatewayPort);
    emit logLine(QStringLiteral("TX ") + QString::fromLatin1(datagram));
}

void KordalUnit::sendAnnouncement()
{
    sendRaw(Announcement(config_.identity, config_.blankSeparated));
}

void KordalUnit::send(const Dispensing& d)
{
    sendRaw(RequestOrData(config_.identity, d, config_.blankSeparated));
}

void KordalUnit::repeat()
{
    // Before the first message there is nothing to repeat, and the call does nothing.
    if (!last_.isEmpty())
        sendRaw(last_);
}

void KordalUnit::setSilent(bool silent)
{
    // A repeated call with the same state does nothing, so waking twice does not open duplicate
    // listeners.
    if (silent == silent_)
        return;
    silent_ = silent;
    if (silent) {
        // Destroying the servers closes their listening ports; sockets already accepted are not
        // held in servers_ and stay open.
        servers_.clear();
        emit logLine(QStringLiteral("silent"));
        return;
    }
    QString error;
    // Reopens every port that start opened; a port that fails is only logged, and the unit still
    // counts as awake.
    for (quint16 port : listenPorts_)
        if (!listen(port, &error))
            emit logLine(QStringLiteral("wake: ") + error);
    emit logLine(QStringLiteral("awake"));
}

}  // namespace korvel::kordalpeer
