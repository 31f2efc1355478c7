/*
 * Builds the simulator's unit telegrams as plain text. DvxRecordPart pads each order field to its
 * fixed width, and DvxListBody puts a one-record list body in front of that part. DvxngMessageText
 * joins the fields with "@" and appends a checksum.
 */
#include "serial/SimulationTelegrams.h"

#include "wlan/DvxngCrc.h"

#include <QStringList>

namespace korvel::sim {

namespace {

QString fill(const QString& text, int width, QChar with)
{
    // Passing false means the text is only padded on the left. An order of 7 characters padded to
    // 11 gains four leading blanks, while one of 12 characters stays 12 long.
    return text.rightJustified(width, with, false);
}

}  // namespace

QString DvxRecordPart(const DvxFields& f)
{
    return fill(f.order, 11, u' ') + fill(f.position, 4, u'0') + fill(f.quantityMl, 6, u'0') +
           fill(f.operatorNumber, 4, u'0') + fill(f.date, 6, u'0') + fill(f.time, 4, u'0');
}

QString DvxListBody(const DvxFields& f, DvxStatus status)
{
    return QString(f.address) + QStringLiteral("i1") + f.point + QChar(QLatin1Char(static_cast<char>(status))) +
           DvxRecordPart(f);
}

QString DvxngMessageText(const DvxngFields& f, int status)
{
    QStringList payload{f.order, f.position, f.quantityMl};
    if (f.message == 3)
        payload << f.product << f.point;
    payload << f.operatorNumber << f.date << f.time;
    QString text = QStringLiteral("DVXNG@") + QString::number(f.message) + QLatin1Char('@') +
                   QChar(QLatin1Char(static_cast<char>(f.unit))) + QLatin1Char('@') + f.works + QLatin1Char('@') +
                   QString::number(status) + QLatin1Char('@');
    for (const QString& field : payload)
        text += field + QLatin1Char('@');
    // The checksum is taken over the whole text up to and including the last "@".
    return text + CRC16Hex(text);
}

}  // namespace korvel::sim
