#pragma once
// The serial link form's view of the main form: its flags, outputs, status bar and lookups
// (ISerialLinkHost). The main form itself is the link's order heart (IOrderHeart).

#include "order/OrderHeartPort.h"
#include "serial/SerialLinkHost.h"

#include <QPointer>

namespace korvel {

class TFormMain;
class TFormSimulation;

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
    void DVX_DatenVonPCEmpfangen(const QString& Daten) override;
    void SetSimulation(TFormSimulation* simulation) { simulation_ = simulation; }

private:
    TFormMain& form_;
    QPointer<TFormSimulation> simulation_;
};

}  // namespace korvel
