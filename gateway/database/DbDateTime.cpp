/*
 * Converts device date and time texts by reading fixed two-digit fields, falling back to the given
 * now for any part that fails.
 */
#include "database/DbDateTime.h"

namespace korvel {

namespace {

// Two-digit field at a 0-based position; -1 when missing or not all digits.
int twoDigits(const QString& text, int position)
{
    const QString part = text.mid(position, 2);
    // mid returns fewer characters near the end of the text, so a text that is too short gives -1
    // here.
    if (part.size() != 2 || !part[0].isDigit() || !part[1].isDigit())
        return -1;
    return part.toInt();
}

QDate parseDate(const QString& datum)
{
    const int day = twoDigits(datum, 0);
    const int month = twoDigits(datum, 2);
    const int year = twoDigits(datum, 4);
    if (day < 0 || month < 0 || year < 0)
        return {};
    // An out-of-range month such as 13 also gives an invalid date, which then falls back to now.
    return QDate(2000 + year, month, day);  // invalid for day 31 in a 30-day month etc.
}

QTime parseTime(const QString& uhrzeit)
{
    const int hour = twoDigits(uhrzeit, 0);
    const int minute = twoDigits(uhrzeit, 2);
    if (hour < 0 || minute < 0)
        return {};
    return QTime(hour, minute, 0);
}

}  // namespace

DbDateTime ConvertToDBDateTime(const QString& datum, const QString& uhrzeit, const QDateTime& now)
{
    const QDate date = parseDate(datum);
    const QTime time = parseTime(uhrzeit);
    DbDateTime result;
    result.date = date.isValid() ? QDateTime(date, QTime(0, 0)) : now;
    // The parsed time is placed on now's date, since only its time part is stored.
    result.time = time.isValid() ? QDateTime(now.date(), time) : now;
    result.converted = date.isValid() && time.isValid();
    return result;
}

}  // namespace korvel
