#pragma once
// The controller simulator's view of the gateway (serial/SimulationHost.h): the main
// form's order list and lookups, the serial link's packet handler and poll timer, the
// WLAN link's decoder and switch.

#include "serial/SimulationHost.h"

namespace korvel {

class TFormMain;
class TFormUDP;
class TFormVerbindung;

class SimulationHostPort : public ISimulationHost {
public:
    SimulationHostPort(TFormMain& form, TFormVerbindung& serial, TFormUDP& udp)
        : form_(form)
        , serial_(serial)
        , udp_(udp)
    {
    }

    void GetAllOrderFromRVL() override;
    TCheckBox& RVLUpdateing() override;
    const ListView& ListViewRVL() override;
    QLocale Locale() const override;
    QString SQL_Quality(const QString& Qualityname) override;
    QString GetQualityPoint(const QString& Quality) override;
    bool DebugWlan() const override;
    void WriteLog(const QString& text) override;
    void SetWlanAktivieren(bool on) override;
    void SetSerialPolling(bool on) override;
    void DataPacketStringPacket(const QByteArray& Data) override;
    bool StartUdpData(const TOrderClass& record) override;
    QString GetFServerIP() const override;
    quint16 GetFServerPort() const override;

private:
    TFormMain& form_;
    TFormVerbindung& serial_;
    TFormUDP& udp_;
};

}  // namespace korvel
