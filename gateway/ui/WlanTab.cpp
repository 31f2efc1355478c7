// The WLAN page: server switch and port, request handling, configuration, the unit registry.

#include "order/FrmMain.h"
#include "ui/Bind.h"
#include "ui/Tabs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QVBoxLayout>

namespace korvel {

// Builds the WLAN page from the form's controls, top to bottom: a row with the server switch, port
// and save button plus the setup and explorer buttons; the request-mode choice; the unit list; the
// selected unit's date and quality row; and the delete group.
QWidget* BuildWlanTab(TFormMain& form)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* server = new QHBoxLayout;
    server->addWidget(BindCheckBox(form.CheckBoxUDPAktivieren, page));
    server->addWidget(BindLabel(form.LabelUDPPort, page));
    server->addWidget(BindEdit(form.EditUDPPort, page));
    server->addWidget(BindButton(form.ButtonUDPPortSave, page));
    server->addStretch();
    server->addWidget(BindButton(form.ButtonWLANSetup, page));
    server->addWidget(BindButton(form.ButtonNetworkExplorer, page));
    layout->addLayout(server);
    auto* mode = new QHBoxLayout;
    mode->addWidget(BindComboBox(form.RadioGroupAuftrag, page));
    mode->addStretch();
    layout->addLayout(mode);
    QTreeView* units = BindListView(&form.ListViewKordal, page);
    // The view's current row is written into the form's list model before ListViewKordalSelectItem
    // is emitted, so the form's handler already sees the new selection. The lambda holds form by
    // reference and is disconnected when page is destroyed.
    QObject::connect(units->selectionModel(), &QItemSelectionModel::currentRowChanged, page,
                     [&form](const QModelIndex& current) {
                         form.ListViewKordal.setSelectedRow(current.row());
                         emit form.ListViewKordalSelectItem(current.row());
                     });
    // Stretch factor 1 gives the unit list all spare height of the page.
    layout->addWidget(units, 1);

    auto* unit = new QHBoxLayout;
    unit->addWidget(BindLabel(form.LabelKordalDateCaption, page));
    unit->addWidget(BindLabel(form.LabelKordalDate, page), 1);
    unit->addWidget(BindCheckBox(form.CheckBoxAenderungZulassen, page));
    unit->addWidget(BindLabel(form.LabelKordalQuality, page));
    unit->addWidget(BindComboBox(form.ComboBoxKordalQuality, page));
    unit->addWidget(BindButton(form.ButtonSaveKordalQuality, page));
    layout->addLayout(unit);

    // The delete button sits inside its own group box, which is also its parent.
    QGroupBox* remove = BindGroupBox(form.GroupBoxDeleteUnit, page);
    auto* removeLayout = new QHBoxLayout(remove);
    removeLayout->addWidget(BindButton(form.ButtonDeleteKordalUnit, remove));
    layout->addWidget(remove);
    return page;
}

}  // namespace korvel
