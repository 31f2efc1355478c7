/*
 * Creates Qt widgets for control models and ties each pair together both ways. Each Bind function
 * makes a widget and hands it to follow, which copies caption, hint, visibility and enabled state
 * at once and again on every changed signal of the model. A widget's own state (checked, items,
 * text) is copied inside its caption setter, so it is refreshed on the same signal. The user's
 * signal is then connected back to a model method such as click, select or setText. Signals are
 * blocked during model-driven updates, so these do not come back as user actions.
 */
#include "ui/Bind.h"

#include "platform/Controls.h"
#include "platform/ListView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeView>

namespace korvel {

namespace {

// Caption, hint, visibility and enabled state now and after every change of the model.
template <typename Widget, typename SetCaption>
Widget* follow(TControl* control, Widget* widget, SetCaption setCaption)
{
    // The widget takes the model's object name, so it can be looked up by the same name.
    widget->setObjectName(control->objectName());
    // The connection below uses the widget as its context, so sync stops being called once the
    // widget is destroyed.
    auto sync = [control, widget, setCaption] {
        setCaption(widget, control->Caption());
        widget->setToolTip(control->Hint());
        widget->setHidden(!control->Visible());
        widget->setEnabled(control->Enabled());
    };
    // Runs once now, so the widget starts in the model's state and not in Qt's defaults.
    sync();
    QObject::connect(control, &TControl::changed, widget, sync);
    return widget;
}

// Caption setter for widgets that show no caption, such as the memo.
void noCaption(QWidget*, const QString&)
{
}

}  // namespace

QLabel* BindLabel(TControl* control, QWidget* parent)
{
    auto* label = new QLabel(parent);
    return follow(control, label, [](QLabel* w, const QString& text) { w->setText(text); });
}

QPushButton* BindButton(TButton* control, QWidget* parent)
{
    auto* button =
        follow(control, new QPushButton(parent), [](QPushButton* w, const QString& text) { w->setText(text); });
    // Clicks only call the model's click; the model decides what follows.
    QObject::connect(button, &QPushButton::clicked, control, &TButton::click);
    return button;
}

QCheckBox* BindCheckBox(TCheckBox* control, QWidget* parent)
{
    auto* box = follow(control, new QCheckBox(parent), [control](QCheckBox* w, const QString& text) {
        w->setText(text);
        // Blocked so that a model-driven check change emits none of the box's signals.
        const QSignalBlocker block(w);
        w->setChecked(control->Checked());
    });
    // Qt has already toggled the box when clicked fires; after the model's click the box is set
    // back to the model's Checked, so the model's value wins. If the model ignores the click, the
    // box returns to its old state.
    QObject::connect(box, &QCheckBox::clicked, control, [control, box] {
        control->click();
        const QSignalBlocker block(box);
        box->setChecked(control->Checked());
    });
    return box;
}

QComboBox* BindComboBox(TComboBox* control, QWidget* parent)
{
    auto* combo = follow(control, new QComboBox(parent), [control](QComboBox* w, const QString&) {
        const QSignalBlocker block(w);
        // Editability changes only when it differs. Qt creates a new line edit each time the combo
        // becomes editable, and that line edit is connected here, handing its text to enterText
        // when editing finishes.
        if (w->isEditable() != control->Editable()) {
            w->setEditable(control->Editable());
            if (QLineEdit* typed = w->lineEdit())
                QObject::connect(typed, &QLineEdit::editingFinished, control,
                                 [control, typed] { control->enterText(typed->text()); });
        }
        // Items are replaced only when the shown list differs from the model's, because clear and
        // addItems would reset the current index and the typed text on every sync.
        QStringList shown;
        for (int i = 0; i < w->count(); ++i)
            shown << w->itemText(i);
        if (shown != control->Items()) {
            w->clear();
            w->addItems(control->Items());
        }
        // Set on every sync; an ItemIndex of -1 leaves no item selected.
        w->setCurrentIndex(control->ItemIndex());
    });
    // activated fires only on the user's choice, never on setCurrentIndex, so the sync above does
    // not call select.
    QObject::connect(combo, &QComboBox::activated, control, &TComboBox::select);
    return combo;
}

QLineEdit* BindEdit(TEdit* control, QWidget* parent)
{
    auto* edit = follow(control, new QLineEdit(parent), [control](QLineEdit* w, const QString&) {
        // Set only when it differs, so a sync while the user types does not move the cursor to the
        // end.
        if (w->text() != control->Text())
            w->setText(control->Text());
    });
    // A MaxLength of 0 or less keeps Qt's default limit.
    if (control->MaxLength() > 0)
        edit->setMaxLength(control->MaxLength());
    // textEdited, unlike textChanged, fires only on the user's typing, so the model's own setText
    // in sync does not echo back.
    QObject::connect(edit, &QLineEdit::textEdited, control, &TEdit::setText);
    return edit;
}

QGroupBox* BindGroupBox(TControl* control, QWidget* parent)
{
    return follow(control, new QGroupBox(parent), [](QGroupBox* w, const QString& text) { w->setTitle(text); });
}

QGroupBox* BindRadioGroup(TComboBox* control, QWidget* parent, Qt::Orientation orientation)
{
    auto* box = new QGroupBox(parent);
    auto* layout = new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, box);
    auto* buttons = new QButtonGroup(box);
    follow(control, box, [control, buttons, layout](QGroupBox* w, const QString& title) {
        w->setTitle(title);
        const QStringList& items = control->Items();
        // Radios are only ever added, with ids 0, 1, 2 in order of creation, so an id equals its
        // item index. A shorter list hides the extras: with 3 radios and 2 items, id 2 is hidden.
        while (buttons->buttons().size() < items.size()) {
            auto* radio = new QRadioButton(w);
            buttons->addButton(radio, static_cast<int>(buttons->buttons().size()));
            layout->addWidget(radio);
        }
        for (QAbstractButton* radio : buttons->buttons()) {
            const int i = buttons->id(radio);
            radio->setHidden(i >= items.size());
            if (i < items.size())
                radio->setText(items[i]);
            const QSignalBlocker block(radio);
            // The radio whose id equals ItemIndex is checked; with -1 no id matches.
            radio->setChecked(i == control->ItemIndex());
        }
    });
    // idClicked passes the radio's id, which is its item index, straight to select.
    QObject::connect(buttons, &QButtonGroup::idClicked, control, &TComboBox::select);
    return box;
}

