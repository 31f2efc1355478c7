#pragma once
// Date and time texts from the devices ("311224", "0930") as database values.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace korvel {

struct DbDateTime {
    QDateTime date;          // the dispensing date (its date part is stored)
    QDateTime time;          // the dispensing time (its time part is stored)
    bool converted = false;  // both parts were valid
};

// Datum "ddmmyy" (year 2000 + yy), Uhrzeit "hhmm" (seconds 0). A part that cannot be
// converted becomes `now`, and the result is then not converted.
DbDateTime ConvertToDBDateTime(const QString& datum, const QString& uhrzeit, const QDateTime& now);

}  // namespace korvel
