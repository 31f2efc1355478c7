#pragma once
// The dispensing-data grid as a table model: the rows of a DispensingQuery, each cell as
// the text the grid and the export show. All rows are read when the query opens and the
// statement is finished at once: an open statement pins a read snapshot, and the WAL file
// could not be reset for as long as the page stays open. The view still receives the
// rows page by page as it scrolls.

#include "database/DispensingQuery.h"
#include "platform/SqliteDatabase.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <QStringList>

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
    // Reads every row of the statement into unshown_ and finishes it.
    void readAllRows(SqliteStatement& statement);
    // Moves up to count rows from unshown_ to the end of into; returns how many.
    int takeRows(int count, std::vector<QStringList>& into);

    SqliteDatabase* db_ = nullptr;
    CellFormat format_;
    QStringList titles_;
    DispensingQuery query_;
    std::vector<QStringList> rows_;     // shown in the view
    std::vector<QStringList> unshown_;  // read, handed to the view by fetchMore
    size_t nextUnshown_ = 0;
    bool open_ = false;
    int currentRow_ = 0;
    QString lastError_;
};

}  // namespace korvel
