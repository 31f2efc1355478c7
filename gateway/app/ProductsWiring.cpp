// The products page's registration of data services, and the quality lookup the order
// intake registers its data services from.

#include "order/FrmMain.h"

#include "database/Qualities.h"

#include <QTimer>

#include <deque>

namespace korvel {

namespace {
constexpr int kLastMarkedQuality = 99;  // RVLDIENST holds 1..99
constexpr int kAnnounceWaitMs = 30;
} // namespace

// A saved quality (and its category) is announced once per run: started, announced,
// and deactivated 30 ms later, one after the other.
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
        pending_.push_back({deviceId, info});
        if (!busy_)
            StartNext();
    }

private:
    void StartNext()
    {
        IOrderService* services = form_.ports_.orderService;
        if (pending_.empty() || !services) {
            pending_.clear();
            busy_ = false;
            return;
        }
        busy_ = true;
        ServiceLogin login;
        login.LDId = pending_.front().first;
        login.LInfo = pending_.front().second;
        login.LDLoc = form_.DLOCValue;
        login.LDebug = form_.CheckBoxDebugRVL->Checked();
        pending_.pop_front();
        form_.DService = services->DataServiceStart(login);
        services->DataServiceAnnounce();
        QTimer::singleShot(kAnnounceWaitMs, &form_, [this] {
            if (form_.ports_.orderService)
                form_.ports_.orderService->DataServiceActive(false);
            StartNext();
        });
    }

    TFormMain& form_;
    std::deque<std::pair<QString, QString>> pending_;
    bool busy_ = false;
};

class TFormMain::QualityLookup : public IQualityLookup {
public:
    explicit QualityLookup(TFormMain& form) : form_(form) {}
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

} // namespace korvel
