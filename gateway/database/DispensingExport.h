#pragma once
// Export of the dispensing-data grid to a text file: one line per row, every value
// followed by the separator, optionally a title line and an empty line first.
//
// Values that contain the separator, a quote or a line break are quoted the way
// spreadsheet programs read them ("a, b" → "\"a, b\"", quotes doubled); all others are
// written as they are. The file is UTF-8 with a byte-order mark, which is how Excel and
// LibreOffice recognise UTF-8 (umlauts in names) instead of guessing a Windows code page.

#include "database/DispensingGridModel.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace korvel {

inline constexpr int kDefaultSeparatorIndex = 3;

// 0 ",", 1 ";", 2 "|", 3 tab, 4 blank; any other index is the default (tab).
QString exportSeparator(int index);
// The separator list as shown: ",", ";", "|", "TAB", "Space".
QStringList exportSeparatorNames();
// "Export-dd-mm-yyyy-hh-nn".
QString defaultExportFileName(const QDateTime& now);
inline constexpr const char* kExportFileFilter = "CSV (*.csv)|*.csv|Text file (*.txt)|*.txt";

QString exportField(const QString& value, const QString& separator);
// The values, each followed by the separator.
QString exportLine(const QStringList& values, const QString& separator);

struct ExportOptions {
    int separatorIndex = kDefaultSeparatorIndex;
    bool withTitles = false;
    // Called every few hundred rows with the rows written so far.
    std::function<void(int rows)> progress;
};

// Writes every row of the model's query, first to last, into the file (atomically:
// the file is complete or unchanged). Returns the rows written, -1 on failure.
int exportDispensingData(SqliteDatabase& db, const DispensingGridModel& grid, const QString& path,
                         const ExportOptions& options, QString* error = nullptr);

// Writes rows of cells the same way (a grid that holds its rows itself); same result.
int exportTextRows(const QStringList& titles, const std::vector<QStringList>& rows, const QString& path,
                   const ExportOptions& options, QString* error = nullptr);

}  // namespace korvel
