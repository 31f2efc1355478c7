/*
 * Adapts the main form to the WLAN link's host interface. Each override forwards to the form, held
 * by reference, so the form must outlive the port.
 */
#pragma once
// The main form as the WLAN link sees it (wlan/WlanHost.h): its WLAN lists, flags, the
// database lookups and the outputs.

#include "wlan/WlanHost.h"

#include <QPointer>

namespace korvel {

class TFormMain;
class TFormSimulation;

class WlanHostPort : public IWlanHost {
public:
    explicit WlanHostPort(TFormMain& form)
        : form_(form)
    {
    }

    ListView& ListViewKordal() override;
    ListView& ListViewKordalOrder() override;
    bool RVLNETWORKCONNECTION() const override;
    int Ordercheck() const override;
    bool DEBUG() const override;
    bool bSaveLOG() const override;
    bool DebugWlan() const override;
    bool ProgramStarting() const override;
    QString GetUsername(const QString& Bediener) override;
    QString SQL_Qualityname(const QString& Quality) override;
    bool DispensingStored(const DispensingIdentity& identity) override;
    void DatenAktualisieren() override;
    void WriteLog(const QString& line) override;
    void STATUSAUSGABE(const QString& line) override;
    void SaveLokalData(const QString& line) override;
    void SetStatusPanel(int panel, const QString& text) override;
    void ClearWlanOrderLabel() override;
    void RecordRefusal(const TOrderClass& record) override;
    void JYX_DatenVonPCEmpfangen(const QString& Daten) override;
    void RichEditAddRxStringCR(const QString& st) override;
    void SetSimulation(TFormSimulation* simulation) { simulation_ = simulation; }

private:
    TFormMain& form_;
    // Guarded by QPointer, so it reads as null once the simulation window is destroyed; it may
    // also be null because none was ever set.
    QPointer<TFormSimulation> simulation_;
};

}  // namespace korvel
