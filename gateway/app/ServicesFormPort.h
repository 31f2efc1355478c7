#pragma once
// The services form as the main form's order-service port, with the installation's network
// configuration from "Korvel.ini":
//   [RVL] OrderKey = 20 characters   device key of the order service
//   [RVL] DataKey  = 20 characters   device key shared by all data services
//   [RVL] Address  = IPv4 address    fixed network manager: passed to every service, no discovery

#include "netclient/FrmVelmar.h"
#include "order/FrmMainPorts.h"

namespace korvel {

struct NetworkConfig {
    QString orderKey = QStringLiteral("KORVEL-ORDER-SERVICE");
    QString dataKey = QStringLiteral("KORVEL-DATA-SERVICES");
    QString address;  // empty: the library finds the manager by broadcast

    // The [RVL] keys of the settings file, defaults where missing.
    static NetworkConfig FromSettings();
};

class ServicesFormPort : public IOrderService {
public:
    ServicesFormPort(TFormVelmar& form, NetworkConfig config);

    int OrderServiceSendData(IQovSend* send, bool useHeader) override;
    bool OrderServiceStart(const ServiceLogin& login) override;
    int OrderServiceGetState() override;
    bool OrderServiceActive(bool AnAus) override;
    IQovSend* OrderServiceReadData() override;
    int OrderServiceDoSimpleQuery(QChar RefId, const QString& RefStr, qint64 QTime, int Pos) override;
    bool DataServiceStart(const ServiceLogin& login) override;
    int DataServiceAnnounce() override;
    bool DataServiceActive(bool AnAus) override;
    int DataServiceGetState() override;
    IQovSend* DataServiceReadData() override;
    int DataServiceSendData(IQovSend* send, bool useHeader) override;
    void ShowServicesForm(bool visible) override;
    void ToggleServicesForm() override;

    bool ServicesFormVisible() const { return form_.Visible(); }

private:
    TFormVelmar& form_;
    NetworkConfig config_;
};

}  // namespace korvel
