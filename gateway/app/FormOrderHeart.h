#pragma once
// The main form as the device links' order heart, until the form takes the port itself.
// Result reporting is not there yet: an end of a dispensing is logged and not confirmed,
// so the device keeps it and reports it again later (nothing is lost, nothing is doubled).

#include "order/FrmMain.h"
#include "order/OrderHeartPort.h"
#include "shell/Unit_Console.h"

namespace korvel {

class FormOrderHeart : public IOrderHeart {
public:
    explicit FormOrderHeart(TFormMain& form)
        : form_(form)
    {
    }

    void AUFTRAGSABFRAGE(const QString& Order, double Abgabemenge, const QString& TerminalAdresse,
                         const QString& Stelle, const QString& Quality, const QString& Username,
                         const QString& Position, const QString& KOMM, TOrderClass LOrderClass) override
    {
        form_.AUFTRAGSABFRAGE(Order, Abgabemenge, TerminalAdresse, Stelle, Quality, Username, Position, KOMM,
                              std::move(LOrderClass));
    }
    void DVX_ORDER_ACTIV(const QString& Auftrag, quint8 DVX) override { form_.DVX_ORDER_ACTIV(Auftrag, DVX); }
    void DVX_ORDER_AMOUNT(quint8 Adr, quint8 Stelle, const QString& Liter) override
    {
        form_.DVX_ORDER_AMOUNT(Adr, Stelle, Liter);
    }
    void DVX_LOST_INTERRUPT_ORDER(quint8 Adr) override { form_.DVX_LOST_INTERRUPT_ORDER(Adr); }
    QString RVL_ORDER_MESSAGE(const QString& Adr, const QString& Stelle, const QString&, double,
                              const QString& Auftragsnummer, const QString&, const QString&, const QString&,
                              TOrderClass, std::function<void()>) override
    {
        WriteLog(QStringLiteral("RVL_ORDER_MESSAGE:noch nicht verfügbar:Adr=") + Adr + QStringLiteral(" Stelle=") +
                 Stelle + QStringLiteral(" Auftrag=") + Auftragsnummer);
        return QStringLiteral("0000");
    }

private:
    TFormMain& form_;
};

}  // namespace korvel
