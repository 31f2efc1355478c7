#pragma once
// Operators (T_USER): names by number, the numbers that have dispensed, name updates,
// and the three-digit number stepper of the operators tab.

#include "database/DispensingRecords.h"
#include "platform/SqliteDatabase.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace korvel {

using LogLine = std::function<void(const QString&)>;

// Name of an operator number, empty when there is no row. Logs "GetUsername:...".
QString GetUsername(SqliteDatabase& db, const QString& bediener, const LogLine& log);

// Name shown for a number label ("007" queries "7", "0" stays "0"). Logs
// "ShowUserNameNumber:...".
QString ShowUserNameNumber(SqliteDatabase& db, const QString& userNo, const LogLine& log);

// Operator numbers found in the dispensing data, ascending.
QStringList dispensingOperatorNumbers(SqliteDatabase& db);

// Renames an operator; false with the reason when the update failed (rolled back).
bool saveUsername(SqliteDatabase& db, const QString& numberLabel, const QString& name, QString* error = nullptr);

// "001" down → "999", "999" up → "001"; always three digits.
QString stepOperatorNumber(const QString& numberLabel, int delta);

}  // namespace korvel
