// The settings page: controller port, start options, administrator password.

#include "order/FrmMain.h"
#include "ui/Bind.h"
#include "ui/DatabaseTabs.h"
#include "ui/Tabs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korvel {

// Builds the settings page from top to bottom: the controller group with port and baud combos and
// connect and scan buttons, three start-option check boxes, the password change group, and the
// system caption with the version. The trailing stretch keeps everything at the top.
QWidget* BuildSettingsTab(TFormMain& form)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    QGroupBox* controller = BindGroupBox(form.GroupBoxController, page);
    auto* port = new QFormLayout(controller);
    port->addRow(BindLabel(form.LabelPort, controller), BindComboBox(form.ComboBoxPort, controller));
    port->addRow(BindLabel(form.LabelBaud, controller), BindComboBox(form.ComboBoxBaud, controller));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BindButton(form.ButtonConnect, controller));
    buttons->addWidget(BindButton(form.ButtonScan, controller));
    buttons->addStretch();
    // A row made of a single layout spans both columns of the form layout.
    port->addRow(buttons);
    layout->addWidget(controller);

    layout->addWidget(BindCheckBox(form.CheckBoxMinimized, page));
    layout->addWidget(BindCheckBox(form.CheckBoxWLANAktivieren, page));
    layout->addWidget(BindCheckBox(form.CheckBoxZahnrad, page));

    layout->addWidget(BuildPasswordChangeGroup(*form.Admin, page));

    auto* system = new QFormLayout;
    system->addRow(BindLabel(form.LabelOSCaption, page), BindLabel(form.LabelVersion, page));
    layout->addLayout(system);
    layout->addStretch();
    return page;
}

}  // namespace korvel
