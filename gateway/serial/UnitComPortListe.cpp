/*
 * Builds the port list in two passes. First come the links in the by-id folder, listed by their
 * link path; then come the system ports whose resolved device no link already covers. AppendOnce
 * keeps names already in the list from being added twice.
 */
#include "serial/UnitComPortListe.h"

#include <QFile>

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSet>

namespace korvel {

namespace {

void AppendOnce(QStringList& list, const QString& name)
{
    if (!list.contains(name))
        list.append(name);
}

QStringList SystemPorts()
{
    QStringList ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports << info.systemLocation();
    return ports;
}

}  // namespace

void GetComPortList(QStringList& list)
{
    GetComPortList(list, QString::fromLatin1(kSerialByIdFolder), SystemPorts());
}

void GetComPortList(QStringList& list, const QString& byIdFolder, const QStringList& systemPorts)
{
    QSet<QString> coveredDevices;
    const QDir byId(byIdFolder);
    for (const QFileInfo& link : byId.entryInfoList(QDir::Files | QDir::System, QDir::Name)) {
        // This resolves the link to its device file and is empty when the target no longer exists.
        const QString device = link.canonicalFilePath();
        if (device.isEmpty())
            continue;  // a dangling link: the adapter is gone
        coveredDevices.insert(device);
        AppendOnce(list, link.absoluteFilePath());
    }
    for (const QString& port : systemPorts) {
        const QString canonical = QFileInfo(port).canonicalFilePath();
        // A port that cannot be resolved is compared by its own path. For example, /dev/ttyUSB0 is
        // skipped when a by-id link resolves to it.
        if (!coveredDevices.contains(canonical.isEmpty() ? port : canonical))
            AppendOnce(list, port);
    }
}

bool IsCharacterDevice(const QString& path)
{
    struct stat info {};
    // stat follows links, so a by-id link is judged by the device it points to.
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
}

}  // namespace korvel
