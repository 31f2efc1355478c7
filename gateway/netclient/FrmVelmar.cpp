// The services form's service half: starting the two services, the wrappers the main form
// calls, and the forwarding of every service event to WmQov.

#include "netclient/FrmVelmar.h"

namespace korvel {

namespace {

// These indexes are the Service values the WmQov handler receives.
constexpr int OrderService = 0;
constexpr int DataService = 1;

// Result of a send wrapper whose send raised an exception inside.
constexpr int SwallowedSendResult = -1;

}  // namespace

TFormVelmar::TFormVelmar(QObject* parent)
    : QObject(parent)
{
    // Both components exist before the order list is set up, and each forwards its events from
    // creation on.
    QovSimpleService3Order = CreateServiceComponent(OrderService);
    QovSimpleService3Data = CreateServiceComponent(DataService);
    SetUpOrderList();
}

TFormVelmar::~TFormVelmar()
{
    FormDestroy();
}

TQovSimpleService3* TFormVelmar::CreateServiceComponent(int service)
{
    auto* component = new TQovSimpleService3(this);
    // One closure serves all four events, so only the service index captured here tells the
    // handler which component spoke; the sender argument is ignored.
    const auto forward = [this, service](TQovSimpleService3*, QOV_NOTIFY reason) {
        // The data service is made active again before its all-sent event goes on.
        if (service == DataService && reason == QOV_ALL_SENT && QovSimpleService3Data)
            QovSimpleService3Data->setActive(true);
        // The notification reason becomes the Event number unchanged.
        Forward(static_cast<int>(reason), service);
    };
    component->OnConnect = forward;
    component->OnConnectionLost = forward;
    component->OnDataWaiting = forward;
    component->OnAllSent = forward;
    return component;
}

void TFormVelmar::Forward(int event, int service)
{
    // ForwardedEvent is overwritten for each event, and the handler gets a reference to it, so a
    // handler must copy it to keep it past the call.
    ForwardedEvent.Event = event;
    ForwardedEvent.Service = service;
    if (wmQov_)
        wmQov_(ForwardedEvent);
}

void TFormVelmar::WriteLog(const QString& text) const
{
    if (log_)
        log_(text);
}

void TFormVelmar::StartService(TQovSimpleService3* component, const QString& serviceName, const ServiceStart& start)
{
    // Every setting is assigned before setActive(true), so the component comes up with them. A
    // destroyed component is skipped, but the start is still logged.
    if (component) {
        component->DId = start.LDId;
        component->DLoc = start.LDLoc;
        component->DiQual = start.LDiQual;
        component->DoQual = start.LDoQual;
        component->Prio = start.LPrio;
        component->Key = start.Key;
        component->Info = start.LInfo;
        component->Resend = start.LRep;
        component->ResendSince = start.LSince;
        component->LoginOnActive = start.LLogin;
        component->Debug = start.LDebug;
        component->setActive(true);
    }
    WriteLog(QStringLiteral("FormVelmar.") + serviceName + QStringLiteral(".Start:") + start.LDId + QLatin1Char(' ') +
             start.LDLoc + QLatin1Char(' ') + start.LInfo);
}

int TFormVelmar::OrderServiceStart(const QString& LDId, const QString& LDLoc, QChar LDiQual, QChar LDoQual, int LPrio,
                                   const QString& Key, const QString& LInfo, QChar LRep, qint64 LSince, bool LLogin,
                                   bool LDebug)
{
    StartService(QovSimpleService3Order, QStringLiteral("OrderService"),
                 {LDId, LDLoc, LDiQual, LDoQual, LPrio, Key, LInfo, LRep, LSince, LLogin, LDebug});
    // 1 is returned whether or not the component still existed.
    return 1;
}

int TFormVelmar::DataServiceStart(const QString& LDId, const QString& LDLoc, QChar LDiQual, QChar LDoQual, int LPrio,
                                  const QString& Key, const QString& LInfo, QChar LRep, qint64 LSince, bool LLogin,
                                  bool LDebug)
{
    StartService(QovSimpleService3Data, QStringLiteral("DataService"),
                 {LDId, LDLoc, LDiQual, LDoQual, LPrio, Key, LInfo, LRep, LSince, LLogin, LDebug});
    return 1;
}

// The data-service wrappers, and every read, send and query, go through this, so calling them
// switches the service back on. A destroyed component gives null, and the caller then returns its
// error value.
TQovSimpleService3* TFormVelmar::Activated(TQovSimpleService3* component)
{
    if (component)
        component->setActive(true);
    return component;
}

bool TFormVelmar::OrderServiceActive(bool AnAus)
{
    if (!QovSimpleService3Order)
        return false;
    // The state is read back after setting it, so the result reports whether the component
    // actually became active or inactive.
    QovSimpleService3Order->setActive(AnAus);
    return QovSimpleService3Order->Active();
}

bool TFormVelmar::DataServiceActive(bool AnAus)
{
    if (!QovSimpleService3Data)
        return false;
    QovSimpleService3Data->setActive(AnAus);
    return QovSimpleService3Data->Active();
}

bool TFormVelmar::OrderServiceDebug(bool AnAus)
{
    if (QovSimpleService3Order)
        QovSimpleService3Order->Debug = AnAus;
    // Returns the requested setting, not the component's, and does so even when the component is
    // gone.
    return AnAus;
}

bool TFormVelmar::DataServiceDebug(bool AnAus)
{
    if (QovSimpleService3Data)
        QovSimpleService3Data->Debug = AnAus;
    return AnAus;
}

int TFormVelmar::OrderServiceGetState()
{
    // Unlike DataServiceGetState, this does not activate the order service first.
    return QovSimpleService3Order ? QovSimpleService3Order->GetState() : NOT_CONNECTED;
}

int TFormVelmar::DataServiceGetState()
{
    TQovSimpleService3* data = Activated(QovSimpleService3Data);
    return data ? data->GetState() : NOT_CONNECTED;
}

int TFormVelmar::OrderServiceAnnounce()
{
    return QovSimpleService3Order ? QovSimpleService3Order->Announce() : -1;
}

int TFormVelmar::DataServiceAnnounce()
{
    TQovSimpleService3* data = Activated(QovSimpleService3Data);
    return data ? data->Announce() : -1;
}

// Null comes both from a destroyed component and from a read that threw.
IQovSend* TFormVelmar::ReadFrom(TQovSimpleService3* component, const QString& serviceName)
{
    if (!Activated(component))
        return nullptr;
    try {
        IQovSend* record = component->ReadData(true);
        DebugShow(record, serviceName, true);
        return record;
    } catch (...) {
        // A failed read leaves the record with the library; the caller sees none.
        return nullptr;
    }
}

IQovSend* TFormVelmar::OrderServiceReadData()
{
    return ReadFrom(QovSimpleService3Order, QStringLiteral("OrderService"));
}

IQovSend* TFormVelmar::DataServiceReadData()
{
    return ReadFrom(QovSimpleService3Data, QStringLiteral("DataService"));
}

int TFormVelmar::SendThrough(TQovSimpleService3* component, IQovSend* sData, bool UseHader, const QString& serviceName)
{
    if (!Activated(component))
        return -1;
    try {
        DebugShow(sData, serviceName, true);
        return component->SendData(sData, UseHader);
    } catch (...) {
        // An exception is reported as -1, the same value as a destroyed component, so callers
        // cannot tell the two apart.
        return SwallowedSendResult;
    }
}

int TFormVelmar::OrderServiceSendData(IQovSend* sData, bool UseHader)
{
    return SendThrough(QovSimpleService3Order, sData, UseHader, QStringLiteral("OrderService"));
}

int TFormVelmar::DataServiceSendData(IQovSend* sData, bool UseHader)
{
    return SendThrough(QovSimpleService3Data, sData, UseHader, QStringLiteral("DataService"));
}

int TFormVelmar::OrderServiceDoSimpleQuery(QChar RefId, const QString& RefStr, qint64 QTime, int Pos)
{
    // The query is logged before the component is checked, so even a query on a destroyed service
    // appears in the log.
    WriteLog(QStringLiteral("FormVelmar.OrderService.SimpleQuery:Auftrag=") + RefStr + QStringLiteral(" Pos=") +
             QString::number(Pos) + QStringLiteral(" ID=") + RefId + QStringLiteral(" Time=") + QString::number(QTime));
    TQovSimpleService3* order = Activated(QovSimpleService3Order);
    // -1 marks a destroyed service here and in the other order-service wrappers; IsReady gives
    // false instead.
    return order ? order->DoSimpleQuery(RefId, RefStr, QTime, Pos) : -1;
}

int TFormVelmar::DataServiceDoSimpleQuery(QChar RefId, const QString& RefStr, qint64 QTime, int Pos)
{
    WriteLog(QStringLiteral("FormVelmar.DataService.SimpleQuery:ID=") + RefId + QStringLiteral(" Str=") + RefStr +
             QStringLiteral(" Time=") + QString::number(QTime) + QStringLiteral(" Pos=") + QString::number(Pos));
    TQovSimpleService3* data = Activated(QovSimpleService3Data);
    return data ? data->DoSimpleQuery(RefId, RefStr, QTime, Pos) : -1;
}

int TFormVelmar::OrderServiceBytesInBuffer(QOV_BUFFER Buffer)
{
    return QovSimpleService3Order ? QovSimpleService3Order->BytesInBuffer(Buffer) : -1;
}

bool TFormVelmar::OrderServiceIsReady()
{
    return QovSimpleService3Order && QovSimpleService3Order->IsReady();
}

int TFormVelmar::OrderServiceLogin()
{
    return QovSimpleService3Order ? QovSimpleService3Order->Login() : -1;
}

int TFormVelmar::OrderServiceLogout()
{
    return QovSimpleService3Order ? QovSimpleService3Order->Logout() : -1;
}

int TFormVelmar::OrderServiceSetReady(QChar Rep, qint64 Since, bool force)
{
    return QovSimpleService3Order ? QovSimpleService3Order->SetReady(Rep, Since, force) : -1;
}

void TFormVelmar::OrderServiceLoaded()
{
    if (QovSimpleService3Order)
        QovSimpleService3Order->Loaded();
}

void TFormVelmar::DestroyComponent(TQovSimpleService3*& component)
{
    // A null pointer returns at once, so a second destroy does nothing.
    if (component == nullptr)
        return;
    // The pointer is cleared before deactivation, so any handler that runs during
    // setActive(false), such as the data service's all-sent step, already sees the service as
    // gone.
    TQovSimpleService3* doomed = component;
    component = nullptr;
    doomed->setActive(false);
    // It may be inside its own event handler: freed once the loop is back.
    doomed->deleteLater();
}

void TFormVelmar::OrderServiceDestroy()
{
    DestroyComponent(QovSimpleService3Order);
}

void TFormVelmar::DataServiceDestroy()
{
    DestroyComponent(QovSimpleService3Data);
}

void TFormVelmar::DebugShow(IQovSend*, const QString&, bool)
{
}

void TFormVelmar::FormDestroy()
{
    // The network control is switched off before the two services are deactivated and deleted.
    QovControl31->setActive(false);
    if (QovSimpleService3Order)
        QovSimpleService3Order->setActive(false);
    if (QovSimpleService3Data)
        QovSimpleService3Data->setActive(false);
    // Afterwards both pointers are null, so every wrapper takes its destroyed-component branch,
    // and a later call deletes nothing.
    delete QovSimpleService3Order;
    delete QovSimpleService3Data;
    QovSimpleService3Order = nullptr;
    QovSimpleService3Data = nullptr;
    // Only Service is reset; Event keeps the last forwarded value.
    ForwardedEvent.Service = 0;
}

}  // namespace korvel
