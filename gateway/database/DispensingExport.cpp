/*
 * Writes dispensing data as separator-delimited text. exportSeparator maps the settings index to a
 * separator, exportField quotes a value where needed, and exportLine joins the fields.
 * exportDispensingData reruns the grid's query and streams each result row to the file, while
 * exportTextRows writes rows it is given in memory. Both hand the writing to AtomicFileWriter and
 * return the row count, or -1.
 */
#include "database/DispensingExport.h"

#include "platform/AtomicFileWriter.h"

#include <QIODevice>

namespace korvel {

namespace {

constexpr int kProgressEveryRows = 500;
const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

}  // namespace

QString exportSeparator(int index)
{
    // Index 3 (TAB in exportSeparatorNames) and any index outside 0-4 give a tab.
    switch (index) {
    case 0:
        return QStringLiteral(",");
    case 1:
        return QStringLiteral(";");
    case 2:
        return QStringLiteral("|");
    case 4:
        return QStringLiteral(" ");
    default:
        return QStringLiteral("\t");
    }
}

QStringList exportSeparatorNames()
{
    return {QStringLiteral(","), QStringLiteral(";"), QStringLiteral("|"), QStringLiteral("TAB"),
            QStringLiteral("Space")};
}

QString defaultExportFileName(const QDateTime& now)
{
    // The name has minute resolution, so two exports in the same minute get the same default name.
    return QStringLiteral("Export-") + now.toString(QStringLiteral("dd-MM-yyyy-hh-mm"));
}

QString exportField(const QString& value, const QString& separator)
{
    // The value is quoted when it holds the separator, a quote or a line break, with inner quotes
    // doubled: with ";", a;b becomes "a;b" and say "hi" becomes "say ""hi""".
    const bool needsQuotes = value.contains(separator) || value.contains(QLatin1Char('"')) ||
                             value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'));
    if (!needsQuotes)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString exportLine(const QStringList& values, const QString& separator)
{
    QString line;
    for (const QString& value : values)
        line += exportField(value, separator) + separator;
    return line;
}

int exportDispensingData(SqliteDatabase& db, const DispensingGridModel& grid, const QString& path,
                         const ExportOptions& options, QString* error)
{
    const QString separator = exportSeparator(options.separatorIndex);
    const int columns = grid.columnCount();
    int rows = 0;
    const bool written = AtomicFileWriter::write(
        path,
        [&](QIODevice& out) {
            // The query is prepared afresh on the given connection, and rows are read from it one
            // step at a time.
            SqliteStatement statement = grid.query().prepare(db, error);
            if (!statement.isValid())
                return false;
            // The mark goes first, before titles and rows, so even an export with no rows has it.
            out.write(kUtf8Bom);
            if (options.withTitles) {
                QStringList titles;
                for (int column = 0; column < columns; ++column)
                    titles << grid.columnTitle(column);
                // An empty line follows the titles before the first row.
                out.write(exportLine(titles, separator).toUtf8() + kLineEnd + kLineEnd);
            }
            SqliteStatement::Step step;
            while ((step = statement.step()) == SqliteStatement::Step::Row) {
                QStringList values;
                for (int column = 0; column < columns; ++column)
                    values << dispensingCellText(statement, column, grid.cellFormat());
                if (out.write(exportLine(values, separator).toUtf8() + kLineEnd) < 0)
                    return false;
                // With kProgressEveryRows 500 the callback sees 500, 1000 and so on; a final
                // partial count is not reported.
                if (++rows % kProgressEveryRows == 0 && options.progress)
                    options.progress(rows);
            }
            if (step == SqliteStatement::Step::Error && error)
                *error = statement.lastError();
            // Only a clean end of rows counts as success; an error step makes the write fail, and
            // the function then returns -1.
            return step == SqliteStatement::Step::Done;
        },
        error);
    return written ? rows : -1;
}

int exportTextRows(const QStringList& titles, const std::vector<QStringList>& rows, const QString& path,
                   const ExportOptions& options, QString* error)
{
    const QString separator = exportSeparator(options.separatorIndex);
    int written = 0;
    const bool ok = AtomicFileWriter::write(
        path,
        [&](QIODevice& out) {
            out.write(kUtf8Bom);
            if (options.withTitles)
                out.write(exportLine(titles, separator).toUtf8() + kLineEnd + kLineEnd);
            for (const QStringList& values : rows) {
                if (out.write(exportLine(values, separator).toUtf8() + kLineEnd) < 0)
                    return false;
                if (++written % kProgressEveryRows == 0 && options.progress)
                    options.progress(written);
            }
            return true;
        },
        error);
    return ok ? written : -1;
}

}  // namespace korvel
