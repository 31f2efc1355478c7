#pragma once
// The serial ports of this machine, for the port list the user picks the RS-485 adapter from.
//
// On Linux a port's name is its device path. A device with a stable link in
// /dev/serial/by-id is listed by that link (it survives re-plugging and renumbering)
// and not a second time under its /dev/tty... name.

#include <QString>
#include <QStringList>

namespace korvel {

inline constexpr const char* kSerialByIdFolder = "/dev/serial/by-id";

// True when path (or the file a link points to) is a character device.
bool IsCharacterDevice(const QString& path);

// Appends the ports found that are not yet in list; removes nothing.
void GetComPortList(QStringList& list);

// The same, with the by-id folder and the system's device paths given (for tests).
void GetComPortList(QStringList& list, const QString& byIdFolder, const QStringList& systemPorts);

}  // namespace korvel
