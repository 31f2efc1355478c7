/*
 * Wraps one protocol-library service as a component. The constructor makes sure the event pump is
 * installed and creates a hidden library window whose user value is this object; setActive and
 * Loaded build the service from the stored properties and point its notifications at that window.
 * WindowProc accepts only notifications from the current service, turns them into the four
 * std::function events, and catches exceptions into a process-wide handler. Deactivating deletes
 * the service and replaces the window so that its queued notifications are dropped. The operation
 * wrappers forward to the live service, or return -1, null or NOT_CONNECTED and record -1 as the
 * last error.
 */
#include "netclient/QovSimpleService3.h"

#include "netclient/QovEventPump.h"

#include <QtGlobal>

#include <exception>
#include <typeinfo>

namespace korvel {

namespace {

// The library reads the QString's own UTF-16 buffer, so the pointer is valid only while that
// QString lives unchanged.
const QOVCHAR* qov(const QString& text)
{
    return reinterpret_cast<const QOVCHAR*>(text.utf16());
}

QOVBOOL qovBool(bool value)
{
    // The library's true is -1 (all bits set) and its false is 0.
    return value ? -1 : 0;
}

TQovSimpleService3::ExceptionHandler& exceptionHandler()
{
    // A function-local static, so there is one handler for the whole process, replaced by
    // SetExceptionHandler.
    static TQovSimpleService3::ExceptionHandler handler;
    return handler;
}

void reportException(const QString& exceptionClass, const QString& message)
{
    // An empty std::function means no handler was set, and the message goes to qWarning instead.
    if (exceptionHandler())
        exceptionHandler()(exceptionClass, message);
    else
        qWarning("TQovSimpleService3: event handler raised %s: %s", qPrintable(exceptionClass), qPrintable(message));
}

// Stands for the program's module instance; the library only traces it.
char moduleInstance;

}  // namespace

TQovSimpleService3::TQovSimpleService3(QObject* parent)
    : QObject(parent)
{
    QovEventPump::ensure();
    // The window carries this as its user value, which WindowProc reads back to find the
    // component.
    window_ = QovCreateWindow(&TQovSimpleService3::WindowProc, this);
}

TQovSimpleService3::~TQovSimpleService3()
{
    if (service_) {
        // Notifications are detached before Delete, and the window is destroyed after the service,
        // as in DestroyService.
        service_->SetNotification(nullptr, 0);
        service_->Delete();
    }
    if (window_)
        QovDestroyWindow(window_);
}

void TQovSimpleService3::SetExceptionHandler(ExceptionHandler handler)
{
    exceptionHandler() = std::move(handler);
}

void TQovSimpleService3::setActive(bool active)
{
    // Setting the same value again does nothing, so no second service is created.
    if (active == active_)
        return;
    active_ = active;
    if (active)
        CreateService();
    else
        DestroyService();
}

void TQovSimpleService3::Loaded()
{
    // If setActive(true) ran while a required property was still empty, CreateService returned
    // without a service; this retries it.
    if (active_ && service_ == nullptr)
        CreateService();
}

void TQovSimpleService3::CreateService()
{
    // The -1 stays when a required property is empty or creation fails, and GetLastError reports
    // it because service_ is then null.
    lastError_ = -1;
    if (Info.isEmpty() || DId.isEmpty() || DLoc.isEmpty() || Key.isEmpty())
        return;
    service_ =
        CreateQovService(&moduleInstance, qov(DId), qov(DLoc), DiQual.unicode(), DoQual.unicode(), Prio, qov(Key),
                         qov(Info), Resend.unicode(), ResendSince, qovBool(LoginOnActive), qovBool(Debug));
    if (service_ == nullptr)
        return;
    lastError_ = 0;
    // The address stored while inactive reaches the new service here.
    service_->SetNotification(window_, NotifyMessage);
    service_->SetAddress(qov(address_));
}

void TQovSimpleService3::DestroyService()
{
    if (service_ == nullptr)
        return;
    // service_ is nulled before Delete, so WindowProc's comparison rejects anything that still
    // arrives for the old service.
    IQovServ* service = service_;
    service_ = nullptr;
    // An engine that outlives its service may still report; it must not reach us.
    service->SetNotification(nullptr, 0);
    service->Delete();
    // Notifications the old service posted before are still queued; a fresh window drops
    // them, so a new service at the same address never receives them as its own.
    if (dispatching_)
        renewWindow_ = true;
    else
        RenewWindow();
}

void TQovSimpleService3::RenewWindow()
{
    // The flag is cleared first because this also runs from WindowProc after a deferred request.
    renewWindow_ = false;
    if (window_)
        QovDestroyWindow(window_);
    window_ = QovCreateWindow(&TQovSimpleService3::WindowProc, this);
}

QString TQovSimpleService3::Address() const
{
    if (active_ && service_)
        return QString::fromUtf16(service_->GetAddress());
    return address_;
}

void TQovSimpleService3::setAddress(const QString& address)
{
    address_ = address;
    if (active_ && service_)
        service_->SetAddress(qov(address_));
}

intptr_t TQovSimpleService3::WindowProc(QOVHWND hWnd, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // lParam carries the sending service, and the user value carries the component.
    auto* self = static_cast<TQovSimpleService3*>(QovGetWindowUser(hWnd));
    // Another service's notification (an engine outliving an old service) is not ours.
    if (msg != NotifyMessage || self == nullptr || self->service_ == nullptr ||
        reinterpret_cast<IQovServ*>(lParam) != self->service_)
        return 0;
    // The flag makes a deactivation inside a handler defer the window renewal, so the window whose
    // procedure is running is not destroyed beneath it.
    self->dispatching_ = true;
    try {
        // Only the low byte of wParam is taken as the reason.
        self->Notify(static_cast<QOV_NOTIFY>(wParam & 0xFF));
    } catch (const std::exception& e) {
        reportException(QString::fromLatin1(typeid(e).name()), QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportException(QStringLiteral("unknown"), QStringLiteral("unknown exception"));
    }
    self->dispatching_ = false;
    // The deferred renewal from a handler that deactivated the service happens here, after
    // dispatch.
    if (self->renewWindow_)
        self->RenewWindow();
    return 0;
}

void TQovSimpleService3::Notify(QOV_NOTIFY reason)
{
    const TStateEvent* handler = nullptr;
    switch (reason) {
    case QOV_CONNECT:
        handler = &OnConnect;
        break;
    case QOV_CONNECTION_LOST:
        handler = &OnConnectionLost;
        break;
    case QOV_DATA_WAITING:
        handler = &OnDataWaiting;
        break;
    case QOV_ALL_SENT:
        handler = &OnAllSent;
        break;
    default:
        return;  // errors and messages are not events of this component
    }
    // An event with no handler assigned is ignored.
    if (*handler)
        (*handler)(this, reason);
}

bool TQovSimpleService3::HasService()
{
    if (service_)
        return true;
    // For example, Login without a service returns -1, and GetLastError then also returns -1.
    lastError_ = -1;
    return false;
}

int TQovSimpleService3::Announce()
{
    return HasService() ? service_->Announce() : -1;
}

int TQovSimpleService3::Login()
{
    return HasService() ? service_->Login() : -1;
}

int TQovSimpleService3::Logout()
{
    return HasService() ? service_->Logout() : -1;
}

IQovSend* TQovSimpleService3::ReadData(bool SetReady)
{
    return HasService() ? service_->ReadData(qovBool(SetReady)) : nullptr;
}

int TQovSimpleService3::SendData(IQovSend* sData, bool UseHader)
{
    return HasService() ? service_->SendData(sData, qovBool(UseHader)) : -1;
}

int TQovSimpleService3::DoSimpleQuery(QChar RefId, const QString& RefStr, qint64 QTime, int Pos)
{
    return HasService() ? service_->DoSimpleQuery(RefId.unicode(), qov(RefStr), QTime, Pos) : -1;
}

int TQovSimpleService3::SetReady(QChar Rep, qint64 Since, bool force)
{
    return HasService() ? service_->SetReady(Rep.unicode(), Since, qovBool(force)) : -1;
}

int TQovSimpleService3::BytesInBuffer(QOV_BUFFER Buffer)
{
    return HasService() ? static_cast<int>(service_->BytesInBuffer(Buffer)) : -1;
}

bool TQovSimpleService3::IsReady()
{
    return HasService() && service_->IsReady() != 0;
}

int TQovSimpleService3::GetState()
{
    return HasService() ? static_cast<int>(service_->GetState()) : NOT_CONNECTED;
}

int TQovSimpleService3::GetLastError()
{
    // This reads the service directly rather than through HasService, so asking for the error
    // never overwrites lastError_.
    return service_ ? service_->GetLastError() : lastError_;
}

}  // namespace korvel
