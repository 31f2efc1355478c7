#pragma once
// The query behind the dispensing-data grid: its text as lines (sorting rewrites the
// last "ORDER BY" line), its date and order filter, and the search field's keys.

#include "platform/SqliteDatabase.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>

namespace korvel {

// The grid's columns, in order; also the only names a sort may put into the query.
inline constexpr std::array<const char*, 14> kDispensingFields = {
    "ID",     "Ordernumber",    "Productnumber",  "Productname",   "DVX",
    "POINT",  "SequenceNumber", "Usernumber",     "Username",      "Volume",
    "Status", "DispensingDate", "DispensingTime", "CreateDateTime"};

inline constexpr const char* kAutomaticSuffix = "Limit 100 OFFSET 0;";
inline constexpr const char* kFilteredSuffix = ";";

struct DispensingQuery {
    QStringList lines;
    bool automatic = true;  // automatic refresh: newest rows, no filter
    QDate start;
    QDate end;
    QString search;

    // Builds the text: with automatic refresh the newest rows, else the date range and,
    // when search is not empty, the order numbers containing it.
    static DispensingQuery build(bool automatic, const QDate& start, const QDate& end, const QString& search,
                                 const QString& suffix);

    QString text() const { return lines.join(QLatin1Char('\n')); }
    // Prepared and bound, ready to step.
    SqliteStatement prepare(SqliteDatabase& db, QString* error = nullptr) const;
    // Rewrites the last "ORDER BY" line for the column: descending first, then
    // toggling; false for a column that is not a grid column.
    bool sortByColumn(int column);
};

// The search field takes backspace, blank, digits, A–Z, a–z and Ä Ö Ü ä ö ü only.
bool isSearchKeyAllowed(QChar key);
// Text reaching the field another way (pasting) keeps only those characters.
QString allowedSearchText(const QString& text);

}  // namespace korvel
