/*
 * Lets the Linux serial driver switch the RS-485 transmitter; other builds always fail, and reason
 * must be non-null whenever false is returned.
 */
#include "serial/Rs485Direction.h"

#if defined(__linux__)
#include <cerrno>
#include <cstring>
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace korvel {

bool EnableRs485Direction(int handle, QString* reason)
{
#if defined(__linux__) && defined(TIOCSRS485)
    struct serial_rs485 rs485 {};
    // Reading first means the write keeps the driver's other settings.
    if (ioctl(handle, TIOCGRS485, &rs485) < 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // The transmitter is on while sending, and RTS is dropped afterwards.
    rs485.flags |= SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
    rs485.flags &= ~static_cast<decltype(rs485.flags)>(SER_RS485_RTS_AFTER_SEND);
    if (ioctl(handle, TIOCSRS485, &rs485) < 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
#else
    (void)handle;
    *reason = QStringLiteral("not supported here");
    return false;
#endif
}

}  // namespace korvel
