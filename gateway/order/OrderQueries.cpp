// The user's refresh and search of the network orders, the list switch and the services
// form button, and the service code that shows the INTERRUPT button.

#include "order/FrmMain.h"

namespace korvel {

namespace {

constexpr QChar OrderReference = u'5';
constexpr qint64 AnyTime = -2;

}  // namespace

void TFormMain::WireIntakeHandlers()
{
    connect(ButtonAktualisieren, &TButton::onClick, this, &TFormMain::ButtonAktualisierenClick);
    connect(ButtonSuchen, &TButton::onClick, this, &TFormMain::ButtonSuchenClick);
    connect(ButtonAlleAnzeigen, &TButton::onClick, this, &TFormMain::ButtonAlleAnzeigenClick);
    connect(ButtonAuftraege, &TButton::onClick, this, &TFormMain::ButtonAuftraegeClick);
    connect(ButtonInterrupt, &TButton::onClick, this, &TFormMain::ButtonXinterruptClick);
    connect(ButtonAbort, &TButton::onClick, this, &TFormMain::ButtonABORTClick);
    connect(EditAuftragsnummerAbfrage, &TControl::changed, this, &TFormMain::EditAuftragsnummerAbfrageChange);
    connect(&TimerDataServiceAnnounce, &Timer::onTimer, this, &TFormMain::TimerDataServiceAnnounceTimer);
    ButtonInterrupt->setCaption(QStringLiteral("INTERRUPT"));
    ButtonAbort->setCaption(QStringLiteral("ABORT RVL Order"));
    ButtonAbort->setHint(QStringLiteral("abort selected order"));
}

int TFormMain::QueryOrders(const QString& order, int position)
{
    return ports_.orderService
               ? ports_.orderService->OrderServiceDoSimpleQuery(OrderReference, order, AnyTime, position)
               : -1;
}

void TFormMain::SuspendControllerPolling()
{
    ISerialLink* serial = ports_.serialLink;
    // A query before the last one was answered (it went with a lost link) must not forget
    // that the polling ran: it would never start again.
    CheckBoxPolling->setChecked(CheckBoxPolling->Checked() || (serial && serial->TimerPollingEnabled()));
    if (serial) {
        serial->SetTimerPollingEnabled(false);
        serial->SetTimerTIMEOUTEnabled(false);
    }
}

void TFormMain::GetAllOrderFromRVL()
{
    if (ports_.orderService)
        ports_.orderService->ShowServicesForm(false);
    if (!RVLNETWORKCONNECTION) {
        WriteLog(QStringLiteral("GetAllOrderFromRVL=RVL-NETWORK NOT CONNECTED"));
        return;
    }
    WriteLog(QStringLiteral("GetAllOrderFromRVL->OrderServiceDoSimpleQuery"));
    CheckBoxRVLUpdateing->setChecked(true);
    // The view repaints the button from its change signal; no nested event processing here,
    // this may run inside a network event.
    ButtonAktualisieren->setEnabled(false);
    EditAuftragsnummerAbfrage->setText({});
    SuspendControllerPolling();
    QueryOrders(QStringLiteral("*"), AllPositions);
}

void TFormMain::ButtonAktualisierenClick()
{
    WriteLog(QStringLiteral("RVL-Order:Aktualisieren-Button..."));
    GetAllOrderFromRVL();
}

void TFormMain::ButtonSuchenClick()
{
    const QString search = EditAuftragsnummerAbfrage->Text().trimmed();
    if (!RVLNETWORKCONNECTION || search.isEmpty())
        return;
    ListViewUser.clear();
    SuspendControllerPolling();
    QueryOrders(search, AllPositions);
}

void TFormMain::EditAuftragsnummerAbfrageEnter()
{
    ButtonSuchenClick();
}

void TFormMain::EditAuftragsnummerAbfrageChange()
{
    if (!DEBUG || EditAuftragsnummerAbfrage->Text().compare(QLatin1String(ServiceCode), Qt::CaseInsensitive) != 0)
        return;
    EditAuftragsnummerAbfrage->setText({});
    ButtonInterrupt->setVisible(true);
}

void TFormMain::ButtonAlleAnzeigenClick()
{
    EditAuftragsnummerAbfrage->setText({});
    ListViewUser.clear();
    for (const ListItem& item : ListViewRVL)
        ListViewUser.add(item.caption(), item.subItems());
}

void TFormMain::ButtonAuftraegeClick()
{
    if (ports_.orderService)
        ports_.orderService->ToggleServicesForm();
}

}  // namespace korvel
