// Registering the data services at the first logged-in connect: the base service, then one
// per quality and per quality category, each started, announced and deactivated again.
// The steps run from a 30 ms timer, so the main thread never waits for the network. The
// products tab queues its registrations here too: there is one data service component, so
// two queues would switch off each other's services.

#include "order/FrmMain.h"

namespace korvel {

namespace {

const QString BaseDataService = QStringLiteral("QOVTXOM000");
const QString BaseDataServiceInfo = QStringLiteral("Öl-, Fett- und Flüssigkeitsmanagement");
const QString DataServicePrefix = QStringLiteral("QOVTXOM");
constexpr int AnnounceWaitMs = 30;

}  // namespace

QStringList TFormMain::DataServiceQualities() const
{
    QStringList qualities;
    const QStringList configured = ports_.qualities ? ports_.qualities->QualityList() : QStringList();
    for (const QString& entry : configured) {
        const QString quality = entry.trimmed();
        if (quality.isEmpty())
            continue;  // a point without a quality has no data service
        qualities << quality;
        // The category of 013 is 010: its second character between zeros.
        if (quality.size() >= 2)
            qualities << QStringLiteral("0") + quality[1] + QStringLiteral("0");
    }
    qualities.sort();
    qualities.removeDuplicates();
    return qualities;
}

void TFormMain::DiensteAnmeldenAuftragsabfrage()
{
    WriteLog(QStringLiteral("Dienste Anmelden Auftragsabfrage..."));
    BOOL_DIENST_ANMELDEN = false;
    PendingDataServices.push_back({BaseDataService, BaseDataServiceInfo});
    for (const QString& quality : DataServiceQualities()) {
        bool ok = false;
        const int number = quality.toInt(&ok);
        // Only 1..99 have a place; others are registered all the same.
        if (ok && number >= 1 && number <= 99)
            RVLDIENST[number] = true;
        const QString name = ports_.qualities ? ports_.qualities->QualityName(quality) : QString();
        PendingDataServices.push_back({DataServicePrefix + quality, name.isEmpty() ? quality : name, number});
    }
    PendingDataServices.push_back({{}, {}, 0, true});
    if (!TimerDataServiceAnnounce.Enabled())
        StartNextDataService();
}

void TFormMain::QueueDataService(const QString& did, const QString& info, int quality)
{
    PendingDataServices.push_back({did, info, quality});
    if (!TimerDataServiceAnnounce.Enabled())
        StartNextDataService();
}

void TFormMain::StartNextDataService()
{
    while (!PendingDataServices.empty() && PendingDataServices.front().finishesStartUp) {
        PendingDataServices.pop_front();
        FinishDataServiceRegistration();
    }
    if (PendingDataServices.empty())
        return;
    const PendingDataService next = PendingDataServices.front();
    PendingDataServices.pop_front();
    if (!ports_.orderService) {
        NotRegistered(next);
        StartNextDataService();
        return;
    }
    ServiceLogin login;
    login.LDId = next.did;
    login.LDLoc = DLOCValue;
    login.LInfo = next.info;
    login.LDebug = CheckBoxDebugRVL->Checked();
    DService = ports_.orderService->DataServiceStart(login);
    if (!DService)
        NotRegistered(next);
    ports_.orderService->DataServiceAnnounce();
    TimerDataServiceAnnounce.setEnabled(true);
}

// Not marked as registered, so the next save on the products tab tries again.
void TFormMain::NotRegistered(const PendingDataService& service)
{
    WriteLog(QStringLiteral("DataServiceStart:") + service.did + QStringLiteral(" nicht gestartet"));
    if (service.quality >= 1 && service.quality <= 99)
        RVLDIENST[service.quality] = false;
}

void TFormMain::TimerDataServiceAnnounceTimer()
{
    TimerDataServiceAnnounce.setEnabled(false);
    if (ports_.orderService)
        ports_.orderService->DataServiceActive(false);
    StartNextDataService();
}

void TFormMain::FinishDataServiceRegistration()
{
    TimerNetwork.setEnabled(true);
    if (OService) {
        WriteLog(QStringLiteral("DiensteAnmeldenAuftragsabfrage:DoSimpleQuery..."));
        QueryOrders(QStringLiteral("*"), AllPositions);
    } else {
        WriteLog(QStringLiteral("OService Fehler"));
    }
}

}  // namespace korvel
