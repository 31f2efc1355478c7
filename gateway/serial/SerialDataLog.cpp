/*
 * Formats timestamped lines and appends them to log.txt in the user data folder, echoing each line
 * to the log when debugSave is on.
 */
#include "serial/SerialDataLog.h"

#include "platform/Clock.h"
#include "serial/SerialLinkHost.h"

#include <QFile>

namespace korvel {

QString SerialDataLogLine(const QDateTime& when, const QString& Daten)
{
    return when.toString(QStringLiteral("dd.MM.yyyy - hh:mm:ss")) + QStringLiteral("  #  ") + Daten;
}

void SerialDataLog::SaveLokalData(const QString& Daten)
{
    const QString line = SerialDataLogLine(Clock::now(), Daten);
    if (debugSave_)
        host_.WriteLog(QStringLiteral("Seriell-SaveLokalData:") + line);
    QFile file(host_.DirUserData() + QStringLiteral("log.txt"));
    // If the file cannot be opened, the line is dropped silently; the QFile closes when it leaves
    // scope.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    file.write((line + QLatin1Char('\n')).toUtf8());
}

}  // namespace korvel
