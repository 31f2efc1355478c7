/*
 * Opens one end of the line as a non-blocking descriptor: either the master of a new
 * pseudo-terminal or a serial device set to raw 8N1. Two socket notifiers drive that descriptor
 * from Qt's event loop. Reads drain it and emit each chunk as received. Writes go into a pending
 * buffer that is flushed as far as the device allows, with the write notifier on only while bytes
 * remain. Hard errors and end of file are reported through failed.
 */
#include "LinePort.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace korvel::dvxpeer {

namespace {

QString SystemError(const QString& what)
{
    return what + ": " + QString::fromLocal8Bit(std::strerror(errno));
}

bool SpeedOf(int baud, speed_t& speed)
{
    // Only these rates map to termios speeds; any other rate is rejected, not rounded.
    switch (baud) {
    case 1200:
        speed = B1200;
        return true;
    case 2400:
        speed = B2400;
        return true;
    case 4800:
        speed = B4800;
        return true;
    case 9600:
        speed = B9600;
        return true;
    case 19200:
        speed = B19200;
        return true;
    case 38400:
        speed = B38400;
        return true;
    case 57600:
        speed = B57600;
        return true;
    case 115200:
        speed = B115200;
        return true;
    default:
        return false;
    }
}

// Raw 8N1 without flow control: bytes pass unchanged, no echo, no line editing.
bool MakeRaw(int fd, int baud, QString* error)
{
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        *error = SystemError("tcgetattr");
        return false;
    }
    cfmakeraw(&tio);
    // CLOCAL ignores modem control lines and CREAD enables the receiver. Clearing CSTOPB, PARENB
    // and CRTSCTS gives one stop bit, no parity and no hardware flow control.
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    speed_t speed = B9600;
    if (baud > 0 && !SpeedOf(baud, speed)) {
        *error = QStringLiteral("unsupported baud rate %1").arg(baud);
        return false;
    }
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        *error = SystemError("tcsetattr");
        return false;
    }
    return true;
}

}  // namespace

LinePort::LinePort(QObject* parent)
    : QObject(parent)
{
}

LinePort::~LinePort()
{
    close();
}

bool LinePort::openPseudoTerminal(QString* error)
{
    close();
    QString why;
    fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Each step needs the one before: the slave side can be named and opened only after grantpt
    // and unlockpt succeed.
    if (fd_ < 0 || grantpt(fd_) != 0 || unlockpt(fd_) != 0) {
        why = SystemError("pseudo-terminal");
    } else {
        devicePath_ = QString::fromLocal8Bit(ptsname(fd_));
        keepOpenFd_ = ::open(ptsname(fd_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (keepOpenFd_ < 0)
            why = SystemError("open " + devicePath_);
        else
            MakeRaw(keepOpenFd_, 0, &why);  // the gateway sets its own mode when it opens the device
    }
    // Any failure releases whatever was opened through close(), so a failed open leaves the port
    // closed.
    if (!why.isEmpty()) {
        close();
        if (error)
            *error = why;
        return false;
    }
    watch();
    return true;
}

bool LinePort::openDevice(const QString& path, int baud, QString* error)
{
    close();
    QString why;
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        why = SystemError("open " + path);
    else if (!MakeRaw(fd_, baud, &why))
        why = path + ": " + why;
    if (!why.isEmpty()) {
        close();
        if (error)
            *error = why;
        return false;
    }
    devicePath_ = path;
    // Discards bytes queued on the device before it was opened, so stale input does not reach the
    // reader.
    tcflush(fd_, TCIOFLUSH);
    watch();
    return true;
}

void LinePort::close()
{
    // The notifiers go before the descriptors they watch are closed; close() can be called again,
    // since every handle is reset.
    delete readNotifier_;
    delete writeNotifier_;
    readNotifier_ = writeNotifier_ = nullptr;
    if (fd_ >= 0)
        ::close(fd_);
    if (keepOpenFd_ >= 0)
        ::close(keepOpenFd_);
    fd_ = keepOpenFd_ = -1;
    // Queued bytes are dropped so they are not sent on a port opened later.
    pending_.clear();
}

void LinePort::watch()
{
    readNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(readNotifier_, &QSocketNotifier::activated, this, &LinePort::onReadable);
    writeNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
    // A writable descriptor is almost always ready, so this notifier stays off until bytes are
    // left over.
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_, &QSocketNotifier::activated, this, &LinePort::onWritable);
}

void LinePort::write(const QByteArray& bytes)
{
    if (fd_ < 0)
        return;
    pending_ += bytes;
    // Tries at once; only what the device refuses waits for the write notifier.
    onWritable();
}

void LinePort::onWritable()
{
    while (!pending_.isEmpty()) {
        const ssize_t n = ::write(fd_, pending_.constData(), static_cast<size_t>(pending_.size()));
        if (n > 0) {
            pending_.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN ends the loop with the rest still queued; other errors drop the whole queue.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            pending_.clear();
            emit failed(SystemError("write " + devicePath_));
        }
        break;
    }
    if (writeNotifier_)
        writeNotifier_->setEnabled(!pending_.isEmpty());
}

void LinePort::onReadable()
{
    char buffer[1024];
    // Reads until the descriptor is empty and emits each chunk of up to 1024 bytes as it comes, so
    // one notification may yield several received signals.
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            emit received(QByteArray(buffer, static_cast<int>(n)));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes means end of file; errno is looked at only when the read failed.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            // The far end is gone for good (a device unplugged): stop watching.
            emit failed(n == 0 ? QStringLiteral("%1 closed").arg(devicePath_) : SystemError("read " + devicePath_));
            readNotifier_->setEnabled(false);
        }
        return;
    }
}

}  // namespace korvel::dvxpeer
