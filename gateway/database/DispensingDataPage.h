#pragma once
// The "Abgabedaten" tab: the grid of stored dispensings with automatic refresh, the date
// and order filter, sorting by column title and the export.

#include "database/DatabasePageContext.h"
#include "database/DateTimePicker.h"
#include "database/DispensingGridModel.h"
#include "platform/Controls.h"

#include <QObject>

#include <functional>

namespace korvel {

class DispensingDataPage : public QObject {
    Q_OBJECT
public:
    DispensingDataPage(DatabasePageContext context, QObject* parent = nullptr);

    // The grid reads through a connection of its own, so an open page of rows never
    // holds up writes on the main connection.
    SqliteDatabase* gridDatabase() const { return gridDb_; }
    void setGridConnection(SqliteDatabase* gridConnection);
    // The export separator index (settings ORDER/Separator, the separator list).
    void setSeparatorIndexSource(std::function<int()> source) { separatorIndex_ = std::move(source); }
    // Column titles 0 to 8 take language texts 2010 and 3010-3080.
    static QList<int> ColumnTitleNumbers();
    void ApplyColumnTitles(const std::function<QString(int)>& text);

    // Start state: automatic refresh on, the last seven days in the pickers, grid open
    // when there is a database.
    void Start();

    // ---- Handlers ------------------------------------------------------------------------
    void CheckBoxAutoUpdateClick();
    void DateTimePickerChange();
    void EditOrderSearchChange();
    // The search field's key filter: false drops the key.
    static bool EditOrderSearchKeyPress(QChar key);
    // After a stored dispensing: refresh in automatic mode.
    void DatenAktualisieren();
    // TimerGrid saw a new day.
    void DayChanged();
    void TabSheetDispensingShow();
    void DBGridTitleClick(int column);
    void ButtonExportClick();

    // ---- Controls ------------------------------------------------------------------------
    TCheckBox* const CheckBoxAutoUpdate;
    TLabel* const LabelPeriod;
    TDateTimePicker* const DateTimePickerStart;
    TDateTimePicker* const DateTimePickerEnd;
    TLabel* const LabelOrderSearch;
    TEdit* const EditOrderSearch;
    TLabel* const LabelSeparator;
    TButton* const ButtonExport;
    TCheckBox* const CheckBoxHeadline;
    DispensingGridModel DBGrid;

signals:
    // Long work (export) runs: show the hourglass.
    void busyChanged(bool busy);

private:
    void ResetPickers();
    void RunQuery(const QString& search, const QString& suffix);
    void UpdateFilterEnabled();

    DatabasePageContext context_;
    SqliteDatabase* gridDb_ = nullptr;
    std::function<int()> separatorIndex_;
    bool settingByCode_ = false;
    QString lastSearchText_;
};

}  // namespace korvel
