/*
 * Answers the serial link form's questions from the main form. Each flag, folder and lookup is
 * read from the form at call time, and output, status and order sends are passed through to it,
 * with the log going to the shared WriteLog. Only data received from the PC is routed elsewhere,
 * to the simulator.
 */
#include "app/SerialLinkWiring.h"

#include "order/FrmMain.h"
#include "serial/FrmSimlation.h"
#include "shell/Unit_Console.h"

namespace korvel {

bool MainFormSerialHost::DEBUG() const
{
    return form_.DEBUG;
}
bool MainFormSerialHost::bSaveLOG() const
{
    return form_.bSaveLOG;
}
bool MainFormSerialHost::PROG_START() const
{
    return form_.PROG_START;
}
bool MainFormSerialHost::RVLNETWORKCONNECTION() const
{
    return form_.RVLNETWORKCONNECTION;
}
QString MainFormSerialHost::DirUserData() const
{
    return form_.DirUserData;
}

void MainFormSerialHost::WriteLog(const QString& text)
{
    korvel::WriteLog(text);
}

void MainFormSerialHost::WriteOrderRecordLog(const QString& title, const TOrderClass& record)
{
    form_.WriteOrderRecordLog(title, record);
}

void MainFormSerialHost::DEBUGAUSGABE(const QString& Ausgabe)
{
    form_.DEBUGAUSGABE(Ausgabe);
}

void MainFormSerialHost::STATUSAUSGABE(const QString& Ausgabe)
{
    form_.STATUSAUSGABE(Ausgabe);
}

void MainFormSerialHost::SetStatusPanel(int index, const QString& text)
{
    form_.StatusBar1->setPanel(index, text);
}

QString MainFormSerialHost::GetQualityNumber(int Adresse, int Zapfstelle)
{
    return form_.GetQualityNumber(Adresse, Zapfstelle);
}

QString MainFormSerialHost::GetUsername(const QString& Bediener)
{
    return form_.GetUsername(Bediener);
}

void MainFormSerialHost::OrderRVLnetworkSenden()
{
    form_.OrderRVLnetworkSenden();
}

void MainFormSerialHost::DVX_DatenVonPCEmpfangen(const QString& Daten)
{
    // The QPointer becomes null once the simulator is deleted, so data arriving after that, or
    // before a simulator is set, is dropped.
    if (simulation_)
        simulation_->DVX_DatenVonPCEmpfangen(Daten);
}

}  // namespace korvel