QPlainTextEdit* BindMemo(TMemo* control, QWidget* parent)
{
    auto* memo = follow(control, new QPlainTextEdit(parent), noCaption);
    // Read-only: the lines come only from the model's text and lineAppended.
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // At most 5000 lines are kept; older lines are dropped from the top.
    memo->setMaximumBlockCount(5000);
    memo->setPlainText(control->Text());
    // The scroll bar value is saved before the append and restored after it when scroll is false,
    // so a reader stays where they were.
    QObject::connect(control, &TMemo::lineAppended, memo, [memo](const QString& line, bool scroll) {
        QScrollBar* bar = memo->verticalScrollBar();
        const int kept = bar->value();
        memo->appendPlainText(line);
        if (!scroll)
            bar->setValue(kept);
    });
    QObject::connect(control, &TMemo::cleared, memo, &QPlainTextEdit::clear);
    return memo;
}

// The ListView is the model itself; rows are flat (no root decoration), selected whole, and the
// last column takes the spare width.
QTreeView* BindListView(ListView* list, QWidget* parent)
{
    auto* view = new QTreeView(parent);
    view->setModel(list);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAlternatingRowColors(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->header()->setStretchLastSection(true);
    view->header()->setDefaultSectionSize(80);
    return view;
}

}  // namespace korvel
