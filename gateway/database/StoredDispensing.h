#pragma once
// Is a WLAN unit's finished dispensing already in T_DISPENSING_DATA? Matched by unit (DVX),
// point, order, date and time as stored, and quantity, so two dispensings of one order
// are not mistaken for one.

#include "platform/SqliteDatabase.h"

#include <QDateTime>
#include <QString>

namespace korvel {

bool DispensingAlreadyStored(SqliteDatabase& db, const QString& unit, const QString& point, const QString& order,
                             const QString& datum, const QString& uhrzeit, double litres, const QDateTime& now);

}  // namespace korvel
