// The services form's network time functions, on the protocol library's conversions.

#include "netclient/FrmVelmar.h"

#include <QLocale>

namespace korvel {

namespace {

constexpr int TimeFieldChars = 14;

}  // namespace

qint64 TFormVelmar::EncodeQovTime(const QDateTime& t)
{
    const QString text = t.toString(QStringLiteral("yyyyMMddhhmmss"));
    qint64 value = -39;
    if (text.size() == TimeFieldChars)
        value = QovGetNetTime(reinterpret_cast<const QOVCHAR*>(text.utf16()));
    WriteLog(QStringLiteral("EncodeQovTime=") + text + QLatin1Char(' ') + QString::number(value));
    return value;
}

qint64 TFormVelmar::QovTimeNow()
{
    return EncodeQovTime(QDateTime::currentDateTime());
}

QDateTime TFormVelmar::DecodeQovTime(qint64 t)
{
    // 0, -1 and -2 write "no time", blanks and "any": none of them is a date.
    if (t <= 0)
        return {};
    QOVCHAR field[TimeFieldChars] = {};
    if (QovSetNetTime(field, t) != 0)
        return {};
    const QString text = QString::fromUtf16(field, TimeFieldChars);
    const QDateTime when = QDateTime::fromString(text, QStringLiteral("yyyyMMddhhmmss"));
    return when.isValid() ? when : QDateTime();
}

QString TFormVelmar::DecodeQovTimeS(qint64 t)
{
    const QDateTime when = DecodeQovTime(t);
    if (!when.isValid())
        return {};
    // The short date with the long time: seconds matter in network times.
    const QLocale locale;
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           when.time().toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace korvel
