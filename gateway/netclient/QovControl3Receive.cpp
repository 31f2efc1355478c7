// The order list control's network events and how a received record is taken into the
// order, vehicle or result list.

#include "netclient/QovControl3.h"

#include <algorithm>

namespace korvel {

namespace {

// An update end that carries no data closes a query; it is no order, vehicle or result.
bool isBareEnd(IQovSend* record, QChar operation)
{
    // Only an 'E' with no data counts; an 'E' carrying data is taken in as a record and ends the
    // query step afterwards.
    return operation == u'E' && record->GetDataLen() <= 0;
}

QChar referenceId(IQovSend* record)
{
    // A record without a reference yields a null QChar, which matches none of the ids TakeRecordIn
    // tests for, so such a record is kept in no list.
    IQovReference* ref = record->GetReference();
    return ref ? QChar(ref->GetId()) : QChar();
}

}  // namespace

QString TQovControl3::StateText(TQovSimpleService3* service) const
{
    // A null service reads as NOT_CONNECTED; each known state maps to one of the first five table
    // texts, and any other state gives an empty text.
    switch (service ? service->GetState() : NOT_CONNECTED) {
    case LOST:
        return Str(1);
    case NOT_CONNECTED:
        return Str(2);
    case CONNECTED:
        return Str(3);
    case LOGGED_IN:
        return Str(4);
    case DATA_WAITING:
        return Str(5);
    default:
        return {};
    }
}

// Handles one notification from a service. The state text is refreshed for every reason; connect
// and loss set the LED and fire their handlers; a waiting record is read, answered and taken in.
// serviceEventDepth_ is raised for the whole call and lowered at its end, so it tells how many
// ServiceEvent calls are running, including nested ones started from handlers.
void TQovControl3::ServiceEvent(TQovSimpleService3* sender, QOV_NOTIFY reason)
{
    ++serviceEventDepth_;
    FQovState = StateText(sender);
    switch (reason) {
    case QOV_CONNECT:
        UpdateStatusLine(true);
        ShowLed(TLedColor::Green);
        if (OnConnect)
            OnConnect(this);
        break;
    case QOV_CONNECTION_LOST:
        UpdateStatusLine(true);
        ShowLed(TLedColor::Red);
        if (OnConnectionLost)
            OnConnectionLost(this);
        break;
    case QOV_DATA_WAITING: {
        UpdateStatusLine(true);
        // Restarts the status timer on each waiting record, so StatusTimerFired refreshes the
        // status line only after records stop arriving.
        FTimer1.setEnabled(false);
        FTimer1.setEnabled(true);
        QovPtr<IQovSend> record(sender->ReadData(false));
        // The ready answer goes out before the record is processed. After an abort only order mode
        // still answers, with '0'; in history mode the service gets no answer.
        if (!FAbortQuery)
            sender->SetReady(u'1', 0, false);
        else if (mode_ == TMode::mOrders)
            sender->SetReady(u'0', 0, false);
        // ReadData may give no record; the ready answer above is still sent.
        if (record)
            TakeRecordIn(std::move(record));
        break;
    }
    default:
        break;
    }
    --serviceEventDepth_;
}

void TQovControl3::StatusTimerFired()
{
    FTimer1.setEnabled(false);
    // In history mode the status shows no state, since there is no single order service to report
    // on.
    FQovState = mode_ == TMode::mHistory ? QString() : StateText(FOrderService);
    UpdateStatusLine(true);
}

// Offers the record to OnBeforeDataReceived first; if the handler suppresses it, the handler owns
// it and only an end of the running query's kind is still acted on. Otherwise the reference id
// picks the list: in history mode '3', '4' and '5' go to results, else '3' goes to vehicles and
// '5' to orders, and any other record is freed with the pointer. OnDataReceived fires for every
// unsuppressed record, kept or not.
void TQovControl3::TakeRecordIn(QovPtr<IQovSend> record)
{
    const QChar operation = record->GetOperation();
    const QChar refId = referenceId(record.get());
    bool suppress = false;
    if (OnBeforeDataReceived)
        OnBeforeDataReceived(this, record.get(), operation, suppress);
    if (suppress) {
        record.release();  // the handler has it now
        // Only the end of the running query's kind ends it: a vehicle query's end must
        // not cut the order query short.
        const bool endsQuery =
            mode_ == TMode::mHistory ? refId == u'3' || refId == u'4' || refId == u'5' : refId == u'5';
        if (FQueryIsRunning && operation == u'E' && endsQuery)
            QueryStepEnd();
        return;
    }
    if (mode_ == TMode::mHistory) {
        if (refId == u'3' || refId == u'4' || refId == u'5')
            TakeResult(std::move(record), operation);
    } else if (refId == u'3') {
        TakeVehicle(std::move(record), operation);
    } else if (refId == u'5') {
        TakeOrder(std::move(record), operation);
    }
    if (OnDataReceived)
        OnDataReceived(this);
}

// ---- order list --------------------------------------------------------------------------

TQovOrderEntry* TQovControl3::MakeOrderEntry(QovPtr<IQovSend> record)
{
    // Takes ownership of the record; RefreshOrderEntry fills the entry's fields from it, and Own
    // is then derived from the OrderDId it set.
    auto* entry = new TQovOrderEntry;
    entry->Send = std::move(record);
    RefreshOrderEntry(*entry, NormalizePlate);
    entry->Own = IsOwnService(entry->OrderDId);
    return entry;
}

bool TQovControl3::PassesFilter(const TQovOrderEntry& entry) const
{
    // Active orders (state 'A') always pass; otherwise an empty Filter passes all and a non-empty
    // one must be a case-insensitive prefix of PlannedGroup. Example: Filter "ab" passes group
    // "ABC" but not "XAB".
    return entry.State == u'A' || Filter.isEmpty() || entry.PlannedGroup.startsWith(Filter, Qt::CaseInsensitive);
}

// Looks the record up by order and position in orderIndex_ and applies its operation: 'D' deletes
// the match, 'E' and 'U' replace or insert, 'I' inserts only new positions. While a query runs
// each answer restarts the time-out and new positions raise FQOrderCount; a delete, a bare end or
// an 'E' with data ends the step, after the list change is applied.
void TQovControl3::TakeOrder(QovPtr<IQovSend> record, QChar operation)
{
    IQovReference* ref = record->GetReference();
    const QString key = OrderMatchKey(ref ? QovText(ref->GetOrder()) : QString(), record->GetPos());
    TQovOrderEntry* match = orderIndex_.value(key, nullptr);
    const bool running = FQueryIsRunning;
    if (running) {
        FTimer2.setEnabled(false);
        FTimer2.setEnabled(true);
    }
    bool endStep = false;
    TQovOrderEntry* changed = nullptr;
    switch (operation.unicode()) {
    case u'D':
        if (match) {
            // Selected means the deleted position is the current selection, which is forgotten
            // once the entry is gone.
            const bool selected = !FOrder.isEmpty() && match->Order == FOrder && match->Pos == FPos;
            // OnBeforeDelete hears only of own orders, and before the entry is freed, so its
            // record is still valid in the handler.
            if (OnBeforeDelete && std::find(FOurOrderList.begin(), FOurOrderList.end(), match) != FOurOrderList.end())
                OnBeforeDelete(this, match->Send.get(), selected);
            RemoveOrder(match);
            FSelOrderCache = -1;
            if (selected)
                ForgetSelection();
        }
        // A delete also ends a running query's step, whether or not anything matched.
        endStep = running;
        break;
    case u'E':
    case u'U': {
        if (isBareEnd(record.get(), operation)) {
            endStep = running;
            break;
        }
        TQovOrderEntry* entry = MakeOrderEntry(std::move(record));
        if (match) {
            // ReplaceOrder frees match, so match must not be used after this call.
            ReplaceOrder(match, entry);
        } else {
            InsertOrder(entry);
            // Only new positions are counted; a replaced one leaves FQOrderCount unchanged.
            if (running)
                ++FQOrderCount;
        }
        changed = entry;
        if (running && operation == u'E')
            endStep = true;
        else if (running && OnQuery)
            OnQuery(this, FQOrderCount);
        break;
    }
    case u'I':
        if (!match && record->GetDataLen() > 0) {
            changed = MakeOrderEntry(std::move(record));
            InsertOrder(changed);
        }
        break;
    default:
        break;  // queries and anything else are not kept
    }
    // Runs for every record, with null when nothing was added or replaced.
    AfterOrderListChange(changed);
    // FQueryIsRunning is read again rather than running, so a query already ended during
    // AfterOrderListChange is not ended a second time.
    if (endStep && FQueryIsRunning)
        QueryStepEnd();
}

namespace {

// The place that keeps a list in order number and position order.
std::vector<TQovOrderEntry*>::iterator orderPlace(std::vector<TQovOrderEntry*>& list, const TQovOrderEntry* entry)
{
    // upper_bound places an entry after all that compare equal, so equal keys keep their arrival
    // order.
    return std::upper_bound(list.begin(), list.end(), entry, [](const TQovOrderEntry* a, const TQovOrderEntry* b) {
        return OrderPrecedes(*a, *b, TSortMode::sOrder, true, QString());
    });
}

}  // namespace

void TQovControl3::InsertOrder(TQovOrderEntry* entry)
{
    // Every insert goes through here so FOrderList stays sorted and orderIndex_ knows each entry;
    // own entries that pass the filter join FOurOrderList as well.
    FOrderList.insert(orderPlace(FOrderList, entry), entry);
    orderIndex_.insert(OrderMatchKey(entry->Order, entry->Pos), entry);
    if (entry->Own && PassesFilter(*entry))
        InsertOwnOrder(entry);
    // Resets the cached selection index, since entries after the insert point have moved.
    FSelOrderCache = -1;
}

void TQovControl3::InsertOwnOrder(TQovOrderEntry* entry)
{
    FOurOrderList.insert(orderPlace(FOurOrderList, entry), entry);
}

void TQovControl3::ReplaceOrder(TQovOrderEntry* old, TQovOrderEntry* entry)
{
    // The new entry takes the old one's slots in both lists with no new sort. An own entry already
    // in FOurOrderList stays there without a filter check; one that is no longer own is dropped.
    auto own = std::find(FOurOrderList.begin(), FOurOrderList.end(), old);
    if (own != FOurOrderList.end()) {
        if (entry->Own)
            *own = entry;
        else
            FOurOrderList.erase(own);
    } else if (entry->Own && PassesFilter(*entry)) {
        InsertOwnOrder(entry);
    }
    auto all = std::find(FOrderList.begin(), FOrderList.end(), old);
    if (all != FOrderList.end())
        *all = entry;
    orderIndex_.insert(OrderMatchKey(entry->Order, entry->Pos), entry);
    // The old entry is freed only after every list and the index point to the new one.
    delete old;
    FSelOrderCache = -1;
}

void TQovControl3::RemoveOrder(TQovOrderEntry* entry)
{
    // Erase-remove drops every pointer to the entry before it is freed; the caller's pointer
    // dangles afterwards.
    FOurOrderList.erase(std::remove(FOurOrderList.begin(), FOurOrderList.end(), entry), FOurOrderList.end());
    FOrderList.erase(std::remove(FOrderList.begin(), FOrderList.end(), entry), FOrderList.end());
    orderIndex_.remove(OrderMatchKey(entry->Order, entry->Pos));
    delete entry;
}

void TQovControl3::EmptyOrderLists()
{
    // FOurOrderList only borrows entries from FOrderList, so it is cleared without deleting, while
    // FOrderList's entries are deleted.
    FOurOrderList.clear();
    for (TQovOrderEntry* entry : FOrderList)
        delete entry;
    FOrderList.clear();
    orderIndex_.clear();
    FSelOrderCache = -1;
    curSorted_ = false;
}

// ---- vehicle list --------------------------------------------------------------------------

void TQovControl3::TakeVehicle(QovPtr<IQovSend> record, QChar operation)
{
    // Same operations as TakeOrder, but matched by a linear search on order and position, with no
    // query counting or ending. makeEntry moves the record out, so it is called at most once per
    // record.
    IQovReference* ref = record->GetReference();
    const QString order = ref ? QovText(ref->GetOrder()) : QString();
    const int pos = record->GetPos();
    auto match = std::find_if(FVehicleList.begin(), FVehicleList.end(),
                              [&](const auto& v) { return v->Order == order && v->Pos == pos; });
    const bool matched = match != FVehicleList.end();
    auto makeEntry = [&] {
        auto entry = std::make_unique<TQovVehicleEntry>();
        entry->Send = std::move(record);
        RefreshVehicleEntry(*entry, NormalizePlate);
        return entry;
    };
    switch (operation.unicode()) {
    case u'D':
        if (matched)
            FVehicleList.erase(match);
        break;
    case u'E':
    case u'U':
        if (isBareEnd(record.get(), operation))
            break;
        if (matched)
            *match = makeEntry();
        else
            FVehicleList.push_back(makeEntry());
        break;
    case u'I':
        if (!matched)
            FVehicleList.push_back(makeEntry());
        break;
    default:
        break;
    }
    // The grid is invalidated for every record, even one that changed nothing.
    InvalidateGrid();
}

// ---- result list ----------------------------------------------------------------------------

void TQovControl3::TakeResult(QovPtr<IQovSend> record, QChar operation)
{
    // A bare end closes one service's step at once. Other records are matched on time, service and
    // reference string; 'D' removes the match, 'E' and 'U' replace or insert, 'I' inserts only
    // when unmatched.
    const bool running = FQueryIsRunning;
    if (running) {
        FTimer2.setEnabled(false);
        FTimer2.setEnabled(true);
    }
    if (isBareEnd(record.get(), operation)) {
        if (running)
            QueryStepEnd();
        return;
    }
    auto entry = std::make_unique<TQovResultEntry>();
    entry->Send = std::move(record);
    RefreshResultEntry(*entry, NormalizePlate);
    auto match = std::find_if(FResultList.begin(), FResultList.end(), [&](const auto& r) {
        return r->Time == entry->Time && r->ServiceDId == entry->ServiceDId && r->RefStr == entry->RefStr;
    });
    const bool matched = match != FResultList.end();
    auto insert = [&] {
        // Inserts before the first entry that sorts after the new one: by plate ignoring case,
        // then service, then time ascending. Example: a new entry of time 5 for the same plate and
        // service goes after one of time 3 and before one of time 7.
        auto place = std::find_if(FResultList.begin(), FResultList.end(), [&](const auto& r) {
            const int plate = r->LicPlate.compare(entry->LicPlate, Qt::CaseInsensitive);
            if (plate != 0)
                return plate > 0;
            const int service = r->ServiceDId.compare(entry->ServiceDId);
            return service != 0 ? service > 0 : r->Time > entry->Time;
        });
        FResultList.insert(place, std::move(entry));
    };
    bool endStep = false;
    switch (operation.unicode()) {
    case u'D':
        if (matched)
            FResultList.erase(match);
        break;
    case u'E':
    case u'U':
        if (matched) {
            *match = std::move(entry);
        } else {
            insert();
            if (running)
                ++FQHistCount;
        }
        if (running && operation == u'E')
            endStep = true;
        else if (running && OnQuery)
            OnQuery(this, FQHistCount);
        break;
    case u'I':
        if (!matched)
            insert();
        break;
    default:
        break;
    }
    UpdateGridRows();
    SortCurrent();
    if (endStep && FQueryIsRunning)
        QueryStepEnd();
}

}  // namespace korvel
