// The products page's registration of data services, and the quality lookup the order
// intake registers its data services from.

#include "order/FrmMain.h"

#include "database/Qualities.h"

namespace korvel {

namespace {
constexpr int kLastMarkedQuality = 99;  // RVLDIENST holds 1..99
}  // namespace

// A saved quality (and its category) is announced once per run, through the form's one
// registration queue.
class TFormMain::ServiceRegistration : public IDataServiceRegistration {
public:
    explicit ServiceRegistration(TFormMain& form)
        : form_(form)
    {
    }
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
        // "QOVTXOM" + three digits: the quality whose mark a failed start clears.
        form_.QueueDataService(deviceId, info, deviceId.mid(7).toInt());
    }

private:
    TFormMain& form_;
};

class TFormMain::QualityLookup : public IQualityLookup {
public:
    explicit QualityLookup(TFormMain& form)
        : form_(form)
    {
    }
    QStringList QualityList() override { return form_.QualityList(); }
    QString QualityName(const QString& quality) override
    {
        if (!form_.Database_OK)
            return {};
        return qualityDesignation(form_.Database.main(), quality).value_or(QualityDesignation{}).qualityname;
    }

private:
    TFormMain& form_;
};

std::shared_ptr<IQualityLookup> TFormMain::MakeQualityLookup()
{
    return std::make_shared<QualityLookup>(*this);
}

void TFormMain::WireProductsPage()
{
    serviceRegistration_ = std::make_shared<ServiceRegistration>(*this);
    Products->setServiceRegistration(serviceRegistration_.get());
}

}  // namespace korvel
