#pragma once
// The "Ablehnungen" tab: the refused releases of a period (T_REFUSAL), newest first, and
// their export. The grid holds its rows itself; a period holds at most kMaxRows of them.

#include "database/DatabasePageContext.h"
#include "database/DateTimePicker.h"
#include "database/RefusalLog.h"
#include "platform/Controls.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <QObject>

#include <functional>
#include <vector>

namespace korvel {

class RefusalGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kRefusalColumns; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setRows(std::vector<RefusalRow> rows);
    const std::vector<RefusalRow>& rows() const { return rows_; }
    void setColumnTitles(const QStringList& titles);
    const QStringList& columnTitles() const { return titles_; }
    void setLocale(const QLocale& locale) { locale_ = locale; }
    QStringList cells(int row) const { return refusalCells(rows_.at(size_t(row)), locale_); }

private:
    std::vector<RefusalRow> rows_;
    QStringList titles_;
    QLocale locale_;
};

class RefusalPage : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRows = 5000;

    explicit RefusalPage(DatabasePageContext context, QObject* parent = nullptr);

    void setSeparatorIndexSource(std::function<int()> source) { separatorIndex_ = std::move(source); }
    // Column titles take language texts 3510-3590 (date ... reason).
    static QList<int> ColumnTitleNumbers();
    void ApplyColumnTitles(const std::function<QString(int)>& text);

    // Start state: the last seven days up to today, rows read when there is a database.
    void Start();
    // Reads the period again (a refusal was stored, the tab is shown).
    void Refresh();
    // TimerGrid saw a new day: a period that ended yesterday moves on to today.
    void DayChanged();
    void DateTimePickerChange();
    void ButtonExportClick();
    // Writes the rows shown into path; the rows written, -1 on failure (logged).
    int ExportTo(const QString& path, QString* error = nullptr);

    TLabel* const LabelRefusalPeriod;
    TDateTimePicker* const DateTimePickerStart;
    TDateTimePicker* const DateTimePickerEnd;
    TLabel* const LabelRefusalCountCaption;
    TLabel* const LabelRefusalCount;
    TButton* const ButtonExport;
    TCheckBox* const CheckBoxHeadline;
    RefusalGridModel Grid;

private:
    DatabasePageContext context_;
    std::function<int()> separatorIndex_;
    bool settingByCode_ = false;
};

}  // namespace korvel
