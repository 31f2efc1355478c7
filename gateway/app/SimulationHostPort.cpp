/*
 * Gives the controller simulator the parts of the main form, serial link and WLAN link it drives.
 * Lookups, lists and flags are read from the main form, while switches, packets and record starts
 * go to the links.
 */
#include "app/SimulationHostPort.h"

#include "order/FrmMain.h"
#include "serial/F_FormVerbindung.h"
#include "shell/Unit_Console.h"
#include "wlan/UnitUDP.h"

namespace korvel {

void SimulationHostPort::GetAllOrderFromRVL()
{
    form_.GetAllOrderFromRVL();
}

TCheckBox& SimulationHostPort::RVLUpdateing()
{
    // Returns the form's own check box, so the simulator reads and sets the box itself.
    return *form_.CheckBoxRVLUpdateing;
}

const ListView& SimulationHostPort::ListViewRVL()
{
    return form_.ListViewRVL;
}

QLocale SimulationHostPort::Locale() const
{
    return form_.Locale;
}

QString SimulationHostPort::SQL_Quality(const QString& Qualityname)
{
    return form_.SQL_Quality(Qualityname);
}

QString SimulationHostPort::GetQualityPoint(const QString& Quality)
{
    return form_.GetQualityPoint(Quality);
}

bool SimulationHostPort::DebugWlan() const
{
    return form_.CheckBoxDebugWLAN->Checked();
}

void SimulationHostPort::WriteLog(const QString& text)
{
    korvel::WriteLog(text);
}

void SimulationHostPort::SetWlanAktivieren(bool on)
{
    // As a click on the WLAN tab's box would: the box and the server follow.
    form_.CheckBoxUDPAktivieren->setChecked(on);
    udp_.UDPAktivieren(on);
}

void SimulationHostPort::SetSerialPolling(bool on)
{
    // Both switches follow one flag: on sets the simulator line and starts polling, off clears
    // both.
    serial_.SetSimulatorLine(on);
    serial_.SetTimerPollingEnabled(on);
}

void SimulationHostPort::DataPacketStringPacket(const QByteArray& Data)
{
    serial_.DataPacketStringPacket(Data, true);
}

bool SimulationHostPort::StartUdpData(const TOrderClass& record)
{
    return udp_.StartUdpData(record);
}

QString SimulationHostPort::GetFServerIP() const
{
    return udp_.GetFServerIP();
}

quint16 SimulationHostPort::GetFServerPort() const
{
    return udp_.GetFServerPort();
}

}  // namespace korvel
