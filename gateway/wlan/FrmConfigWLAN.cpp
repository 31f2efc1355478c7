/*
 * Holds the WLAN configuration form as toolkit-free controls: addressing with a DHCP switch, port,
 * SSID, passphrase and encryption, plus a file viewer. The viewer shows in debug mode or is
 * toggled by double-clicking the port label. The constructor sets fallback captions, the
 * encryption list and the handlers, then calls FormShow(false). Saving writes network.dat
 * atomically from Settings() into the folder of the chosen name and relabels the save button until
 * ButtonSaveExit restores it. Opening lists a chosen file's settings in the memo.
 */
#include "wlan/FrmConfigWLAN.h"

#include "platform/AtomicFileWriter.h"
#include "platform/Dialogs.h"
#include "shell/Unit_Console.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvel {

namespace {

template <typename T>
T* make(QObject* parent, const char* name, int textNumber)
{
    // Each control gets its object name, its language text number (0 for none) and this form as
    // parent.
    return new T(QString::fromLatin1(name), textNumber, parent);
}

QString digitsOnly(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c.isDigit() && c.unicode() < 128)
            digits += c;
    return digits;
}

}  // namespace

TFormConfigWLAN::TFormConfigWLAN(QObject* parent)
    : QObject(parent)
    ,
    // Fixed caption: the language files give 108000 to the registry's date column.
    Dialog(new TControl(TControl::Kind::GroupBox, QStringLiteral("FormConfigWLAN"), 0, this))
    , CheckBoxDHCP(make<TCheckBox>(this, "CheckBoxDHCP", 108010))
    , LabelIpAdresse(make<TLabel>(this, "LabelIpAdresse", 108020))
    , EditIpAdresse(make<TEdit>(this, "EditIpAdresse", 0))
    , LabelSubnetzmaske(make<TLabel>(this, "LabelSubnetzmaske", 108030))
    , EditSubnetzmaske(make<TEdit>(this, "EditSubnetzmaske", 0))
    , LabelGatewayIp(make<TLabel>(this, "LabelGatewayIp", 108040))
    , EditGatewayIp(make<TEdit>(this, "EditGatewayIp", 0))
    , LabelPort(make<TLabel>(this, "LabelPort", 108050))
    , EditNetzwerkPort(make<TEdit>(this, "EditNetzwerkPort", 0))
    , LabelSSID(make<TLabel>(this, "LabelSSID", 108060))
    , EditSSID(make<TEdit>(this, "EditSSID", 0))
    , LabelPasswort(make<TLabel>(this, "LabelPasswort", 0))
    , EditPasswort(make<TEdit>(this, "EditPasswort", 0))
    , CheckBoxPasswortAnzeigen(make<TCheckBox>(this, "CheckBoxPasswortAnzeigen", 108070))
    , RadioGroupWiFiProtection(
          new TComboBox(QStringLiteral("RadioGroupWiFiProtection"), 108080, this, TControl::Kind::RadioGroup))
    , MemoShowConfig(make<TMemo>(this, "MemoShowConfig", 0))
    , ButtonOpenFile(make<TButton>(this, "ButtonOpenFile", 108090))
    , ButtonSave(make<TButton>(this, "ButtonSave", 101020))
    , ButtonClose(make<TButton>(this, "ButtonClose", 101010))
{
    // Until the language texts are applied (and where a number has none).
    const std::pair<TControl*, const char*> captions[] = {{Dialog, "WLAN"},
                                                          {CheckBoxDHCP, "DHCP"},
                                                          {LabelIpAdresse, "IP-Adresse:"},
                                                          {LabelSubnetzmaske, "Subnetzmaske:"},
                                                          {LabelGatewayIp, "Gateway:"},
                                                          {LabelPort, "Port:"},
                                                          {LabelSSID, "SSID:"},
                                                          {LabelPasswort, "Passwort:"},
                                                          {CheckBoxPasswortAnzeigen, "Passwort anzeigen"},
                                                          {RadioGroupWiFiProtection, "Verschlüsselung"},
                                                          {ButtonOpenFile, "Datei öffnen"},
                                                          {ButtonSave, "Speichern"},
                                                          {ButtonClose, "ok"}};
    for (const auto& [control, caption] : captions)
        control->setCaption(QString::fromUtf8(caption));
    RadioGroupWiFiProtection->setItems({QStringLiteral("No"), QStringLiteral("WEP - 64"), QStringLiteral("WEP - 128"),
                                        QStringLiteral("WPA - TKIP"), QStringLiteral("WPA2 - AES")});
    // Index 4, the last entry "WPA2 - AES", is the preset encryption.
    RadioGroupWiFiProtection->setItemIndex(4);
    connect(CheckBoxDHCP, &TCheckBox::onClick, this, &TFormConfigWLAN::CheckBoxDHCPClick);
    connect(ButtonSave, &TButton::onClick, this, &TFormConfigWLAN::ButtonSaveClick);
    connect(ButtonOpenFile, &TButton::onClick, this, &TFormConfigWLAN::ButtonOpenFileClick);
    connect(ButtonClose, &TButton::onClick, this, &TFormConfigWLAN::CloseRequested);
    // A change to any of these three fields filters all three again.
    for (TEdit* edit : {EditSSID, EditPasswort, EditNetzwerkPort})
        connect(edit, &TControl::changed, this, &TFormConfigWLAN::KeepTypable);
    FormShow(false);
}

