#pragma once
// One end of the controller line as a raw byte stream: a new pseudo-terminal (the
// gateway opens its other end) or an existing serial device. Reads and writes never
// block the event loop.

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace korvel::dvxpeer {

class LinePort : public QObject {
    Q_OBJECT
public:
    explicit LinePort(QObject* parent = nullptr);
    ~LinePort() override;

    // Opens a pseudo-terminal pair; devicePath() is then the end for the gateway.
    bool openPseudoTerminal(QString* error);
    // Opens a serial device raw, 8N1, no flow control, at baud (9600 when 0).
    bool openDevice(const QString& path, int baud, QString* error);
    void close();

    bool isOpen() const { return fd_ >= 0; }
    const QString& devicePath() const { return devicePath_; }
    // Queues bytes; they go out as fast as the device takes them.
    void write(const QByteArray& bytes);

signals:
    void received(const QByteArray& bytes);
    void failed(const QString& error);

private:
    void watch();
    void onReadable();
    void onWritable();

    int fd_ = -1;
    int keepOpenFd_ = -1;  // our own handle on the far end, so the gateway may close and reopen it
    QString devicePath_;
    QByteArray pending_;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
};

}  // namespace korvel::dvxpeer
