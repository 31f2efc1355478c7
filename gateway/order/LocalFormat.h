#pragma once
// Numbers and dates as the list cells hold them: texts in the local format (QLocale).

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace korvel {

// "0.000": three decimals, no group separators ("1,500" in German).
QString FormatQuantity(double litres, const QLocale& locale);
// Shortest text that reads back to the same value, without an exponent for everyday
// magnitudes ("0", "1,5", "12,345").
QString ShortestFloatText(double value, const QLocale& locale);
// A cell parsed with the local number format; nothing for a text that is no number.
std::optional<double> ParseLocalFloat(const QString& text, const QLocale& locale);

// Local short date with a four-digit year, local time with seconds.
QString LocalDateText(const QDateTime& when, const QLocale& locale);
QString LocalTimeText(const QDateTime& when, const QLocale& locale);
// Date, a blank, time: the form of the DATE and DATE+TIME cells.
QString LocalDateTimeText(const QDateTime& when, const QLocale& locale);
// Reads a text of LocalDateTimeText back; an invalid QDateTime when it is none.
QDateTime ParseLocalDateTime(const QString& text, const QLocale& locale);

}  // namespace korvel
