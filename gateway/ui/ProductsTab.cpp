// The products page: one controller's ten points, and one quality's name.

#include "order/FrmMain.h"
#include "ui/Bind.h"
#include "ui/DatabaseTabs.h"
#include "ui/FocusEvents.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvel {

namespace {

// Builds a row of down button, bold value label and up button, followed by a stretch. Both buttons
// are four ▲ glyphs wide. The label is at least as wide as "0000", so a growing value does not
// shift the buttons.
QHBoxLayout* stepper(TLabel* value, TButton* down, TButton* up, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    QPushButton* downButton = BindButton(down, parent);
    QPushButton* upButton = BindButton(up, parent);
    for (QPushButton* button : {downButton, upButton})
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("▲")) * 4);
    row->addWidget(downButton);
    QLabel* shown = BindLabel(value, parent);
    shown->setAlignment(Qt::AlignCenter);
    shown->setMinimumWidth(shown->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
    QFont bold = shown->font();
    bold.setBold(true);
    shown->setFont(bold);
    row->addWidget(shown);
    row->addWidget(upButton);
    row->addStretch();
    return row;
}

// Puts a header row in row 0 and each point i in row i + 1, with quality, hose and tank combos and
// a save button. For example, point 0 sits in grid row 1, and leaving its save button calls
// ButtonSavePointExit(0).
QWidget* pointGrid(ProductsPage& products, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* grid = new QGridLayout(box);
    grid->addWidget(BindLabel(products.LabelPointCaption, box), 0, 0);
    grid->addWidget(BindLabel(products.LabelQualityColumn, box), 0, 1);
    grid->addWidget(BindLabel(products.LabelHoseColumn, box), 0, 2);
    grid->addWidget(BindLabel(products.LabelTankColumn, box), 0, 3);
    for (int row = 0; row < ProductsPage::kPoints; ++row) {
        const size_t i = size_t(row);
        grid->addWidget(BindLabel(products.LabelPoint[i], box), row + 1, 0);
        grid->addWidget(BindComboBox(products.ComboBoxQuality[i], box), row + 1, 1);
        grid->addWidget(BindComboBox(products.ComboBoxHose[i], box), row + 1, 2);
        grid->addWidget(BindComboBox(products.ComboBoxTank[i], box), row + 1, 3);
        QPushButton* save = BindButton(products.ButtonSavePoint[i], box);
        // row is captured by value, so each save button passes its own point index.
        OnFocusChange(save, {}, [&products, row] { products.ButtonSavePointExit(row); });
        grid->addWidget(save, row + 1, 4);
    }
    return box;
}

// Holds the quality stepper, the name and item-number edits with a length note under each, the
// save button and the family labels. Both edits report focus entry and exit to the products page
// with their own control.
QGroupBox* qualityGroup(ProductsPage& products, QWidget* parent)
{
    QGroupBox* group = BindGroupBox(products.GroupBoxQuality, parent);
    auto* form = new QFormLayout(group);
    form->addRow(stepper(products.LabelQuality, products.ButtonQualityDown, products.ButtonQualityUp, group));
    QLineEdit* name = BindEdit(products.EditQualityName, group);
    QLineEdit* item = BindEdit(products.EditItemNumber, group);
    for (auto [edit, model] : {std::pair{name, products.EditQualityName}, std::pair{item, products.EditItemNumber}}) {
        OnFocusChange(
            edit, [&products, model] { products.EditFieldEnter(model); },
            [&products, model] { products.EditFieldExit(model); });
    }
    form->addRow(BindLabel(products.LabelQualityName, group), name);
    form->addRow(QString(), BindLabel(products.LabelLengthNote1, group));
    form->addRow(BindLabel(products.LabelItemNumber, group), item);
    form->addRow(QString(), BindLabel(products.LabelLengthNote2, group));
    QPushButton* save = BindButton(products.ButtonSaveQuality, group);
    OnFocusChange(save, {}, [&products] { products.ButtonSaveQualityExit(); });
    form->addRow(save);
    for (TLabel* family : products.LabelFamily)
        form->addRow(BindLabel(family, group));
    // A focus request for EditItemNumber focuses the item edit; any other control focuses the name
    // edit.
    QObject::connect(&products, &ProductsPage::focusRequested, group, [name, item, &products](TControl* control) {
        (control == products.EditItemNumber ? item : name)->setFocus();
    });
    return group;
}

}  // namespace

// The left column (address stepper and point grid) and the quality group share extra width 3:2, so
// the left side gets three fifths.
QWidget* BuildProductsTab(TFormMain& form)
{
    ProductsPage& products = *form.Products;
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* points = new QVBoxLayout;
    auto* address = new QHBoxLayout;
    address->addWidget(BindLabel(products.LabelAddressCaption, page));
    address->addLayout(stepper(products.LabelAddress, products.ButtonAddressDown, products.ButtonAddressUp, page));
    address->addStretch();
    points->addLayout(address);
    points->addWidget(pointGrid(products, page));
    points->addStretch();
    layout->addLayout(points, 3);
    layout->addWidget(qualityGroup(products, page), 2);
    return page;
}

}  // namespace korvel
