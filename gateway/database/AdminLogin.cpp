#include "database/AdminLogin.h"

namespace korvel {

namespace {

const QString kSection = QStringLiteral("SETTING");
const QString kKey = QStringLiteral("PWD");

} // namespace

AdminLogin::AdminLogin(DatabasePageContext context, TEdit* passwordField, TButton* adminButton, QObject* parent)
    : QObject(parent),
      EditAdminPasswort(passwordField),
      ButtonAdmin(adminButton),
      GroupBoxPassword(new TControl(TControl::Kind::GroupBox, QStringLiteral("GroupBoxPassword"), 4082, this)),
      LabelOldPassword(new TLabel(QStringLiteral("LabelOldPassword"), 4084, this)),
      EditOldPassword(new TEdit(QStringLiteral("EditOldPassword"), 0, this)),
      LabelNewPassword(new TLabel(QStringLiteral("LabelNewPassword"), 4085, this)),
      EditNewPassword(new TEdit(QStringLiteral("EditNewPassword"), 0, this)),
      LabelConfirmPassword(new TLabel(QStringLiteral("LabelConfirmPassword"), 4086, this)),
      EditConfirmPassword(new TEdit(QStringLiteral("EditConfirmPassword"), 0, this)),
      ButtonSavePassword(new TButton(QStringLiteral("ButtonSavePassword"), 0, this)),
      context_(std::move(context))
{
    setButtonCaptions(captions_);
    connect(ButtonAdmin, &TButton::onClick, this, &AdminLogin::ButtonAdminClick);
    connect(ButtonSavePassword, &TButton::onClick, this, &AdminLogin::ButtonSavePasswordClick);
}

void AdminLogin::setButtonCaptions(const ButtonCaptions& captions)
{
    captions_ = captions;
    ButtonAdmin->setCaption(loggedIn_ ? captions_.logout : captions_.login);
    ButtonSavePassword->setCaption(captions_.speichern);
}

void AdminLogin::setLockedControls(TControl* refreshButton, QList<TControl*> tabs)
{
    refreshButton_ = refreshButton;
    lockedTabs_ = std::move(tabs);
}

void AdminLogin::Focus(TControl* control)
{
    focused_ = control;
    emit focusRequested(control);
}

void AdminLogin::Start(const QString& administrator)
{
    AdminAnmeldung(administrator.isEmpty());
}

void AdminLogin::AdminAnmeldung(bool loggedIn)
{
    context_.log(QStringLiteral("AdminAnmeldung..."));
    loggedIn_ = loggedIn;
    if (refreshButton_)
        refreshButton_->setEnabled(loggedIn);
    for (TControl* tab : lockedTabs_)
        tab->setVisible(loggedIn);
    EditAdminPasswort->setEnabled(!loggedIn);
    ButtonAdmin->setCaption(loggedIn ? captions_.logout : captions_.login);
    emit loggedInChanged(loggedIn);
}

QString AdminLogin::StoredPassword() const
{
    const QString fallback = QString::fromLatin1(kDefaultAdminPassword);
    return context_.iniLesen ? context_.iniLesen(kSection, kKey, fallback) : fallback;
}

void AdminLogin::ButtonAdminClick()
{
    if (ButtonAdmin->Caption() != captions_.logout)
        AdminAnmeldung(StoredPassword() == EditAdminPasswort->Text());
    else
        AdminAnmeldung(false);
    EditAdminPasswort->setText({});
    if (EditAdminPasswort->Enabled())
        Focus(EditAdminPasswort);
}

void AdminLogin::ButtonSavePasswordClick()
{
    if (EditOldPassword->Text() != StoredPassword()) {
        Focus(EditOldPassword);
        return;
    }
    if (EditNewPassword->Text() != EditConfirmPassword->Text()) {
        Focus(EditNewPassword);
        return;
    }
    if (!context_.iniSchreiben || !context_.iniSchreiben(kSection, kKey, EditNewPassword->Text()))
        return;  // the settings helper has shown why
    ButtonSavePassword->setCaption(captions_.ok.toUpper());
    for (TEdit* field : {EditOldPassword, EditNewPassword, EditConfirmPassword})
        field->setText({});
}

void AdminLogin::ButtonSavePasswordExit()
{
    ButtonSavePassword->setCaption(captions_.speichern);
}

} // namespace korvel
