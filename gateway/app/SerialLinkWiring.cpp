#include "app/SerialLinkWiring.h"

#include "order/FrmMain.h"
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
    // The result send pass arrives with result reporting.
}

void MainFormOrderHeart::AUFTRAGSABFRAGE(const QString& Order, double Abgabemenge, const QString& TerminalAdresse,
                                         const QString& Stelle, const QString& Quality, const QString& Username,
                                         const QString& Position, const QString& KOMM, TOrderClass LOrderClass)
{
    form_.AUFTRAGSABFRAGE(Order, Abgabemenge, TerminalAdresse, Stelle, Quality, Username, Position, KOMM,
                          std::move(LOrderClass));
}

void MainFormOrderHeart::DVX_ORDER_ACTIV(const QString& Auftrag, quint8 DVX)
{
    form_.DVX_ORDER_ACTIV(Auftrag, DVX);
}

void MainFormOrderHeart::DVX_ORDER_AMOUNT(quint8 Adr, quint8 Stelle, const QString& Liter)
{
    form_.DVX_ORDER_AMOUNT(Adr, Stelle, Liter);
}

void MainFormOrderHeart::DVX_LOST_INTERRUPT_ORDER(quint8 Adr)
{
    form_.DVX_LOST_INTERRUPT_ORDER(Adr);
}

QString MainFormOrderHeart::RVL_ORDER_MESSAGE(const QString& Adr, const QString& Stelle, const QString& Status, double,
                                              const QString& Auftragsnummer, const QString&, const QString&,
                                              const QString&, TOrderClass, std::function<void()>)
{
    korvel::WriteLog(QStringLiteral("RVL_ORDER_MESSAGE:noch nicht gemeldet, Gerät behält die Abgabe:ADR=") + Adr +
                     QStringLiteral(" Stelle=") + Stelle + QStringLiteral(" Status=") + Status +
                     QStringLiteral(" Auftrag=") + Auftragsnummer);
    return QStringLiteral("0000");
}

}  // namespace korvel
