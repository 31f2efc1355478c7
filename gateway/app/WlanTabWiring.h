#pragma once
// The main form's WLAN tab and its request-handling choice, wired to the WLAN link: server
// switch and port, unit selection, quality and deletion, the network explorer button.

#include <QObject>

namespace korvel {

class TFormMain;
class TFormUDP;
class TFormConfigWLAN;

class WlanTabWiring : public QObject {
    Q_OBJECT
public:
    WlanTabWiring(TFormMain& form, TFormUDP& udp, TFormConfigWLAN& config, QObject* parent = nullptr);
    ~WlanTabWiring() override;

    // Closing: stores the request handling ("Ordercheck").
    void SaveSettings();

    void CheckBoxUDPAktivierenClick();
    void ButtonUDPPortSaveClick();
    void ShowKordalData(int row);
    void ButtonSaveKordalQualityClick();
    void ButtonDeleteKordalUnitClick();
    void KordalQualityChange();
    void CheckBoxAenderungZulassenClick();
    void ButtonNetworkExplorerClick();
    // Prepares the configuration dialog and asks the window to show it.
    void ButtonWLANSetupClick();

signals:
    void ConfigWlanRequested();

private:
    void Loaded();
    void LinkSwitched(bool on);
    void ShowDebugControls();

    TFormMain& form_;
    TFormUDP& udp_;
    TFormConfigWLAN& config_;
};

}  // namespace korvel
