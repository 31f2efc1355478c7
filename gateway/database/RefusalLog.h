#pragma once
// Refused releases in "rvl.db" (T_REFUSAL): who asked for what at which point, and the
// reason the release check gave. A table of its own beside the dispensings; it is created
// where it is missing and leaves the other tables and the version alone.

#include "platform/SqliteDatabase.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

namespace korvel {

struct RefusalRow {
    QString order;
    QString position;  // as the request carried it; "0" / "0000" for none
    QString device;    // controller or WLAN unit number
    QString point;
    QString quality;  // the quality asked for
    QString reason;   // the release check's text
    QString link;     // "485" or "UDP"
    QDateTime at;     // local time of the refusal
    bool operator==(const RefusalRow&) const = default;
};

bool ensureRefusalTable(SqliteDatabase& db, QString* error = nullptr);
bool insertRefusalRow(SqliteDatabase& db, const RefusalRow& row, QString* error = nullptr);
// Refusals on the days from..to (both included), newest first, at most limit rows.
std::vector<RefusalRow> readRefusals(SqliteDatabase& db, const QDate& from, const QDate& to, int limit,
                                     QString* error = nullptr);

// The columns as the tab and the export show them: date, time, order, position, device,
// point, quality, link, reason.
inline constexpr int kRefusalColumns = 9;
QStringList refusalCells(const RefusalRow& row, const QLocale& locale);

}  // namespace korvel
