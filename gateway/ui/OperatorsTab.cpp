// The operators page: who has dispensed, and the name of one operator number.

#include "order/FrmMain.h"
#include "ui/Bind.h"
#include "ui/DatabaseTabs.h"
#include "ui/FocusEvents.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvel {

namespace {

// The operator list as a list box: items and selection follow the model.
QListWidget* bindListBox(TComboBox* list, QWidget* parent)
{
    auto* box = new QListWidget(parent);
    // Items are rebuilt only when their texts differ from the model's, so an update with the same
    // items keeps the widget's list intact.
    const auto sync = [list, box] {
        // Blocking stops the programmatic clear and setCurrentRow from emitting currentRowChanged
        // and selecting in the model again.
        const QSignalBlocker block(box);
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown << box->item(i)->text();
        if (shown != list->Items()) {
            box->clear();
            box->addItems(list->Items());
        }
        // An ItemIndex of -1 clears the current row.
        box->setCurrentRow(list->ItemIndex());
    };
    sync();
    QObject::connect(list, &TControl::changed, box, sync);
    // Only a row that differs from the model's index is forwarded, which stops a sync-driven
    // change from selecting again.
    QObject::connect(box, &QListWidget::currentRowChanged, list, [list](int row) {
        if (row != list->ItemIndex())
            list->select(row);
    });
    // A click on the entry already selected copies it again (the row does not change).
    QObject::connect(box, &QListWidget::itemClicked, list, [list, box](QListWidgetItem* item) {
        // Rows that differ are already handled through currentRowChanged; this handler only
        // repeats the selection of the current row.
        const int row = box->row(item);
        if (row == list->ItemIndex())
            list->select(row);
    });
    return box;
}

}  // namespace

QWidget* BuildOperatorsTab(TFormMain& form)
{
    OperatorsPage& operators = *form.Operators;
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);

    auto* listColumn = new QVBoxLayout;
    QLabel* listTitle = BindLabel(operators.LabelOperatorList, page);
    listTitle->setWordWrap(false);
    listColumn->addWidget(listTitle);
    QListWidget* list = bindListBox(operators.ListBoxOperators, page);
    // Limits the list to the width of 14 digits in its font.
    list->setMaximumWidth(list->fontMetrics().horizontalAdvance(QStringLiteral("00000000000000")));
    listColumn->addWidget(list, 1);
    layout->addLayout(listColumn);

    auto* edit = new QFormLayout;
    auto* number = new QHBoxLayout;
    QPushButton* down = BindButton(operators.ButtonUserDown, page);
    QPushButton* up = BindButton(operators.ButtonUserUp, page);
    for (QPushButton* button : {down, up})
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("▲")) * 4);
    number->addWidget(down);
    QLabel* shown = BindLabel(operators.LabelUserNumber, page);
    QFont bold = shown->font();
    bold.setBold(true);
    shown->setFont(bold);
    number->addWidget(shown);
    number->addWidget(up);
    number->addStretch();
    edit->addRow(BindLabel(operators.LabelUserNumberCaption, page), number);
    QLineEdit* name = BindEdit(operators.EditUserName, page);
    // Names hold at most 30 characters, and the field is about 24 'M' widths wide.
    name->setMaxLength(30);
    name->setMaximumWidth(name->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 24);
    // Focus in and focus out of the name field call the model's enter and exit handlers.
    OnFocusChange(
        name, [&operators] { operators.EditUserNameEnter(); }, [&operators] { operators.EditUserNameExit(); });
    edit->addRow(BindLabel(operators.LabelUserName, page), name);
    QPushButton* save = BindButton(operators.ButtonSaveUser, page);
    // The save button only reports its focus leaving; focus entering is not forwarded.
    OnFocusChange(save, {}, [&operators] { operators.ButtonSaveUserExit(); });
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(save);
    saveRow->addStretch();
    edit->addRow(QString(), saveRow);
    auto* right = new QVBoxLayout;
    right->addLayout(edit);
    right->addStretch();
    layout->addLayout(right, 1);

    // The model asks for the caret through focusRequested, and the name field takes it.
    QObject::connect(&operators, &OperatorsPage::focusRequested, name, [name] { name->setFocus(); });
    return page;
}

QGroupBox* BuildPasswordChangeGroup(AdminLogin& admin, QWidget* parent)
{
    QGroupBox* group = BindGroupBox(admin.GroupBoxPassword, parent);
    auto* form = new QFormLayout(group);
    QLineEdit* old = BindEdit(admin.EditOldPassword, group);
    QLineEdit* fresh = BindEdit(admin.EditNewPassword, group);
    QLineEdit* confirm = BindEdit(admin.EditConfirmPassword, group);
    // All three password fields show masked input.
    for (QLineEdit* field : {old, fresh, confirm})
        field->setEchoMode(QLineEdit::Password);
    form->addRow(BindLabel(admin.LabelOldPassword, group), old);
    form->addRow(BindLabel(admin.LabelNewPassword, group), fresh);
    form->addRow(BindLabel(admin.LabelConfirmPassword, group), confirm);
    QPushButton* save = BindButton(admin.ButtonSavePassword, group);
    // Only focus leaving the save button reaches the model.
    OnFocusChange(save, {}, [&admin] { admin.ButtonSavePasswordExit(); });
    form->addRow(QString(), save);
    // Requests for the old or new password control move focus to the matching field; any other
    // control, the confirm field included, is ignored.
    QObject::connect(&admin, &AdminLogin::focusRequested, group, [&admin, old, fresh](TControl* control) {
        if (control == admin.EditOldPassword)
            old->setFocus();
        else if (control == admin.EditNewPassword)
            fresh->setFocus();
    });
    return group;
}

}  // namespace korvel
