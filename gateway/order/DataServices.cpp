// Registering the data services at the first logged-in connect: the base service, then one
// per quality and per quality category, each started, announced and deactivated again.
// The steps run from a 30 ms timer, so the main thread never waits for the network.

#include "order/FrmMain.h"

namespace korvel {

namespace {

const QString BaseDataService = QStringLiteral("QOVTXOM000");
const QString BaseDataServiceInfo = QStringLiteral("Öl-, Fett- und Flüssigkeitsmanagement");
const QString DataServicePrefix = QStringLiteral("QOVTXOM");
constexpr int AnnounceWaitMs = 30;

} // namespace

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
    PendingDataServices.clear();
    PendingDataServices.push_back({BaseDataService, BaseDataServiceInfo});
    for (const QString& quality : DataServiceQualities()) {
        bool ok = false;
        const int number = quality.toInt(&ok);
        // Only 1..99 have a place; others are registered all the same.
        if (ok && number >= 1 && number <= 99)
            RVLDIENST[number] = true;
        const QString name = ports_.qualities ? ports_.qualities->QualityName(quality) : QString();
        PendingDataServices.push_back({DataServicePrefix + quality, name.isEmpty() ? quality : name});
    }
    StartNextDataService();
}

void TFormMain::StartNextDataService()
{
    if (PendingDataServices.empty()) {
        FinishDataServiceRegistration();
        return;
    }
    const PendingDataService next = PendingDataServices.front();
    PendingDataServices.pop_front();
    if (ports_.orderService) {
        ServiceLogin login;
        login.LDId = next.did;
        login.LDLoc = DLOCValue;
        login.LInfo = next.info;
        login.LDebug = CheckBoxDebugRVL->Checked();
        DService = ports_.orderService->DataServiceStart(login);
        ports_.orderService->DataServiceAnnounce();
    }
    TimerDataServiceAnnounce.setEnabled(true);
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

} // namespace korvel
