#pragma once
// The dispensing-data grid as a table model: the rows of a DispensingQuery, fetched
// page by page as the view scrolls, each cell as the text the grid and the export show.

#include "database/DispensingQuery.h"
#include "platform/SqliteDatabase.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <QStringList>

#include <optional>
#include <vector>

namespace korvel {

// How cells show numbers and dates: the locale's, with four-digit years.
struct CellFormat {
    explicit CellFormat(const QLocale& locale = QLocale());
    QLocale locale;
    QString date;
    QString dateTime;
};

// Display text of one column of the current row of a grid query.
QString dispensingCellText(const SqliteStatement& row, int column, const CellFormat& format);

class DispensingGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageRows = 256;

    explicit DispensingGridModel(QObject* parent = nullptr);

    void setDatabase(SqliteDatabase* db) { db_ = db; }
    void setLocale(const QLocale& locale) { format_ = CellFormat(locale); }
    const CellFormat& cellFormat() const { return format_; }
    // Titles of the fourteen columns; a column without one shows its field name.
    void setColumnTitles(const QStringList& titles);
    QString columnTitle(int column) const;

    // Closes and runs the query; false (reason in lastError) leaves the grid empty.
    bool open(const DispensingQuery& query);
    // Runs the same query again and moves to the first row.
    bool refresh();
    void close();
    bool isOpen() const { return open_; }
    const DispensingQuery& query() const { return query_; }
    const QString& lastError() const { return lastError_; }

    // The grid's current row, -1 when it has none.
    int currentRow() const { return rows_.empty() ? -1 : currentRow_; }
    void setCurrentRow(int row);
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

signals:
    void currentRowChanged(int row);

private:
    // Appends up to count rows from the open statement; returns how many.
    int readRows(int count, std::vector<QStringList>& into);

    SqliteDatabase* db_ = nullptr;
    CellFormat format_;
    QStringList titles_;
    DispensingQuery query_;
    std::optional<SqliteStatement> statement_;  // open while rows remain unread
    std::vector<QStringList> rows_;
    bool open_ = false;
    int currentRow_ = 0;
    QString lastError_;
};

} // namespace korvel
