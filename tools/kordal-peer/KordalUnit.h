#pragma once
// One WLAN unit on the network: sends its messages as UDP datagrams from its own address
// and takes the gateway's TCP answer lines on its source port (and on any further ports,
// e.g. the gateway's UDP port, where released answers go). Every line is checked; a
// violation is logged and kept.

#include "KordalCodec.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QUdpSocket>

#include <memory>
#include <vector>

namespace korvel::kordalpeer {

struct UnitConfig {
    UnitIdentity identity;
    QHostAddress from{QStringLiteral("127.0.0.2")};
    quint16 sourcePort = 0;  // 0: any free port
    QHostAddress gateway{QHostAddress::LocalHost};
    quint16 gatewayPort = 64936;
    std::vector<quint16> extraListenPorts;
    bool blankSeparated = false;
};

class KordalUnit : public QObject {
    Q_OBJECT
public:
    explicit KordalUnit(UnitConfig config, QObject* parent = nullptr);

    // Binds the UDP socket and the answer listeners; false with the reason.
    bool start(QString* error);
    quint16 sourcePort() const { return udp_.localPort(); }
    const UnitConfig& config() const { return config_; }

    void sendAnnouncement();
    void send(const Dispensing& d);
    // The last message once more, as a unit that got no answer does.
    void repeat();
    void sendRaw(const QByteArray& datagram);
    // A silent unit neither sends nor accepts answers (connections are refused).
    void setSilent(bool silent);

    const std::vector<AnswerLine>& answers() const { return answers_; }
    QStringList violations() const { return violations_; }

signals:
    void answerReceived(const korvel::kordalpeer::AnswerLine& answer);
    void logLine(const QString& text);

private:
    bool listen(quint16 port, QString* error);
    void accept(QTcpServer* server);
    void lineReceived(const QByteArray& line);

    UnitConfig config_;
    QUdpSocket udp_;
    std::vector<std::unique_ptr<QTcpServer>> servers_;
    std::vector<quint16> listenPorts_;
    QByteArray last_;
    bool silent_ = false;
    std::vector<AnswerLine> answers_;
    QStringList violations_;
};

}  // namespace korvel::kordalpeer
