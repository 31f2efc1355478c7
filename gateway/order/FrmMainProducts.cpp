// The products page's registration of data services: a saved quality (and its
// category) is announced in the workshop network once per run.

#include "order/FrmMain.h"

namespace korvel {

namespace {
constexpr int kLastMarkedQuality = 99;  // RVLDIENST holds 1..99
}

class TFormMain::ServiceRegistration : public IDataServiceRegistration {
public:
    explicit ServiceRegistration(TFormMain& form) : form_(form) {}
    bool NetworkConnected() const override { return form_.RVLNETWORKCONNECTION; }
    bool Registered(int quality) const override
    {
        return quality >= 1 && quality <= kLastMarkedQuality && form_.RVLDIENST[quality];
    }
    void SetRegistered(int quality) override
    {
        if (quality >= 1 && quality <= kLastMarkedQuality)
            form_.RVLDIENST[quality] = true;
    }
    void RegisterDataService(const QString& deviceId, const QString& info) override
    {
        form_.WriteLog(QStringLiteral("RegisterDataService:") + deviceId + QStringLiteral(" ") + info);
        if (form_.RegisterDataService)
            form_.RegisterDataService(deviceId, info);
    }

private:
    TFormMain& form_;
};

void TFormMain::WireProductsPage()
{
    serviceRegistration_ = std::make_shared<ServiceRegistration>(*this);
    Products->setServiceRegistration(serviceRegistration_.get());
}

} // namespace korvel
