#include "order/LocalFormat.h"

#include <cmath>

namespace korvel {

namespace {

// Cells are written without group separators, so they are read without them too: in a
// German locale "1.500" is then no number rather than one and a half thousand.
QLocale plain(const QLocale& locale)
{
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return l;
}

// Below this magnitude the general format shows all digits without an exponent.
constexpr double FixedNotationLimit = 1e15;

QString fourDigitYear(QString format)
{
    // Short formats often carry a two-digit year, which does not read back unambiguously.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString timeFormat(const QLocale& locale)
{
    // The long time format may add a zone name; keep hours, minutes and seconds only.
    QString format = locale.timeFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1Char('s')))
        format.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
    return format;
}

}  // namespace

QString FormatQuantity(double litres, const QLocale& locale)
{
    return plain(locale).toString(litres, 'f', 3);
}

QString ShortestFloatText(double value, const QLocale& locale)
{
    const QLocale l = plain(locale);
    if (std::isfinite(value) && (value == 0 || std::fabs(value) < FixedNotationLimit))
        return l.toString(value, 'f', QLocale::FloatingPointShortest);
    return l.toString(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> ParseLocalFloat(const QString& text, const QLocale& locale)
{
    bool ok = false;
    const double value = plain(locale).toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString LocalDateText(const QDateTime& when, const QLocale& locale)
{
    return locale.toString(when.date(), fourDigitYear(locale.dateFormat(QLocale::ShortFormat)));
}

QString LocalTimeText(const QDateTime& when, const QLocale& locale)
{
    return locale.toString(when.time(), timeFormat(locale));
}

QString LocalDateTimeText(const QDateTime& when, const QLocale& locale)
{
    return LocalDateText(when, locale) + QLatin1Char(' ') + LocalTimeText(when, locale);
}

QDateTime ParseLocalDateTime(const QString& text, const QLocale& locale)
{
    const QString format =
        fourDigitYear(locale.dateFormat(QLocale::ShortFormat)) + QLatin1Char(' ') + timeFormat(locale);
    return locale.toDateTime(text.trimmed(), format);
}

}  // namespace korvel
