#pragma once
// What the controller simulator reaches around it: the main form's order list and
// lookups, the two links' receive paths and switches. The composition root adapts the
// main form and the links; tests hand in a fake. Everything runs on the main thread.

#include "order/OrderClass.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

namespace korvel {

class ListView;
class TCheckBox;

class ISimulationHost {
public:
    virtual ~ISimulationHost() = default;

    // ---- Main form --------------------------------------------------------------------
    // Asks the network for all orders; sets "RVL updateing" while the answer runs (left
    // clear when the network is not there).
    virtual void GetAllOrderFromRVL() = 0;
    virtual TCheckBox& RVLUpdateing() = 0;
    virtual const ListView& ListViewRVL() = 0;
    virtual QLocale Locale() const = 0;  // number format of the list cells
    virtual QString SQL_Quality(const QString& Qualityname) = 0;
    virtual QString GetQualityPoint(const QString& Quality) = 0;
    virtual bool DebugWlan() const = 0;  // "Debug WLAN" check box
    virtual void WriteLog(const QString& text) = 0;

    // ---- Links ------------------------------------------------------------------------
    // The WLAN tab's "Aktivieren", with what its click does (the UDP server on or off).
    virtual void SetWlanAktivieren(bool on) = 0;
    // The serial link's poll timer; on, it also runs without a port, transmitting to the
    // simulator only.
    virtual void SetSerialPolling(bool on) = 0;
    // A received serial packet, handled as simulated traffic.
    virtual void DataPacketStringPacket(const QByteArray& Data) = 0;
    // The WLAN link's decoder, started with a record as a received datagram would be;
    // false when it takes no more.
    virtual bool StartUdpData(const TOrderClass& record) = 0;
    virtual QString GetFServerIP() const = 0;
    virtual quint16 GetFServerPort() const = 0;
};

}  // namespace korvel
