#pragma once
// The serial link form's view of the main form: its flags, outputs, status bar and lookups
// (ISerialLinkHost), and the order heart it calls (IOrderHeart) until the main form
// implements that port itself.

#include "order/OrderHeartPort.h"
#include "serial/SerialLinkHost.h"

namespace korvel {

class TFormMain;

class MainFormSerialHost : public ISerialLinkHost {
public:
    explicit MainFormSerialHost(TFormMain& form)
        : form_(form)
    {
    }

    bool DEBUG() const override;
    bool bSaveLOG() const override;
    bool PROG_START() const override;
    bool RVLNETWORKCONNECTION() const override;
    QString DirUserData() const override;
    void WriteLog(const QString& text) override;
    void WriteOrderRecordLog(const QString& title, const TOrderClass& record) override;
    void DEBUGAUSGABE(const QString& Ausgabe) override;
    void STATUSAUSGABE(const QString& Ausgabe) override;
    void SetStatusPanel(int index, const QString& text) override;
    QString GetQualityNumber(int Adresse, int Zapfstelle) override;
    QString GetUsername(const QString& Bediener) override;
    void OrderRVLnetworkSenden() override;

private:
    TFormMain& form_;
};

// Forwards to the main form's operations. The end of a dispensing has no reporting yet:
// it is logged and whenStored is never run, so the controller keeps the finished
// dispensing and reports it again once reporting exists (nothing is lost, nothing cleared).
class MainFormOrderHeart : public IOrderHeart {
public:
    explicit MainFormOrderHeart(TFormMain& form)
        : form_(form)
    {
    }

    void AUFTRAGSABFRAGE(const QString& Order, double Abgabemenge, const QString& TerminalAdresse,
                         const QString& Stelle, const QString& Quality, const QString& Username,
                         const QString& Position, const QString& KOMM, TOrderClass LOrderClass) override;
    void DVX_ORDER_ACTIV(const QString& Auftrag, quint8 DVX) override;
    void DVX_ORDER_AMOUNT(quint8 Adr, quint8 Stelle, const QString& Liter) override;
    void DVX_LOST_INTERRUPT_ORDER(quint8 Adr) override;
    QString RVL_ORDER_MESSAGE(const QString& Adr, const QString& Stelle, const QString& Status, double AbgabeMenge,
                              const QString& Auftragsnummer, const QString& Bediener, const QString& Datum,
                              const QString& Uhrzeit, TOrderClass LOrderClass,
                              std::function<void()> whenStored) override;

private:
    TFormMain& form_;
};

}  // namespace korvel
