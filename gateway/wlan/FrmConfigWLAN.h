#pragma once
// TFormConfigWLAN, the "WLAN" dialog: prepares a WLAN unit's network settings and writes
// them to "network.dat" (wlan/NetworkDat.h) in a folder the user picks; in debug mode it
// also shows such a file in clear. The gateway never reads the file for itself.

#include "platform/Controls.h"
#include "wlan/NetworkDat.h"

#include <QObject>

namespace korvel {

class TFormConfigWLAN : public QObject {
    Q_OBJECT
public:
    static constexpr int WidthNormal = 500;
    static constexpr int WidthViewer = 860;

    explicit TFormConfigWLAN(QObject* parent = nullptr);

    TControl* const Dialog;  // caption "WLAN" (text 108000)
    TCheckBox* const CheckBoxDHCP;
    TLabel* const LabelIpAdresse;
    TEdit* const EditIpAdresse;
    TLabel* const LabelSubnetzmaske;
    TEdit* const EditSubnetzmaske;
    TLabel* const LabelGatewayIp;
    TEdit* const EditGatewayIp;
    TLabel* const LabelPort;
    TEdit* const EditNetzwerkPort;
    TLabel* const LabelSSID;
    TEdit* const EditSSID;
    TLabel* const LabelPasswort;
    TEdit* const EditPasswort;
    TCheckBox* const CheckBoxPasswortAnzeigen;
    TComboBox* const RadioGroupWiFiProtection;
    TMemo* const MemoShowConfig;
    TButton* const ButtonOpenFile;
    TButton* const ButtonSave;
    TButton* const ButtonClose;

    int Width() const { return width_; }
    // The folder the save dialog starts in (the settings folder).
    void SetUserDataFolder(const QString& folder) { userData_ = folder; }
    // Pre-fills the IP address with the network part of the gateway's address.
    void SetStartValues(const QString& IP);
    // Before showing: DHCP checked, viewer emptied, visible only in debug mode.
    void FormShow(bool debugMode);

    void CheckBoxDHCPClick();
    // Writes "network.dat" into the folder of the chosen name; false when cancelled or failed.
    bool ButtonSaveClick();
    void ButtonSaveExit();  // focus leaves the button: its caption returns
    void ButtonOpenFileClick();
    void LabelPortDblClick();
    WlanUnitSettings Settings() const;

signals:
    void WidthChanged(int width);
    void CloseRequested();

private:
    void SetViewerVisible(bool visible);
    void KeepTypable();
    int width_ = WidthNormal;
    QString userData_;
    QString saveCaption_;
};

}  // namespace korvel
