/*
 * Turns the rows of a DispensingQuery into display text and serves them to a Qt view. refresh
 * prepares the query on db_, and readAllRows steps it to the end, formats every cell with
 * dispensingCellText into unshown_ and resets the statement. takeRows then moves the first
 * kPageRows rows into rows_, and fetchMore moves each further page when the view scrolls.
 * setDatabase must be called before open or refresh, or lastError reports the database as not
 * open. format_ is applied while rows are read, so a new locale shows only after the next refresh.
 */
#include "database/DispensingGridModel.h"

namespace korvel {

namespace {

// Positions in kDispensingFields of the only columns that get reformatted; every other column is
// shown as its stored text.
enum Column : int { kVolume = 9, kDispensingDate = 11, kCreateDateTime = 13 };
constexpr int kColumns = int(kDispensingFields.size());

// The locale's short date with a four-digit year, as the grid shows dates.
QString dateFormat(const QLocale& locale)
{
    // Example: a short format "dd.MM.yy" becomes "dd.MM.yyyy". A format that already has "yyyy" is
    // left alone, because replacing "yy" in it would give eight y's.
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

}  // namespace

CellFormat::CellFormat(const QLocale& locale)
    : locale(locale)
    , date(dateFormat(locale))
    , dateTime(date + QStringLiteral(" hh:mm:ss"))
{
}

QString dispensingCellText(const SqliteStatement& row, int column, const CellFormat& format)
{
    // A NULL cell shows as empty, whatever its column.
    if (row.isNull(column))
        return {};
    switch (column) {
    case kVolume:
        // 'g' with 15 significant digits keeps short values short and still shows up to 15 digits.
        // The locale supplies the decimal sign.
        return format.locale.toString(row.real(column), 'g', 15);
    case kDispensingDate: {
        const QString stored = row.text(column);
        const QDate date = QDate::fromString(stored, Qt::ISODate);
        // Only text that parses as an ISO date is reformatted. Any other stored text is shown
        // unchanged.
        return date.isValid() ? date.toString(format.date) : stored;
    }
    case kCreateDateTime: {
        const QString stored = row.text(column);
        // The first ten characters are parsed as the ISO date and everything from index 11 on as
        // the ISO time, so the character at index 10 is skipped. If either part fails, the stored
        // text is shown.
        const QDateTime when(QDate::fromString(stored.left(10), Qt::ISODate),
                             QTime::fromString(stored.mid(11), Qt::ISODate));
        return when.isValid() ? when.toString(format.dateTime) : stored;
    }
    default:
        return row.text(column);
    }
}

DispensingGridModel::DispensingGridModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void DispensingGridModel::setColumnTitles(const QStringList& titles)
{
    titles_ = titles;
    // All fourteen headers are reported as changed, because the new list may be shorter or longer
    // than the old one.
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

QString DispensingGridModel::columnTitle(int column) const
{
    // A missing or empty title falls back to the field name. A column outside the grid gets an
    // empty string.
    if (column >= 0 && column < titles_.size() && !titles_[column].isEmpty())
        return titles_[column];
    return column >= 0 && column < kColumns ? QString::fromLatin1(kDispensingFields[size_t(column)]) : QString();
}

bool DispensingGridModel::open(const DispensingQuery& query)
{
    // The query is kept so that refresh can run it again.
    query_ = query;
    return refresh();
}

bool DispensingGridModel::refresh()
{
    // Everything is cleared between beginResetModel and endResetModel, so the view drops all rows
    // and indexes at once. The current row goes back to the first.
    beginResetModel();
    rows_.clear();
    unshown_.clear();
    nextUnshown_ = 0;
    currentRow_ = 0;
    open_ = false;
    lastError_.clear();
    if (!db_ || !db_->isOpen()) {
        lastError_ = QStringLiteral("database not open");
    } else {
        // If prepare fails, open_ stays false and the reason is in lastError_. If a step fails
        // inside readAllRows, open_ is still true: the rows read so far are kept and the step
        // error is in lastError_.
        SqliteStatement statement = query_.prepare(*db_, &lastError_);
        if (statement.isValid()) {
            open_ = true;
            // All rows are read and the statement is reset before the first page goes to the view.
            readAllRows(statement);
            takeRows(kPageRows, rows_);
        }
    }
    endResetModel();
    // Emitted after the reset. currentRow() is -1 when the query returned no rows.
    emit currentRowChanged(currentRow());
    return open_;
}

void DispensingGridModel::close()
{
    // close neither resets currentRow_ nor emits currentRowChanged. currentRow() still reports -1,
    // because rows_ is empty.
    beginResetModel();
    rows_.clear();
    unshown_.clear();
    nextUnshown_ = 0;
    open_ = false;
    endResetModel();
}

void DispensingGridModel::readAllRows(SqliteStatement& statement)
{
    for (;;) {
        const SqliteStatement::Step step = statement.step();
        // Done ends the loop without a message. Only Error records one.
        if (step != SqliteStatement::Step::Row) {
            if (step == SqliteStatement::Step::Error)
                lastError_ = statement.lastError();
            break;
        }
        QStringList cells;
        cells.reserve(kColumns);
        for (int column = 0; column < kColumns; ++column)
            cells << dispensingCellText(statement, column, format_);
        unshown_.push_back(std::move(cells));
    }
    statement.reset();  // ends the read transaction now, not when the page closes
}

int DispensingGridModel::takeRows(int count, std::vector<QStringList>& into)
{
    int taken = 0;
    // An index walks unshown_, so rows are moved without erasing from the front of the vector.
    for (; taken < count && nextUnshown_ < unshown_.size(); ++taken)
        into.push_back(std::move(unshown_[nextUnshown_++]));
    // Once every read row is handed over, the emptied entries are freed. Example: 600 rows read
    // give 256 in refresh, then 256 and 88 through fetchMore, and the last call clears the vector.
    if (nextUnshown_ == unshown_.size()) {
        unshown_.clear();
        nextUnshown_ = 0;
    }
    return taken;
}

void DispensingGridModel::setCurrentRow(int row)
{
    // Rows out of range and the current row itself are ignored, so the signal fires only on a real
    // change.
    if (row < 0 || row >= int(rows_.size()) || row == currentRow_)
        return;
    currentRow_ = row;
    emit currentRowChanged(row);
}

QString DispensingGridModel::cellText(int row, int column) const
{
    if (row < 0 || row >= int(rows_.size()) || column < 0 || column >= kColumns)
        return {};
    return rows_[size_t(row)][column];
}

int DispensingGridModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: any valid parent has no rows and no columns.
    return parent.isValid() ? 0 : int(rows_.size());
}

int DispensingGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant DispensingGridModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return cellText(index.row(), index.column());
}

QVariant DispensingGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // The vertical header shows row numbers counted from 1.
    return orientation == Qt::Horizontal ? QVariant(columnTitle(section)) : QVariant(section + 1);
}

bool DispensingGridModel::canFetchMore(const QModelIndex& parent) const
{
    // True while read rows remain that the view has not received yet.
    return !parent.isValid() && nextUnshown_ < unshown_.size();
}

void DispensingGridModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    std::vector<QStringList> more;
    takeRows(kPageRows, more);
    if (more.empty())
        return;
    // The new rows are appended at the end. Example: with 256 rows shown, a page of 256 is
    // announced as rows 256 to 511.
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + more.size()) - 1);
    for (QStringList& row : more)
        rows_.push_back(std::move(row));
    endInsertRows();
}

}  // namespace korvel
