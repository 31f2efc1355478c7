// The refusal page: period, grid of refused releases, export row.

#include "order/FrmMain.h"
#include "ui/Bind.h"
#include "ui/DatabaseTabs.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace korvel {

// Builds the refusal page: a filter row (period pickers and count), the refused-releases table,
// and an export row. In the export row, the separator label comes from the dispensing data page,
// while the combo box is the main form's own ComboBoxSeparator.
QWidget* BuildRefusalTab(TFormMain& form)
{
    RefusalPage& refusals = *form.Refusals;
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* filter = new QHBoxLayout;
    filter->addWidget(BindLabel(refusals.LabelRefusalPeriod, page));
    filter->addWidget(BindDatePicker(refusals.DateTimePickerStart, page));
    filter->addWidget(BindDatePicker(refusals.DateTimePickerEnd, page));
    filter->addSpacing(12);
    filter->addWidget(BindLabel(refusals.LabelRefusalCountCaption, page));
    filter->addWidget(BindLabel(refusals.LabelRefusalCount, page));
    filter->addStretch();
    layout->addLayout(filter);

    auto* grid = new QTableView(page);
    // The view only shows refusals.Grid; the model belongs to the refusal page object.
    grid->setModel(&refusals.Grid);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setAlternatingRowColors(true);
    grid->setWordWrap(false);
    // Each row is the font height plus 6 pixels.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setStretchLastSection(true);
    // Columns are refitted after each model reset, and once right away for the rows present now.
    QObject::connect(&refusals.Grid, &QAbstractItemModel::modelReset, grid,
                     [grid] { grid->resizeColumnsToContents(); });
    grid->resizeColumnsToContents();
    // The corner button selects all rows; its text names it for screen readers.
    if (auto* corner = grid->findChild<QAbstractButton*>())
        corner->setText(QStringLiteral("#"));
    // The table takes all height left over by the two rows.
    layout->addWidget(grid, 1);

    auto* exportRow = new QHBoxLayout;
    exportRow->addWidget(BindLabel(form.DispensingData->LabelSeparator, page));
    exportRow->addWidget(BindComboBox(form.ComboBoxSeparator, page));
    exportRow->addWidget(BindCheckBox(refusals.CheckBoxHeadline, page));
    exportRow->addStretch();
    exportRow->addWidget(BindButton(refusals.ButtonExport, page));
    layout->addLayout(exportRow);
    return page;
}

}  // namespace korvel
