#pragma once
// Rows of T_DISPENSING_DATA: the insert of one finished dispensing and the duplicate
// check of the WLAN link.

#include "platform/SqliteDatabase.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <functional>

namespace korvel {

// Result code stored in the Status column, derived from the device's end status.
struct DispensingStatus {
    int code;          // 1 OK, 2 warning, 3 bad
    const char* text;  // "OK", "WARNING", "BAD"
};
DispensingStatus dispensingStatus(int abgabestatus, double liter);

// Litres below this are a warning even when the device reports success.
inline constexpr double kMinimumOkLitres = 0.5;

struct DispensingRow {
    QString ordernumber;
    QString productnumber;
    QString productname;
    QString dvx;
    QString point;
    QString sequenceNumber;
    QString usernumber;
    QString username;
    double volume = 0.0;
    int status = 1;
    QDate dispensingDate;
    QTime dispensingTime;
    // The gateway's mark of one end report where the device's date and time cannot tell two
    // dispensings apart (the DVX controller sends its clock, in minutes); empty elsewhere.
    QString endIdent;
};

// The insert, one transaction; false (with the reason) leaves the table unchanged.
bool insertDispensingRow(SqliteDatabase& db, const DispensingRow& row, QString* error = nullptr);

// A dispensing is identified by device, point, order, date, time and end mark: a device that
// reports the same end again (it was not cleared before a restart) gives the same identity.
enum class StoreOutcome { Inserted, AlreadyStored, Failed };
StoreOutcome insertDispensingRowOnce(SqliteDatabase& db, const DispensingRow& row, QString* error = nullptr);

// The end-mark column and the unique key of that identity on T_DISPENSING_DATA (an older
// database gets the column, empty in its rows). A database that already holds duplicates
// cannot take the key: false with the reason; insertDispensingRowOnce still stores each
// identity once.
bool ensureDispensingIdentityKey(SqliteDatabase& db, QString* error = nullptr);

// The text with all leading "0" characters removed ("000" becomes empty).
QString withoutLeadingZeros(const QString& number);

// True when a row with this order number, date and time exists (the product number is
// logged but not compared). Dates and times come as device texts (ddmmyy, hhmm).
// Stored order numbers have no leading zeros, so neither has the one compared.
bool CheckOrderAlreadySaved(SqliteDatabase& db, const QString& auftrag, const QString& productnumber,
                            const QString& datum, const QString& uhrzeit, const QDateTime& now,
                            const std::function<void(const QString&)>& log);

}  // namespace korvel
