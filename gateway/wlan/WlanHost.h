#pragma once
// What the WLAN link reaches on the main form besides the order heart: its lists, flags,
// lookups and outputs. The program's composition root adapts the main form; tests hand
// in a fake. Everything is called on the main thread.

#include "platform/ListView.h"
#include "order/OrderClass.h"
#include "wlan/DispensingIdentity.h"

#include <QString>

namespace korvel {

class IWlanHost {
public:
    virtual ~IWlanHost() = default;

    virtual ListView& ListViewKordal() = 0;       // unit registry
    virtual ListView& ListViewKordalOrder() = 0;  // WLAN orders

    virtual bool RVLNETWORKCONNECTION() const = 0;
    // Request handling ("Ordercheck"): 0 check all, 1 allow all, 2 refuse all.
    virtual int Ordercheck() const = 0;
    virtual bool DEBUG() const = 0;
    virtual bool bSaveLOG() const = 0;
    virtual bool DebugWlan() const = 0;  // "Debug WLAN" check box
    virtual bool ProgramStarting() const = 0;

    virtual QString GetUsername(const QString& Bediener) = 0;
    virtual QString SQL_Qualityname(const QString& Quality) = 0;
    // Stored already (the database's unique key of a dispensing)?
    virtual bool DispensingStored(const DispensingIdentity& identity) = 0;
    virtual void DatenAktualisieren() = 0;

    virtual void WriteLog(const QString& line) = 0;
    virtual void STATUSAUSGABE(const QString& line) = 0;
    virtual void SaveLokalData(const QString& line) = 0;
    virtual void SetStatusPanel(int panel, const QString& text) = 0;
    // The WLAN order date label of the gateway tab.
    virtual void ClearWlanOrderLabel() = 0;
    // A request the link refused itself (refuse-all mode, no network): into the refusal audit.
    // The record's FreigabeGrund holds the reason.
    virtual void RecordRefusal(const TOrderClass& /*record*/) {}

    // The controller simulator's pane: every message received or sent (shown while it
    // simulates a WLAN unit), and release details and sent answers (always shown).
    virtual void JYX_DatenVonPCEmpfangen(const QString& /*Daten*/) {}
    virtual void RichEditAddRxStringCR(const QString& /*st*/) {}
};

}  // namespace korvel
