/*
 * Implements the WLAN host port by delegating to the main form. Getters read the form's fields and
 * controls, outputs go to its status bar, label, log and serial link, and the two simulation calls
 * reach the simulation window only while one is set and still alive; otherwise they are dropped.
 */
#include "app/WlanHostPort.h"

#include "database/StoredDispensing.h"
#include "order/FrmMain.h"
#include "serial/FrmSimlation.h"
#include "platform/Clock.h"
#include "shell/Unit_Console.h"

namespace korvel {

ListView& WlanHostPort::ListViewKordal()
{
    return form_.ListViewKordal;
}

ListView& WlanHostPort::ListViewKordalOrder()
{
    return form_.ListViewKordalOrder;
}

bool WlanHostPort::RVLNETWORKCONNECTION() const
{
    return form_.RVLNETWORKCONNECTION;
}

int WlanHostPort::Ordercheck() const
{
    // The radio-group index: 0 check all orders, 1 allow all, 2 refuse all, in the order
    // WlanTabWiring fills the choices.
    return form_.RadioGroupAuftrag->ItemIndex();
}

bool WlanHostPort::DEBUG() const
{
    return form_.DEBUG;
}

bool WlanHostPort::bSaveLOG() const
{
    return form_.bSaveLOG;
}

bool WlanHostPort::DebugWlan() const
{
    return form_.CheckBoxDebugWLAN->Checked();
}

bool WlanHostPort::ProgramStarting() const
{
    return form_.vProgrammstart;
}

QString WlanHostPort::GetUsername(const QString& Bediener)
{
    return form_.GetUsername(Bediener);
}

QString WlanHostPort::SQL_Qualityname(const QString& Quality)
{
    return form_.SQL_Qualityname(Quality);
}

bool WlanHostPort::DispensingStored(const DispensingIdentity& id)
{
    // Without an open database every dispensing reads as not stored.
    if (!form_.Database_OK)
        return false;
    // Millilitres become litres here, so 1500 ml is passed as 1.5.
    return DispensingAlreadyStored(form_.Database.main(), id.unit, id.point, id.order, id.date, id.time,
                                   static_cast<double>(id.quantityMl) / 1000.0, Clock::now());
}

void WlanHostPort::DatenAktualisieren()
{
    form_.DatenAktualisieren();
}

void WlanHostPort::WriteLog(const QString& line)
{
    korvel::WriteLog(line);
}

void WlanHostPort::STATUSAUSGABE(const QString& line)
{
    form_.STATUSAUSGABE(line);
}

void WlanHostPort::SaveLokalData(const QString& line)
{
    // Without a serial link the line is dropped.
    if (form_.Ports().serialLink)
        form_.Ports().serialLink->SaveLokalData(line);
}

void WlanHostPort::SetStatusPanel(int panel, const QString& text)
{
    form_.StatusBar1->setPanel(panel, text);
}

void WlanHostPort::ClearWlanOrderLabel()
{
    form_.LabelWLANOrder->setCaption(QString());
}

void WlanHostPort::JYX_DatenVonPCEmpfangen(const QString& Daten)
{
    if (simulation_)
        simulation_->JYX_DatenVonPCEmpfangen(Daten);
}

void WlanHostPort::RichEditAddRxStringCR(const QString& st)
{
    if (simulation_)
        simulation_->RichEditAddRxStringCR(st);
}

void WlanHostPort::RecordRefusal(const TOrderClass& record)
{
    form_.RecordRefusal(record, QStringLiteral("UDP"));
}

}  // namespace korvel
