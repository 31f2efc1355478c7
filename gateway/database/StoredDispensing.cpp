/*
 * Checks whether a finished dispensing already has a row in T_DISPENSING_DATA. It converts the
 * reported date and time into database form, then runs one SELECT over unit, point, order, date,
 * time and volume.
 */
#include "database/StoredDispensing.h"

#include "database/DbDateTime.h"
#include "database/DispensingRecords.h"

namespace korvel {

namespace {
// Volumes are stored as floats of litres; the units count whole millilitres.
constexpr double VolumeTolerance = 0.0005;
}  // namespace

bool DispensingAlreadyStored(SqliteDatabase& db, const QString& unit, const QString& point, const QString& order,
                             const QString& datum, const QString& uhrzeit, double litres, const QDateTime& now)
{
    // If the reported date and time cannot be converted, the function returns false without
    // querying.
    const DbDateTime when = ConvertToDBDateTime(datum, uhrzeit, now);
    if (!when.converted)
        return false;  // a time the database cannot hold matches nothing reliably
    // The order is tried both as given and without leading zeros, so a reported 00123 also finds a
    // stored 123. Volumes match within half a millilitre: 1.2345 and 1.2349 match, but 1.234 and
    // 1.235 do not.
    SqliteStatement query = db.prepare(QStringLiteral("SELECT 1 FROM T_DISPENSING_DATA\n"
                                                      "WHERE Ordernumber IN (:Order, :OrderWithoutZeros)\n"
                                                      "AND DispensingDate = :DispensingDate\n"
                                                      "AND DispensingTime = :DispensingTime\n"
                                                      "AND DVX = :DVX AND POINT = :POINT\n"
                                                      "AND abs(Volume - :Volume) < :Tolerance"));
    // Any failed bind short-circuits to false, as does a query that yields no row.
    return query.bindText(":Order", order.trimmed()) &&
           query.bindText(":OrderWithoutZeros", withoutLeadingZeros(order).trimmed()) &&
           query.bindDate(":DispensingDate", when.date.date()) && query.bindTime(":DispensingTime", when.time.time()) &&
           query.bindText(":DVX", unit) && query.bindText(":POINT", point) && query.bindDouble(":Volume", litres) &&
           query.bindDouble(":Tolerance", VolumeTolerance) && query.step() == SqliteStatement::Step::Row;
}

}  // namespace korvel
