/*
 * Connects the main form's WLAN tab to the UDP server form and the WLAN config form. The
 * constructor registers the config form for language updates (the destructor removes it), fills
 * the order-check choices and wires the tab's controls and the server's Loaded and LinkSwitched
 * signals to handlers here. Loaded copies stored settings into the tab; the handlers push edits to
 * the UDP server, and SaveSettings stores the order-check index.
 */
#include "app/WlanTabWiring.h"

#include "order/FrmMain.h"
#include "shell/UnitUserGlobalIniDatei.h"
#include "shell/Unit_Console.h"
#include "wlan/FrmConfigWLAN.h"
#include "wlan/KordalRegistry.h"
#include "wlan/UnitUDP.h"

namespace korvel {

namespace {
// The order fixes the stored NETWORK/Ordercheck values: 0, 1, 2.
const QStringList OrdercheckChoices = {QStringLiteral("Alle Aufträge überprüfen"),
                                       QStringLiteral("Alle Aufträge erlauben"),
                                       QStringLiteral("Alle Aufträge ablehnen")};
}  // namespace

WlanTabWiring::WlanTabWiring(TFormMain& form, TFormUDP& udp, TFormConfigWLAN& config, QObject* parent)
    : QObject(parent)
    , form_(form)
    , udp_(udp)
    , config_(config)
{
    // Registered so ApplyLanguage also translates the config form.
    form_.LanguageForms << &config_;
    config_.SetUserDataFolder(form_.DirUserData);
    connect(form_.ButtonWLANSetup, &TButton::onClick, this, &WlanTabWiring::ButtonWLANSetupClick);
    form_.RadioGroupAuftrag->setItems(OrdercheckChoices);
    form_.RadioGroupAuftrag->setItemIndex(0);
    connect(&udp_, &TFormUDP::Loaded, this, &WlanTabWiring::Loaded);
    connect(&udp_, &TFormUDP::LinkSwitched, this, &WlanTabWiring::LinkSwitched);
    connect(form_.CheckBoxUDPAktivieren, &TCheckBox::onClick, this, &WlanTabWiring::CheckBoxUDPAktivierenClick);
    // After the form's own handler, which stores a valid port.
    connect(form_.ButtonUDPPortSave, &TButton::onClick, this, &WlanTabWiring::ButtonUDPPortSaveClick);
    connect(&form_, &TFormMain::ListViewKordalSelectItem, this, &WlanTabWiring::ShowKordalData);
    connect(form_.ButtonSaveKordalQuality, &TButton::onClick, this, &WlanTabWiring::ButtonSaveKordalQualityClick);
    connect(form_.ButtonDeleteKordalUnit, &TButton::onClick, this, &WlanTabWiring::ButtonDeleteKordalUnitClick);
    connect(form_.ComboBoxKordalQuality, &TComboBox::onChange, this, &WlanTabWiring::KordalQualityChange);
    connect(form_.CheckBoxAenderungZulassen, &TCheckBox::onClick, this, &WlanTabWiring::CheckBoxAenderungZulassenClick);
    connect(form_.ButtonNetworkExplorer, &TButton::onClick, this, &WlanTabWiring::ButtonNetworkExplorerClick);
    connect(form_.CheckBoxDebugWLAN, &TControl::changed, this, &WlanTabWiring::ShowDebugControls);
    // The signals fire only on later changes, so the current states are applied once here.
    ShowDebugControls();
    CheckBoxAenderungZulassenClick();
}

WlanTabWiring::~WlanTabWiring()
{
    // Removed so ApplyLanguage no longer reaches the config form once this wiring is gone.
    form_.LanguageForms.removeAll(&config_);
}

void WlanTabWiring::Loaded()
{
    bool ok = false;
    const int mode = IniLesen(QStringLiteral("NETWORK"), QStringLiteral("Ordercheck"), QStringLiteral("0")).toInt(&ok);
    // A stored value outside 0..2, such as "5", selects 0.
    form_.RadioGroupAuftrag->setItemIndex(ok && mode >= 0 && mode < OrdercheckChoices.size() ? mode : 0);
    form_.CheckBoxUDPAktivieren->setChecked(IniLesenBool(QStringLiteral("NETWORK"), QStringLiteral("Connect")));
    form_.EditUDPPort->setText(QString::number(udp_.GetFServerPort()));
    form_.ComboBoxKordalQuality->setItems(form_.QualityList());
    // Locks or unlocks the port edit to match the server's current state.
    LinkSwitched(udp_.Active());
}

void WlanTabWiring::LinkSwitched(bool on)
{
    // The port changes only while the server is off.
    form_.EditUDPPort->setEnabled(!on);
    form_.ButtonUDPPortSave->setEnabled(!on);
}

void WlanTabWiring::SaveSettings()
{
    // With nothing selected the index is -1, and 0 is stored instead.
    IniSchreiben(QStringLiteral("NETWORK"), QStringLiteral("Ordercheck"),
                 QString::number(std::max(0, form_.RadioGroupAuftrag->ItemIndex())));
}

void WlanTabWiring::CheckBoxUDPAktivierenClick()
{
    udp_.UDPAktivieren(form_.CheckBoxUDPAktivieren->Checked());
}

void WlanTabWiring::ButtonUDPPortSaveClick()
{
    bool ok = false;
    const uint port = form_.EditUDPPort->Text().trimmed().toUInt(&ok);
    // Only 1..65535 passes; "70000", "0" or "abc" change nothing.
    if (!ok || port == 0 || port > 65535)
        return;  // the form's handler logged it
    udp_.SetDefaultPort(static_cast<quint16>(port));
    udp_.UDPAktivieren(form_.CheckBoxUDPAktivieren->Checked());
}

void WlanTabWiring::ShowKordalData(int row)
{
    const ListView& registry = form_.ListViewKordal;
    // Out-of-range rows, such as -1 after the selection is cleared, are ignored.
    if (row < 0 || row >= registry.count())
        return;
    const ListItem& unit = registry.item(row);
    form_.GroupBoxDeleteUnit->setCaption(QStringLiteral("Kordal ") + unit.caption());
    form_.LabelKordalDate->setCaption(unit.subItem(KordalColumn::DATE_TIME));
    // A quality not in the combo list gives -1 and leaves it without a selection.
    const int index = form_.ComboBoxKordalQuality->Items().indexOf(unit.subItem(KordalColumn::QUALITY));
    form_.ComboBoxKordalQuality->setItemIndex(index);
    // Refreshes the hint for the quality just shown.
    KordalQualityChange();
}

void WlanTabWiring::ButtonSaveKordalQualityClick()
{
    udp_.SaveKordalQuality(form_.ListViewKordal.selectedRow(), form_.ComboBoxKordalQuality->Text());
}

void WlanTabWiring::ButtonDeleteKordalUnitClick()
{
    // Captions are cleared only when the unit was deleted.
    if (udp_.DeleteKordalUnit(form_.ListViewKordal.selectedRow())) {
        form_.GroupBoxDeleteUnit->setCaption(QString());
        form_.LabelKordalDate->setCaption(QString());
    }
}

void WlanTabWiring::KordalQualityChange()
{
    QString name;
    QString item;
    const QString quality = form_.ComboBoxKordalQuality->Text();
    // An empty quality leaves name empty, which clears the hint.
    if (!quality.isEmpty())
        form_.ProduktQualityBezeichnung(quality, name, item);
    form_.ComboBoxKordalQuality->setHint(name);
}

void WlanTabWiring::CheckBoxAenderungZulassenClick()
{
    const bool allowed = form_.CheckBoxAenderungZulassen->Checked();
    form_.ComboBoxKordalQuality->setEnabled(allowed);
    form_.ButtonSaveKordalQuality->setEnabled(allowed);
    form_.ButtonDeleteKordalUnit->setEnabled(allowed);
}

void WlanTabWiring::ShowDebugControls()
{
    // The explorer button shows only with WLAN debug on; its click also needs DEBUG.
    form_.ButtonNetworkExplorer->setVisible(form_.CheckBoxDebugWLAN->Checked());
}

void WlanTabWiring::ButtonWLANSetupClick()
{
    // The folder and the server IP are refreshed at each open, so changes since the last open are
    // used.
    config_.SetUserDataFolder(form_.DirUserData);
    config_.SetStartValues(udp_.GetFServerIP());
    config_.FormShow(form_.DEBUG);
    WriteLog(QStringLiteral("WLAN-Setup"));
    emit ConfigWlanRequested();
}

void WlanTabWiring::ButtonNetworkExplorerClick()
{
    if (form_.DEBUG)
        udp_.Explorer->toggle();
}

}  // namespace korvel
