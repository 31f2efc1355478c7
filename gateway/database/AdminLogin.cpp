/*
 * Handles administrator login on the database page. The entered password is checked against the
 * SETTING/PWD value through the context's settings callbacks, and the result locks or unlocks the
 * refresh button and tabs given by setLockedControls. ButtonAdminClick logs in or out, and a
 * stored clear value is replaced by its hash on the first matching login. ButtonSavePasswordClick
 * checks the old password, compares the new one with its confirmation and stores only a hash.
 * loggedIn_ and captions_ are shared by these paths.
 */
#include "database/AdminLogin.h"

#include "database/AdminPassword.h"

namespace korvel {

namespace {

const QString kSection = QStringLiteral("SETTING");
const QString kKey = QStringLiteral("PWD");
// Read default that no settings line can hold: tells a missing key from a stored value.
const QString kMissing = QStringLiteral("\n");

}  // namespace

AdminLogin::AdminLogin(DatabasePageContext context, TEdit* passwordField, TButton* adminButton, QObject* parent)
    : QObject(parent)
    , EditAdminPasswort(passwordField)
    , ButtonAdmin(adminButton)
    , LabelNoPassword(new TLabel(QStringLiteral("LabelNoPassword"), 1090, this))
    , GroupBoxPassword(new TControl(TControl::Kind::GroupBox, QStringLiteral("GroupBoxPassword"), 4082, this))
    , LabelOldPassword(new TLabel(QStringLiteral("LabelOldPassword"), 4084, this))
    , EditOldPassword(new TEdit(QStringLiteral("EditOldPassword"), 0, this))
    , LabelNewPassword(new TLabel(QStringLiteral("LabelNewPassword"), 4085, this))
    , EditNewPassword(new TEdit(QStringLiteral("EditNewPassword"), 0, this))
    , LabelConfirmPassword(new TLabel(QStringLiteral("LabelConfirmPassword"), 4086, this))
    , EditConfirmPassword(new TEdit(QStringLiteral("EditConfirmPassword"), 0, this))
    , ButtonSavePassword(new TButton(QStringLiteral("ButtonSavePassword"), 0, this))
    , context_(std::move(context))
{
    // Applies the captions once, so both buttons have text before the first click.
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

// An empty stored administrator password logs in at once; otherwise the page starts logged out.
void AdminLogin::Start(const QString& administrator)
{
    ShowPasswordState(administrator);
    AdminAnmeldung(administrator.isEmpty());
}

void AdminLogin::ShowPasswordState(const QString& stored)
{
    LabelNoPassword->setVisible(stored.isEmpty());
}

// Applies the state everywhere at once: the locked controls, the password field (enabled only when
// logged out) and the button caption.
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

// Falls back to the default password when there is no settings reader or the key is missing.
QString AdminLogin::StoredPassword() const
{
    const QString fallback = QString::fromLatin1(kDefaultAdminPassword);
    return context_.iniLesen ? context_.iniLesen(kSection, kKey, fallback) : fallback;
}

// A missing key is checked against the default password and never written. A matching clear value
// is replaced by its hash only with ReplaceClearValue and a writer; an empty stored value is never
// replaced.
bool AdminLogin::CheckPassword(const QString& entered, OnMatch onMatch)
{
    const QString stored = context_.iniLesen ? context_.iniLesen(kSection, kKey, kMissing) : kMissing;
    if (stored == kMissing)
        return AdminPasswordMatches(QString::fromLatin1(kDefaultAdminPassword), entered);
    if (!AdminPasswordMatches(stored, entered))
        return false;
    if (onMatch == OnMatch::ReplaceClearValue && !stored.isEmpty() && !IsAdminPasswordHash(stored) &&
        context_.iniSchreiben)
        context_.iniSchreiben(kSection, kKey, HashAdminPassword(entered));
    return true;
}

void AdminLogin::ButtonAdminClick()
{
    // The caption tells the state apart: the logout caption means logged in, so a click logs out.
    if (ButtonAdmin->Caption() != captions_.logout)
        AdminAnmeldung(CheckPassword(EditAdminPasswort->Text(), OnMatch::ReplaceClearValue));
    else
        AdminAnmeldung(false);
    // The entered text is cleared either way; focus returns to the field only when it is enabled,
    // that is, after a logout or a failed login.
    EditAdminPasswort->setText({});
    if (EditAdminPasswort->Enabled())
        Focus(EditAdminPasswort);
}

void AdminLogin::ButtonSavePasswordClick()
{
    // WriteNothing checks the old password without upgrading a stored clear value.
    if (!CheckPassword(EditOldPassword->Text(), OnMatch::WriteNothing)) {
        Focus(EditOldPassword);
        return;
    }
    if (EditNewPassword->Text() != EditConfirmPassword->Text()) {
        Focus(EditNewPassword);
        return;
    }
    const QString stored = HashAdminPassword(EditNewPassword->Text());
    if (!context_.iniSchreiben || !context_.iniSchreiben(kSection, kKey, stored))
        return;  // the settings helper has shown why
    ShowPasswordState(stored);
    // The capitalised ok caption stays until ButtonSavePasswordExit restores the save caption.
    ButtonSavePassword->setCaption(captions_.ok.toUpper());
    for (TEdit* field : {EditOldPassword, EditNewPassword, EditConfirmPassword})
        field->setText({});
}

void AdminLogin::ButtonSavePasswordExit()
{
    ButtonSavePassword->setCaption(captions_.speichern);
}

}  // namespace korvel
