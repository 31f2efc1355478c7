#pragma once
// What the serial link form reads and calls on the main form besides the order heart:
// its flags, outputs, status bar and lookups. The composition root implements it over
// TFormMain; tests hand in a recording fake. Everything runs on the main thread.

#include "order/OrderClass.h"

#include <QString>

namespace korvel {

class ISerialLinkHost {
public:
    virtual ~ISerialLinkHost() = default;

    virtual bool DEBUG() const = 0;                 // telegram monitor and status output on
    virtual bool bSaveLOG() const = 0;              // serial data log on
    virtual bool PROG_START() const = 0;            // waiting results may be sent
    virtual bool RVLNETWORKCONNECTION() const = 0;  // the workshop network is there
    virtual QString DirUserData() const = 0;        // with trailing separator

    virtual void WriteLog(const QString& text) = 0;
    virtual void WriteOrderRecordLog(const QString& title, const TOrderClass& record) = 0;
    virtual void DEBUGAUSGABE(const QString& Ausgabe) = 0;
    virtual void STATUSAUSGABE(const QString& Ausgabe) = 0;
    // Status bar panel by index: 1 port, 2 "ADR x", 3 link state.
    virtual void SetStatusPanel(int index, const QString& text) = 0;

    virtual QString GetQualityNumber(int Adresse, int Zapfstelle) = 0;
    virtual QString GetUsername(const QString& Bediener) = 0;
    // Once per pass over the address range: the result send pass.
    virtual void OrderRVLnetworkSenden() = 0;
    // Every transmitted telegram, for the controller simulator.
    virtual void DVX_DatenVonPCEmpfangen(const QString& /*Daten*/) {}
};

}  // namespace korvel
