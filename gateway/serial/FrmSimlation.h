#pragma once
// TFormSimulation, the "Dispenser-Simulation" window: a test bench that plays a DVX
// controller or a JYX / Kordal WLAN unit for an order of the network order list. It
// builds the unit's telegrams and injects them where real traffic enters (the serial
// link's packet handler, the WLAN link's decoder), so the whole road runs for real:
// release check, network report, database row. Everything it injects is marked as
// simulated (the record's Simulation flag, "SIM:" before each log line it causes).
// The pane "PC-> Dispenser:" mirrors what the gateway sends to units.
//
// Loading the order list does not wait in a nested event loop (that would re-enter the
// gateway's handlers from a click):
//   idle --ButtonAktualisierenClick--> loading (GetAllOrderFromRVL)
//   loading --"RVL updateing" cleared (update end, or ButtonAbbrechenClick)--> idle, list copied
//   idle --ButtonAktualisierenClick, network away (box never set)--> idle, list copied at once

#include "platform/Controls.h"
#include "platform/ListView.h"

#include <QByteArray>
#include <QObject>

namespace korvel {

class ISimulationHost;

class TFormSimulation : public QObject {
    Q_OBJECT
public:
    // Item indexes of the radio groups.
    enum Geraet : int { JYX_IV = 0, DVX = 1, Kordal = 2 };
    enum Connect : int { WLAN = 0, Seriell = 1 };
    enum Fehler : int {
        OhneFehler = 0,
        FalscheAuftragNummer = 1,
        FalschePosition = 2,
        KleineMenge = 3,
        VorgabeMenge = 4,
        RestMenge = 5
    };

    explicit TFormSimulation(ISimulationHost& host, QObject* parent = nullptr);

    TControl* const Dialog;  // window caption
    TComboBox* const RadioGroupGeraet;
    TComboBox* const RadioGroupConnect;
    TComboBox* const RadioGroupSimuAnAus;
    TComboBox* const RadioGroupTelegrammnummer;
    TComboBox* const RadioGroupAktivNummer;
    TLabel* const LabelGeraeteNummerDVX;
    TEdit* const LabeledEditGeraeteNummerDVX1;
    TEdit* const EditGeraeteNummerDVX2;
    TLabel* const LabelGeraeteNummerJYX;
    TEdit* const LabeledEditGeraeteNummerJYX1;
    TEdit* const LabeledEditGeraeteNummerJYX2;
    TLabel* const LabelJYXIP;
    TEdit* const EditJYXIP1;
    TEdit* const EditJYXIP2;
    TLabel* const LabelUser;
    TEdit* const LabeledEditUser1;
    TEdit* const EditUser2;
    TLabel* const LabelStelle;
    TEdit* const LabeledEditStelle1;
    TEdit* const EditStelle2;
    TCheckBox* const CheckBoxStelleAuto;
    TCheckBox* const CheckBoxGeraetSelect;
    TComboBox* const RadioGroupFehler;
    TLabel* const LabelMenge;
    TEdit* const EditMenge;
    TLabel* const LabelRestMenge;  // the rest quantity beside EditMenge
    TLabel* const LabelAuftrag;    // "Orderliste"
    ListView ListViewAuftrag;
    TButton* const ButtonAktualisieren;
    TButton* const ButtonAbbrechen;
    TControl* const GroupBoxDispenserPC;  // "Dispenser -> PC:"
    TButton* const ButtonFreigabeanforderung;
    TEdit* const EditFreigabeanforderung;
    TButton* const ButtonAbgabeAktiv;
    TEdit* const EditAbgabeAktiv;
    TButton* const ButtonAbgabeOhneFehler;
    TEdit* const EditAbgabeOhneFehler;
    TButton* const ButtonAbgabeMitFehler;
    TEdit* const EditAbgabeMitFehler;
    TButton* const ButtonAbgabedatenGesichert;
    TEdit* const EditAbgabedatenGesichert;
    TLabel* const LabelRx;  // "PC-> Dispenser:"
    TMemo* const RichEditRx;
    TButton* const ButtonCopy;  // "copy"
    TButton* const ButtonClr;   // "clr"

    // ---- Handlers (tests call them as a click would) -------------------------------------
    void RadioGroupGeraetClick();
    void RadioGroupConnectClick();
    void RadioGroupSimuAnAusClick();
    void ButtonAktualisierenClick();
    void ButtonAbbrechenClick();
    // A click or double click on a row of the order list.
    void ListViewAuftragSelect(int row);
    void ButtonFreigabeanforderungClick();
    void ButtonAbgabeAktivClick();
    void ButtonAbgabeOhneFehlerClick();
    void ButtonAbgabeMitFehlerClick();
    void ButtonAbgabedatenGesichertClick();
    void ButtonCopyClick();
    void ButtonClrClick();

    // ---- Called by the links --------------------------------------------------------------
    // Every serial telegram the gateway transmits.
    void DVX_DatenVonPCEmpfangen(const QString& Daten);
    // Every network message the WLAN link receives or sends.
    void JYX_DatenVonPCEmpfangen(const QString& Daten);
    // Release details and sent answers of the WLAN link: shown whatever the switches say.
    void RichEditAddRxStringCR(const QString& st);
    // Injects a network message as if it had come from yPeerIP.
    void SimServer(const QString& yDaten, const QString& yPeerIP, const QString& yServerIP, quint16 yDefaultPort);

    bool Loading() const { return loading_; }
    // Shown and hidden by the main form's "Simulatron" button.
    bool Visible() const { return visible_; }
    void setVisible(bool visible);
    void toggle() { setVisible(!visible_); }
    // The text "copy" put on the clipboard last.
    QString ClipboardText;

signals:
    void visibleChanged(bool visible);
    void ClipboardRequested(const QString& text);

private:
    void SetItems();
    void RVLUpdateingChanged();
    void CopyOrderList();
    void UpdateButtons();
    bool SimulationOn() const;
    bool SimulatesDvx() const;
    QString ActiveField(TEdit* unit1, TEdit* unit2) const;
    TEdit* ActiveStelle() const;
    void FillDvxFields(const QString& order, const QString& position, const QString& quantityMl,
                       const QString& quality);
    void FillNetworkFields(const QString& order, const QString& position, const QString& quantityMl,
                           const QString& quality);
    QString QualityOf(const QString& qovtxom);
    void Send(TEdit* field, const char* label, bool leadingEmptyLine);

    ISimulationHost& host_;
    bool loading_ = false;
    bool visible_ = false;
};

}  // namespace korvel
