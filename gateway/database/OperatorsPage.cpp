/*
 * Drives the operators tab. A list holds the operator numbers found in the dispensing data, and a
 * three-digit number label is set from that list or moved by the up and down buttons. A name field
 * shows and saves the T_USER name of the label's number. Each handler that changes the label then
 * calls ShowName, so the field follows the label. Database work is skipped while context_ reports
 * the database closed. After a successful save the save button shows the ok caption until
 * ButtonSaveUserExit restores the save caption. The name field puts back its earlier text when it
 * is left empty.
 */
#include "database/OperatorsPage.h"

#include "database/Operators.h"
#include "platform/Dialogs.h"

namespace korvel {

// All controls are children of this QObject and are deleted with the page.
OperatorsPage::OperatorsPage(DatabasePageContext context, QObject* parent)
    : QObject(parent)
    , LabelOperatorList(new TLabel(QStringLiteral("LabelOperatorList"), 6010, this))
    , ListBoxOperators(new TComboBox(QStringLiteral("ListBoxOperators"), 0, this))
    , LabelUserNumberCaption(new TLabel(QStringLiteral("LabelUserNumberCaption"), 6020, this))
    , LabelUserNumber(new TLabel(QStringLiteral("LabelUserNumber"), 0, this))
    , ButtonUserUp(new TButton(QStringLiteral("ButtonUserUp"), 0, this))
    , ButtonUserDown(new TButton(QStringLiteral("ButtonUserDown"), 0, this))
    , LabelUserName(new TLabel(QStringLiteral("LabelUserName"), 6030, this))
    , EditUserName(new TEdit(QStringLiteral("EditUserName"), 0, this))
    , ButtonSaveUser(new TButton(QStringLiteral("ButtonSaveUser"), 0, this))
    , context_(std::move(context))
{
    LabelUserNumber->setCaption(QStringLiteral("001"));
    ButtonUserUp->setCaption(QStringLiteral("▲"));
    ButtonUserDown->setCaption(QStringLiteral("▼"));
    // captions_ is still default-constructed here; setButtonCaptions later replaces the caption.
    ButtonSaveUser->setCaption(captions_.save);
    connect(ListBoxOperators, &TComboBox::onChange, this, &OperatorsPage::ListBoxOperatorsClick);
    connect(ButtonUserUp, &TButton::onClick, this, &OperatorsPage::ButtonUserUpClick);
    connect(ButtonUserDown, &TButton::onClick, this, &OperatorsPage::ButtonUserDownClick);
    connect(ButtonSaveUser, &TButton::onClick, this, &OperatorsPage::ButtonSaveUserClick);
}

void OperatorsPage::setButtonCaptions(const ButtonCaptions& captions)
{
    captions_ = captions;
    ButtonSaveUser->setCaption(captions_.save);
}

void OperatorsPage::Focus(TControl* control)
{
    // focused_ is set before the signal, so a receiver that asks Focused() already sees the new
    // control.
    focused_ = control;
    emit focusRequested(control);
}

void OperatorsPage::TabSheetOperatorsShow()
{
    if (!context_.databaseOpen())
        return;
    // Read before the items are replaced, so the same operator can be reselected after the
    // refresh.
    const QString remembered = ListBoxOperators->Text();
    QStringList numbers = dispensingOperatorNumbers(*context_.db);
    // With no dispensing data the list still offers "000" to select.
    if (numbers.isEmpty()) {
        ListBoxOperators->setItems({QStringLiteral("000")});
        ListBoxOperators->setItemIndex(0);
    } else {
        ListBoxOperators->setItems(numbers);
        // A remembered number that is no longer listed gives indexOf -1, which is passed on as the
        // index. The label is not changed here, so ShowName shows the name of the number the label
        // already holds.
        ListBoxOperators->setItemIndex(remembered.isEmpty() ? 0 : int(numbers.indexOf(remembered)));
    }
    ShowName();
}

void OperatorsPage::ShowName()
{
    if (context_.databaseOpen())
        EditUserName->setText(ShowUserNameNumber(*context_.db, LabelUserNumber->Caption(), context_.writeLog));
}

void OperatorsPage::ListBoxOperatorsClick()
{
    // Empty text changes nothing. A numeric entry is padded to three digits ("7" → "007"), and any
    // other text goes to the label unchanged.
    const QString number = ListBoxOperators->Text();
    if (number.isEmpty())
        return;
    bool ok = false;
    const int value = number.toInt(&ok);
    LabelUserNumber->setCaption(ok ? QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0')) : number);
    ShowName();
}

void OperatorsPage::StepNumber(int delta)
{
    LabelUserNumber->setCaption(stepOperatorNumber(LabelUserNumber->Caption(), delta));
    ShowName();
}

void OperatorsPage::ButtonUserUpClick()
{
    StepNumber(1);
}

void OperatorsPage::ButtonUserDownClick()
{
    StepNumber(-1);
}

void OperatorsPage::ButtonSaveUserClick()
{
    // A blank or whitespace-only name is never saved. The field gets the focus, and this check
    // runs even while the database is closed.
    const QString name = EditUserName->Text().trimmed();
    if (name.isEmpty()) {
        Focus(EditUserName);
        return;
    }
    if (!context_.databaseOpen())
        return;
    QString error;
    // The number saved is the label's, not the list's selection.
    if (!saveUsername(*context_.db, LabelUserNumber->Caption(), name, &error)) {
        context_.log(QStringLiteral("SaveUsername:ERROR ") + error);
        Dialogs::messageBox(error, ButtonSaveUser->Caption(), DlgOk, DialogIcon::Error);
        return;
    }
    // The ok caption stays until ButtonSaveUserExit sets the save caption again.
    ButtonSaveUser->setCaption(captions_.ok);
}

void OperatorsPage::ButtonSaveUserExit()
{
    ButtonSaveUser->setCaption(captions_.save);
}

void OperatorsPage::EditUserNameEnter()
{
    fieldCopy_ = EditUserName->Text();
}

void OperatorsPage::EditUserNameExit()
{
    // Only a truly empty field is restored; whitespace counts as text.
    if (EditUserName->Text().isEmpty())
        EditUserName->setText(fieldCopy_);
}

}  // namespace korvel
