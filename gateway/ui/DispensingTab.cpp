// The dispensing-data page: filter row, grid, export row.

#include "order/FrmMain.h"
#include "ui/Bind.h"
#include "ui/DatabaseTabs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace korvel {

// The edit shows dd.MM.yyyy and opens a calendar popup.
QDateEdit* BindDatePicker(TDateTimePicker* picker, QWidget* parent)
{
    auto* edit = new QDateEdit(parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    const auto sync = [picker, edit] {
        // Blocked so that a date set from the model emits none of the edit's signals.
        const QSignalBlocker block(edit);
        edit->setDate(picker->Date());
        edit->setEnabled(picker->Enabled());
        edit->setHidden(!picker->Visible());
    };
    sync();
    QObject::connect(picker, &TControl::changed, edit, sync);
    // userDateChanged fires only on the user's edits and never on setDate, so choose is not called
    // by sync.
    QObject::connect(edit, &QDateEdit::userDateChanged, picker, &TDateTimePicker::choose);
    return edit;
}

namespace {

// The page's grid model in a single-row, whole-row-selection table whose current row is mirrored
// with the model both ways.
QTableView* bindGrid(DispensingDataPage& page, QWidget* parent)
{
    auto* grid = new QTableView(parent);
    grid->setModel(&page.DBGrid);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setSectionsClickable(true);
    // Column widths are fitted again on each model reset, since they depend on the new data.
    QObject::connect(&page.DBGrid, &QAbstractItemModel::modelReset, grid, [grid] { grid->resizeColumnsToContents(); });
    // The page gets the clicked column's index through DBGridTitleClick.
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, &page,
                     &DispensingDataPage::DBGridTitleClick);
    // The view's current row goes to the model, which may emit currentRowChanged back.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, &page.DBGrid,
                     [&page](const QModelIndex& current) { page.DBGrid.setCurrentRow(current.row()); });
    QObject::connect(&page.DBGrid, &DispensingGridModel::currentRowChanged, grid, [grid](int row) {
        // Ignores -1 and a row that is already current; the second check stops the view and the
        // model from echoing each other.
        if (row >= 0 && grid->currentIndex().row() != row)
            grid->selectRow(row);
    });
    grid->resizeColumnsToContents();
    // The corner button selects all rows; its text names it for screen readers.
    if (auto* corner = grid->findChild<QAbstractButton*>())
        corner->setText(QStringLiteral("#"));
    return grid;
}

}  // namespace

QWidget* BuildDispensingTab(TFormMain& form)
{
    // The page's widgets are all bound to the DispensingData model of the form.
    DispensingDataPage& data = *form.DispensingData;
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* filter = new QHBoxLayout;
    filter->addWidget(BindCheckBox(data.CheckBoxAutoUpdate, page));
    filter->addSpacing(12);
    filter->addWidget(BindLabel(data.LabelPeriod, page));
    filter->addWidget(BindDatePicker(data.DateTimePickerStart, page));
    filter->addWidget(BindDatePicker(data.DateTimePickerEnd, page));
    filter->addSpacing(12);
    filter->addWidget(BindLabel(data.LabelOrderSearch, page));
    QLineEdit* search = BindEdit(data.EditOrderSearch, page);
    // Only the keys the search allows; the page filters pasted text the same way.
    search->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[ 0-9A-Za-zÄÖÜäöü]*")), search));
    filter->addWidget(search, 1);
    layout->addLayout(filter);

    // Stretch 1 gives the grid all spare height between the filter and export rows.
    layout->addWidget(bindGrid(data, page), 1);

    auto* exportRow = new QHBoxLayout;
    exportRow->addWidget(BindLabel(data.LabelSeparator, page));
    // The separator combo belongs to the form, not to this page's model.
    exportRow->addWidget(BindComboBox(form.ComboBoxSeparator, page));
    exportRow->addWidget(BindCheckBox(data.CheckBoxHeadline, page));
    exportRow->addStretch();
    exportRow->addWidget(BindButton(data.ButtonExport, page));
    layout->addLayout(exportRow);

    // Qt stacks override cursors, so each busy true must be followed by a busy false, or the wait
    // cursor stays.
    QObject::connect(&data, &DispensingDataPage::busyChanged, page, [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
    return page;
}

}  // namespace korvel
