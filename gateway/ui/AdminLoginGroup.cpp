// The administrator login on the gateway page and the hidden database preparation panel.

#include "order/FrmMain.h"
#include "ui/Bind.h"
#include "ui/DatabaseTabs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korvel {

// Builds the login box: one row holding the password label, the masked field and the login button,
// and under it the bold, wrapping notice from the admin model. Each widget follows its model
// through the Bind helpers, so captions and visibility change with the model.
QGroupBox* BuildAdminLoginGroup(TFormMain& form, QWidget* parent)
{
    QGroupBox* admin = BindGroupBox(form.GroupBoxAdmin, parent);
    auto* rows = new QVBoxLayout(admin);
    auto* login = new QHBoxLayout;
    rows->addLayout(login);
    login->addWidget(BindLabel(form.LabelPassword, admin));
    QLineEdit* password = BindEdit(form.EditPassword, admin);
    password->setEchoMode(QLineEdit::Password);
    // Enter in the password field clicks the model's login button, so a keyboard login takes the
    // same path as a mouse click.
    QObject::connect(password, &QLineEdit::returnPressed, form.ButtonAdminLogin, &TButton::click);
    // The admin model asks for the focus through a signal, and the field takes it.
    QObject::connect(form.Admin, &AdminLogin::focusRequested, password, [password] { password->setFocus(); });
    login->addWidget(password, 1);
    login->addWidget(BindButton(form.ButtonAdminLogin, admin));
    QLabel* noPassword = BindLabel(form.Admin->LabelNoPassword, admin);
    noPassword->setWordWrap(true);
    noPassword->setStyleSheet(QStringLiteral("font-weight: bold;"));
    rows->addWidget(noPassword);
    return admin;
}

// One row: the three preparation buttons at natural width, then the progress and result labels
// sharing the spare width equally (stretch 1 each).
QGroupBox* BuildPreparationPanel(PreparationPanel& panel, QWidget* parent)
{
    QGroupBox* box = BindGroupBox(panel.PanelPreparation, parent);
    auto* row = new QHBoxLayout(box);
    for (TButton* button : {panel.ButtonUser, panel.ButtonQuality, panel.ButtonQualityname})
        row->addWidget(BindButton(button, box));
    row->addWidget(BindLabel(panel.LabelProgress, box), 1);
    row->addWidget(BindLabel(panel.LabelResult, box), 1);
    return box;
}

}  // namespace korvel
