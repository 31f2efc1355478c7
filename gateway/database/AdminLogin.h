#pragma once
// The administrator login (gateway tab) and the password change (settings tab). The
// configuration tabs and the network refresh button are locked behind the password in
// settings SETTING/PWD, kept there as a salted hash (AdminPassword.h); the locked state
// itself is not stored. While no password is set the gateway tab says so.

#include "database/DatabasePageContext.h"
#include "platform/Controls.h"

#include <QList>
#include <QObject>

namespace korvel {

// The password when the settings file has no SETTING/PWD key at all.
inline constexpr const char* kDefaultAdminPassword = "%!7w=&";

class AdminLogin : public QObject {
    Q_OBJECT
public:
    // The password field and the administrator button belong to the gateway tab; the
    // password change controls are the login's own.
    AdminLogin(DatabasePageContext context, TEdit* passwordField, TButton* adminButton, QObject* parent = nullptr);
    void setButtonCaptions(const ButtonCaptions& captions);
    // What the login unlocks: the network tab's refresh button and the tabs
    // "Einstellungen", "Produkte", "Bediener" and "Einstellung WLAN".
    void setLockedControls(TControl* refreshButton, QList<TControl*> tabs);

    // Start state: locked when a password is set (ADMINISTRATOR not empty).
    void Start(const QString& administrator);
    void AdminAnmeldung(bool loggedIn);
    bool LoggedIn() const { return loggedIn_; }
    // The stored password (hash or older clear text), or the default when the key is missing.
    QString StoredPassword() const;

    void ButtonAdminClick();
    void ButtonSavePasswordClick();
    void ButtonSavePasswordExit();

    // Gateway tab
    TEdit* const EditAdminPasswort;
    TButton* const ButtonAdmin;
    TLabel* const LabelNoPassword;  // visible while SETTING/PWD is empty
    // Settings tab
    TControl* const GroupBoxPassword;
    TLabel* const LabelOldPassword;
    TEdit* const EditOldPassword;
    TLabel* const LabelNewPassword;
    TEdit* const EditNewPassword;
    TLabel* const LabelConfirmPassword;
    TEdit* const EditConfirmPassword;
    TButton* const ButtonSavePassword;

    TControl* Focused() const { return focused_; }

signals:
    void focusRequested(TControl* control);
    void loggedInChanged(bool loggedIn);

private:
    void Focus(TControl* control);
    // Whether entered is the stored password. On a login an older clear value is then
    // replaced by its hash; a password change writes nothing until it succeeds.
    enum class OnMatch { ReplaceClearValue, WriteNothing };
    bool CheckPassword(const QString& entered, OnMatch onMatch);
    void ShowPasswordState(const QString& stored);

    DatabasePageContext context_;
    ButtonCaptions captions_;
    TControl* refreshButton_ = nullptr;
    QList<TControl*> lockedTabs_;
    bool loggedIn_ = false;
    TControl* focused_ = nullptr;
};

}  // namespace korvel
