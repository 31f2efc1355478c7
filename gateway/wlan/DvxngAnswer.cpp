/*
 * Builds answer lines by putting a blank after each field and appending the CRC of that text, so
 * the four CRC digits follow the last blank directly.
 */
#include "wlan/DvxngAnswer.h"

#include "wlan/DvxngCrc.h"

#include <QStringList>

namespace korvel {

namespace {

QString withChecksum(const QStringList& fields)
{
    QString line;
    for (const QString& field : fields)
        line += field + QLatin1Char(' ');
    return line + CRC16Hex(line);
}

}  // namespace

QString BuildAnswerType1(const QString& serverIp, const QString& worksNumber, const QDateTime& now)
{
    // Date and time are taken from now as day-month-year and hour-minute-second, two digits each.
    return withChecksum({QStringLiteral("1"), serverIp, worksNumber, now.toString(QStringLiteral("ddMMyy")),
                         now.toString(QStringLiteral("hhmmss")), QStringLiteral("0")});
}

QString BuildAnswerType9(const QString& serverIp, const QString& worksNumber, int code, const QString& order,
                         const QString& position)
{
    return withChecksum({QStringLiteral("9"), serverIp, worksNumber, QString::number(code), order, position});
}

}  // namespace korvel
