#pragma once
// The "Bediener" tab: operators who have dispensed, the three-digit number stepper and
// the name of the shown number.

#include "database/DatabasePageContext.h"
#include "platform/Controls.h"

#include <QObject>

namespace korvel {

class OperatorsPage : public QObject {
    Q_OBJECT
public:
    OperatorsPage(DatabasePageContext context, QObject* parent = nullptr);
    void setButtonCaptions(const ButtonCaptions& captions);

    void TabSheetOperatorsShow();
    void ListBoxOperatorsClick();
    void ButtonUserUpClick();
    void ButtonUserDownClick();
    void ButtonSaveUserClick();
    // Leaving the save button.
    void ButtonSaveUserExit();
    // Field copy: entering remembers the text, leaving it empty puts it back.
    void EditUserNameEnter();
    void EditUserNameExit();
    // Shows the name of the label's number in the name field.
    void ShowName();

    TLabel* const LabelOperatorList;
    TComboBox* const ListBoxOperators;
    TLabel* const LabelUserNumberCaption;
    TLabel* const LabelUserNumber;
    TButton* const ButtonUserUp;
    TButton* const ButtonUserDown;
    TLabel* const LabelUserName;
    TEdit* const EditUserName;
    TButton* const ButtonSaveUser;

    // The control that should have the focus (the GUI moves it there).
    TControl* Focused() const { return focused_; }

signals:
    void focusRequested(TControl* control);

private:
    void Focus(TControl* control);
    void StepNumber(int delta);

    DatabasePageContext context_;
    ButtonCaptions captions_;
    QString fieldCopy_;  // FELDKOPIE
    TControl* focused_ = nullptr;
};

}  // namespace korvel