void TFormConfigWLAN::KeepTypable()
{
    // What the fields accept (the key filter of the widgets), also for pasted text.
    EditSSID->setText(WlanFieldText(EditSSID->Text(), WlanSsidMaxLength));
    EditPasswort->setText(WlanFieldText(EditPasswort->Text(), WlanPassphraseMaxLength));
    EditNetzwerkPort->setText(digitsOnly(EditNetzwerkPort->Text()));
}

void TFormConfigWLAN::SetStartValues(const QString& IP)
{
    if (IP.isEmpty())
        return;
    EditIpAdresse->setText(IP.left(IP.lastIndexOf(QLatin1Char('.')) + 1));
}

void TFormConfigWLAN::FormShow(bool debugMode)
{
    CheckBoxDHCP->setChecked(true);
    // The handler is called explicitly so that the address fields match the checked box.
    CheckBoxDHCPClick();
    MemoShowConfig->clear();
    SetViewerVisible(debugMode);
}

void TFormConfigWLAN::SetViewerVisible(bool visible)
{
    MemoShowConfig->setVisible(visible);
    ButtonOpenFile->setVisible(visible);
    // The width is stored for InstallWlanWindows' resize at opening and emitted so that an open
    // dialog follows at once.
    width_ = visible ? WidthViewer : WidthNormal;
    emit WidthChanged(width_);
}

void TFormConfigWLAN::CheckBoxDHCPClick()
{
    // The three address fields can be edited only while DHCP is off.
    const bool fixed = !CheckBoxDHCP->Checked();
    for (TEdit* edit : {EditIpAdresse, EditSubnetzmaske, EditGatewayIp})
        edit->setEnabled(fixed);
}

WlanUnitSettings TFormConfigWLAN::Settings() const
{
    WlanUnitSettings s;
    s.dhcp = CheckBoxDHCP->Checked();
    s.ipAddress = EditIpAdresse->Text();
    s.subnetMask = EditSubnetzmaske->Text();
    s.gatewayIp = EditGatewayIp->Text();
    s.port = EditNetzwerkPort->Text();
    s.ssid = EditSSID->Text();
    s.passphrase = EditPasswort->Text();
    // No selection (-1) counts as 0, the first entry.
    s.encryption = std::max(0, RadioGroupWiFiProtection->ItemIndex());
    return s;
}

bool TFormConfigWLAN::ButtonSaveClick()
{
    const QString chosen = Dialogs::saveFileName(Dialog->Caption(), userData_ + QStringLiteral("network"),
                                                 QStringLiteral("File (*.dat)|*.dat"));
    if (chosen.isEmpty())
        return false;
    // Whatever name was typed: the unit looks for "network.dat".
    const QString path = QFileInfo(chosen).absolutePath() + QLatin1Char('/') + QLatin1String(NetworkDatFileName);
    QString error;
    if (!AtomicFileWriter::write(path, BuildNetworkDat(Settings()), &error)) {
        WriteLog(QStringLiteral("ConfigWLAN:Speichern fehlgeschlagen:") + path + QStringLiteral(" ") + error);
        Dialogs::messageBox(path + QStringLiteral("\n") + error, Dialog->Caption(), DlgOk, DialogIcon::Error);
        return false;
    }
    WriteLog(QStringLiteral("ConfigWLAN:gespeichert:") + path);  // never the passphrase
    saveCaption_ = ButtonSave->Caption();
    // After a save the button shows the close button's caption, or "ok" when that is empty;
    // saveCaption_ keeps the old caption for ButtonSaveExit.
    ButtonSave->setCaption(ButtonClose->Caption().isEmpty() ? QStringLiteral("ok") : ButtonClose->Caption());
    return true;
}

void TFormConfigWLAN::ButtonSaveExit()
{
    // saveCaption_ stays empty until a save succeeds, so closing without saving leaves the caption
    // as it is.
    if (!saveCaption_.isEmpty())
        ButtonSave->setCaption(saveCaption_);
}

void TFormConfigWLAN::ButtonOpenFileClick()
{
    const QString path = Dialogs::openFileName(Dialog->Caption(), userData_ + QLatin1String(NetworkDatFileName),
                                               QStringLiteral("network (*.dat)|*.dat"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Dialogs::messageBox(path + QStringLiteral("\n") + file.errorString(), Dialog->Caption(), DlgOk,
                            DialogIcon::Error);
        return;
    }
    // A unit's file is a few hundred bytes; a bigger one is not such a file.
    for (const QString& line : ReadNetworkDat(file.read(64 * 1024)))
        MemoShowConfig->append(line);
}

void TFormConfigWLAN::LabelPortDblClick()
{
    // Double-clicking the port label toggles the viewer and, through WidthChanged, the dialog's
    // width.
    SetViewerVisible(!MemoShowConfig->Visible());
}

}  // namespace korvel
