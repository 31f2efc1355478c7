// The order list control's INI file: the device location, the services it describes and
// creates, the dirty counter and the column widths.

#include "netclient/QovControl3.h"

#include "platform/Dialogs.h"

namespace korvel {

namespace {

// Section name of the control's own settings.
const QString Qov = QStringLiteral("QOV");
// A longer DLoc makes ReadIniFile fail.
constexpr int MaxDLocChars = 10;
// The Orders device id is cut to this length before it is used.
constexpr int DeviceIdChars = 10;
// A service's Info text is cut to this length.
constexpr int MaxInfoChars = 80;

// Key i stores orderWidths_[i], and likewise for the history keys. The widths vectors are indexed
// up to their own sizes, so they must not be longer than these arrays.
const char* const OrderWidthKeys[] = {"Order", "Pos", "State", "LicPlate"};
// History columns: plate, service, time (the result text takes the rest).
const char* const HistWidthKeys[] = {"Vehicle", "Service", "Time"};

// Only "true" in any case or "1", ignoring surrounding spaces, counts as true; "yes" gives false.
bool isTrue(const QString& value)
{
    const QString v = value.trimmed();
    return v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1");
}

// Keeps only the first character, so "12" gives '1'; an empty value gives fallback.
QChar firstChar(const QString& value, QChar fallback)
{
    return value.isEmpty() ? fallback : value.at(0);
}

// For example, " A ; ;B" gives "A" and "B": empty and blank parts are dropped and the rest
// trimmed.
QStringList deviceIds(const QString& list)
{
    QStringList ids;
    for (const QString& id : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!id.trimmed().isEmpty())
            ids << id.trimmed();
    return ids;
}

}  // namespace

QString TQovControl3::IniError(const QString& what) const
{
    return QStringLiteral("Error in ") + iniPath_ + QStringLiteral(": ") + what;
}

void TQovControl3::ShowError(const QString& text) const
{
    // Logs first, so the text is recorded even though the message box waits for the user.
    WriteLog(text);
    Dialogs::messageBox(text, QStringLiteral("Error"), DlgOk, DialogIcon::Error);
}

// Sets FInitDone first and back to false only on the fatal cases: DLoc missing or too long, or
// Orders missing. A failed load is only logged, and every read then falls back to its default.
// DLoc must be stored before CreateService, which copies FDLoc into the service. A missing Results
// entry is reported but not fatal.
bool TQovControl3::ReadIniFile()
{
    FInitDone = true;
    QString error;
    if (!ini_.load(&error))
        WriteLog(QStringLiteral("TQovControl3: ") + iniPath_ + QStringLiteral(": ") + error);
    FDebug = isTrue(ini_.readString(Qov, QStringLiteral("Debug"), QStringLiteral("false")));
    FOldDirty = ini_.readInteger(Qov, QStringLiteral("Dirty"), 0);

    // Trimmed before both checks, so surrounding spaces neither fail nor count toward the length.
    const QString dloc = ini_.readString(Qov, QStringLiteral("DLoc")).trimmed();
    if (dloc.isEmpty()) {
        ShowError(IniError(QStringLiteral("DLoc not defined in Section [QOV]!")));
        FInitDone = false;
        return false;
    }
    if (dloc.size() > MaxDLocChars) {
        ShowError(IniError(QStringLiteral("DLoc length is greater 10 characters!")));
        FInitDone = false;
        return false;
    }
    FDLoc = dloc;

    const QString orders = ini_.readString(Qov, QStringLiteral("Orders")).trimmed().left(DeviceIdChars);
    if (orders.isEmpty()) {
        ShowError(IniError(QStringLiteral("Orders not defined in Section [QOV]!")));
        FInitDone = false;
        return false;
    }
    TQovServInfo3* orderEntry = ServiceEntry(orders);
    orderEntry->SType = TQovServType::stOrder;
    // In other modes the order entry is still registered, but no service is created.
    if (mode_ == TMode::mOrders) {
        FOrderService = CreateService(*orderEntry, u'1');
        AttachEvents(FOrderService);
    }

    const QString results = ini_.readString(Qov, QStringLiteral("Results"));
    if (results.trimmed().isEmpty())
        ShowError(IniError(QStringLiteral("Results not defined in Section [QOV]!")));
    // Each Results id becomes a group service, and the SubService list in that id's own section
    // names its data services. Announcing only happens in orders mode.
    for (const QString& did : deviceIds(results)) {
        TQovServInfo3* group = ServiceEntry(did);
        group->SType = TQovServType::stGroup;
        AnnounceService(*group);
        for (const QString& sub : deviceIds(ini_.readString(did, QStringLiteral("SubService")))) {
            TQovServInfo3* data = ServiceEntry(sub);
            data->SType = TQovServType::stData;
            AnnounceService(*data);
        }
    }
    // The fatal returns above skip this, so the widths keep their previous values.
    ReadColumnWidths();
    return true;
}

TQovServInfo3* TQovControl3::FindServiceEntry(const QString& did) const
{
    // Exact, case-sensitive match on the device id.
    for (const auto& entry : FServInfoList)
        if (entry->Did == did)
            return entry.get();
    return nullptr;
}

// Finds or appends the entry, then re-reads Info, DiQual, DoQual and Prio on every call, so a
// second call overwrites the first with the same section's values. An empty id is reported and
// gives null.
TQovServInfo3* TQovControl3::ServiceEntry(const QString& did)
{
    if (did.isEmpty()) {
        ShowError(IniError(did + QStringLiteral(" is not 10 chars long!")));
        return nullptr;
    }
    TQovServInfo3* entry = FindServiceEntry(did);
    if (!entry) {
        FServInfoList.push_back(std::make_unique<TQovServInfo3>());
        entry = FServInfoList.back().get();
        entry->Did = did;
    }
    entry->Info = ini_.readString(did, QStringLiteral("Info"), QStringLiteral("no info present")).left(MaxInfoChars);
    entry->DiQual = firstChar(ini_.readString(did, QStringLiteral("DiQual"), QStringLiteral("1")), u'1');
    entry->DoQual = firstChar(ini_.readString(did, QStringLiteral("DoQual"), QStringLiteral("1")), u'1');
    entry->Prio = ini_.readInteger(did, QStringLiteral("Prio"), 9);
    return entry;
}

// The variant for the order service and result queries: receives with the entry's quality;
// an existing service starts again with the current location.
TQovSimpleService3* TQovControl3::CreateService(TQovServInfo3& entry, QChar resend)
{
    // An existing service keeps all its settings except DLoc, and resend is not applied. It is
    // toggled inactive and active so that the new location takes effect.
    if (entry.Service) {
        entry.Service->setActive(false);
        entry.Service->DLoc = FDLoc;
        entry.Service->setActive(true);
        return entry.Service.get();
    }
    auto service = std::make_unique<TQovSimpleService3>();
    service->DId = entry.Did;
    service->DLoc = FDLoc;
    service->DiQual = entry.DiQual;
    service->DoQual = entry.DoQual;
    service->Prio = entry.Prio;
    service->Info = entry.Info;
    service->Resend = resend;
    service->ResendSince = 0;
    service->LoginOnActive = false;
    service->Debug = FDebug;
    service->Key = ServiceKey;
    service->setAddress(address_);
    service->setActive(true);
    // The entry owns the service from here on.
    entry.Service = std::move(service);
    return entry.Service.get();
}

// The variant for announcing and sending results: receives nothing (DiQual '0'); an
// existing service is used as it is.
TQovSimpleService3* TQovControl3::SendOnlyService(TQovServInfo3& entry, QChar resend)
{
    // Returns an existing service unchanged, even one that receives.
    if (entry.Service)
        return entry.Service.get();
    const QChar diQual = entry.DiQual;
    // The receive quality is forced to '0' only while the service is built, then restored, so the
    // entry keeps the quality from the INI file.
    entry.DiQual = u'0';
    TQovSimpleService3* service = CreateService(entry, resend);
    entry.DiQual = diQual;
    return service;
}

void TQovControl3::AnnounceService(TQovServInfo3& entry)
{
    // Outside orders mode, nothing is announced.
    if (mode_ != TMode::mOrders)
        return;
    // The service lives only for the announcement and is disposed right after it.
    SendOnlyService(entry, u'0')->Announce();
    DisposeService(entry.Service);
}

void TQovControl3::AttachEvents(TQovSimpleService3* service)
{
    // Captures this, so the control must outlive the services. All three notifications go to
    // ServiceEvent, which tells them apart by reason.
    const auto handler = [this](TQovSimpleService3* sender, QOV_NOTIFY reason) { ServiceEvent(sender, reason); };
    service->OnConnect = handler;
    service->OnConnectionLost = handler;
    service->OnDataWaiting = handler;
}

// A service may be freed from inside its own event (the end of a history query): then it
// goes once its window procedure has returned.
void TQovControl3::DisposeService(std::unique_ptr<TQovSimpleService3>& service)
{
    if (!service)
        return;
    // Cleared before the service is freed, so FOrderService never points at a freed service.
    if (service.get() == FOrderService)
        FOrderService = nullptr;
    service->setActive(false);
    // Inside a service event, deleteLater defers the delete until control has returned to the
    // event loop.
    if (serviceEventDepth_ > 0)
        service.release()->deleteLater();
    else
        service.reset();
}

// True for a group or data service with that id; the order service and an empty id never count.
bool TQovControl3::IsOwnService(const QString& orderDId) const
{
    if (orderDId.isEmpty())
        return false;
    for (const auto& entry : FServInfoList)
        if (entry->SType != TQovServType::stOrder && entry->Did == orderDId)
            return true;
    return false;
}

void TQovControl3::WriteDirty()
{
    // Without an INI path, nothing is written.
    if (iniPath_.isEmpty())
        return;
    // Reloads before writing, so the save keeps whatever else is in the file now.
    ini_.load();
    // A negative counter is written as 0.
    ini_.writeString(Qov, QStringLiteral("Dirty"), QString::number(FDirty < 1 ? 0 : FDirty));
    QString error;
    if (!ini_.save(&error)) {
        WriteLog(QStringLiteral("TQovControl3: ") + iniPath_ + QStringLiteral(": ") + error);
        Dialogs::messageBox(QStringLiteral("Can't write to ") + iniPath_,
                            QStringLiteral("VclClient: Error saving dirty flag"), DlgOk, DialogIcon::Error);
    }
}

// Each width defaults to 75 when its key is missing.
void TQovControl3::ReadColumnWidths()
{
    for (int i = 0; i < orderWidths_.size(); ++i)
        orderWidths_[i] = ini_.readInteger(QStringLiteral("DISPLAY_ORDER"), QLatin1String(OrderWidthKeys[i]), 75);
    for (int i = 0; i < histWidths_.size(); ++i)
        histWidths_[i] = ini_.readInteger(QStringLiteral("DISPLAY_HIST"), QLatin1String(HistWidthKeys[i]), 75);
}

void TQovControl3::WriteColumnWidths()
{
    // Skipped before a successful ReadIniFile, so defaults never overwrite stored widths.
    if (iniPath_.isEmpty() || !FInitDone)
        return;
    if (display_) {
        // Only the list currently shown takes its widths from the display; the other list's widths
        // are written back as they were read.
        QVector<int>& widths = mode_ == TMode::mOrders ? orderWidths_ : histWidths_;
        for (int i = 0; i < widths.size(); ++i)
            widths[i] = display_->ColWidth(i);
    }
    ini_.load();
    for (int i = 0; i < orderWidths_.size(); ++i)
        ini_.writeString(QStringLiteral("DISPLAY_ORDER"), QLatin1String(OrderWidthKeys[i]),
                         QString::number(orderWidths_[i]));
    for (int i = 0; i < histWidths_.size(); ++i)
        ini_.writeString(QStringLiteral("DISPLAY_HIST"), QLatin1String(HistWidthKeys[i]),
                         QString::number(histWidths_[i]));
    QString error;
    if (!ini_.save(&error)) {
        WriteLog(QStringLiteral("TQovControl3: ") + iniPath_ + QStringLiteral(": ") + error);
        Dialogs::messageBox(QStringLiteral("Can't write to ") + iniPath_,
                            QStringLiteral("VclClient: Error saving widths"), DlgOk, DialogIcon::Error);
    }
}

}  // namespace korvel
