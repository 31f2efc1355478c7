// The order list control's order operations: selecting an order, starting it, sending it
// again, and ending it (finished, interrupted, unfinished, aborted). The state diagram is
// in QovControl3.h.

#include "netclient/QovControl3.h"

#include <algorithm>

namespace korvel {

namespace {

// Returned when an operation cannot run; other results come from the service's SendData or
// StoreResult.
constexpr int NotAllowed = -1;

}  // namespace

bool TQovControl3::IsOwnActive(const TQovOrderEntry& entry) const
{
    // An empty own location never matches, even when RealDLoc is empty too.
    return entry.State == u'A' && !FDLoc.isEmpty() && entry.RealDLoc == FDLoc;
}

bool TQovControl3::OwnOrderIsActive() const
{
    // Scans the full order list, not just the displayed one.
    return std::any_of(FOrderList.begin(), FOrderList.end(),
                       [this](const TQovOrderEntry* e) { return IsOwnActive(*e); });
}

int TQovControl3::IndexInCurList(const TQovOrderEntry* entry) const
{
    const auto& list = curList();
    // Matches by pointer identity, not by order number.
    auto it = std::find(list.begin(), list.end(), entry);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TQovControl3::ForgetSelection()
{
    // Resets the cache together with the keys, so a stale index is never reused.
    FSelOrderCache = -1;
    FOrder.clear();
    FPos = 0;
    FVehicle.clear();
}

// The selection is held as order number and position, not as an index, so it survives re-sorting.
// The cached index is trusted only if it still points at that order and position; otherwise a
// linear search refreshes it.
int TQovControl3::GetSelOrder()
{
    const auto& list = curList();
    if (FOrder.isEmpty())
        return FSelOrderCache = -1;
    if (FSelOrderCache >= 0 && FSelOrderCache < static_cast<int>(list.size()) &&
        list[FSelOrderCache]->Order == FOrder && list[FSelOrderCache]->Pos == FPos)
        return FSelOrderCache;
    FSelOrderCache = -1;
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
        if (list[i]->Order == FOrder && list[i]->Pos == FPos)
            return FSelOrderCache = i;
    return -1;
}

void TQovControl3::SetSelOrder(int Value)
{
    const auto& list = curList();
    // An out-of-range index, such as -1, clears the selection.
    if (Value < 0 || Value >= static_cast<int>(list.size())) {
        ForgetSelection();
        InvalidateGrid();
        return;
    }
    TQovOrderEntry& entry = *list[Value];
    const QChar state = entry.State;
    // Selectable: new (' ') and interrupted ('I') orders, finished ('F') orders with UseFinished,
    // and active ('A') ones with MultiOrderSelect. A refused selection returns silently and leaves
    // the previous one in place.
    bool allowed =
        state == u' ' || state == u'I' || (state == u'F' && UseFinished) || (state == u'A' && MultiOrderSelect);
    if (displayAll_ && !entry.Own)
        allowed = false;
    const int selected = GetSelOrder();
    if (selected >= 0 && selected != Value && list[selected]->State == u'A' && !MultiOrderSelect)
        allowed = false;  // an active selected order stays selected
    if (!allowed)
        return;
    FSelOrderCache = Value;
    FPos = entry.Pos;
    FOrder = entry.Order;
    IQovReference* ref = entry.Send->GetReference();
    QString plate = ref ? QovText(ref->GetLicPlate(NormalizePlate ? -1 : 0)) : QString();
    // When the reference has no plate but the cached entry does, the plate is written back into
    // the record, so later sends carry it.
    if (plate.isEmpty() && !entry.LicPlate.isEmpty() && ref) {
        plate = entry.LicPlate;
        ref->SetLicPlate(QovStr(plate));
        entry.Send->SetReference(ref);
    }
    FVehicle = plate;
    InvalidateGrid();
    UpdateStatusLine(true);
}

// Sends a copy: the service writes its own header into what it sends, and the list keeps
// the record as the network sent it.
int TQovControl3::SendOrder(IQovSend* send)
{
    // Without an order service, nothing is sent.
    if (!FOrderService)
        return NotAllowed;
    QovPtr<IQovSend> copy(CreateQovSend(send));
    return copy ? FOrderService->SendData(copy.get(), false) : NotAllowed;
}

TQovOrderEntry* TQovControl3::SelectedOrder(QovPtr<IQovOrder>& order)
{
    // Gives null when there is no order service, no selection, or the selected record holds no
    // order; order is set as an output.
    const int index = FOrderService ? GetSelOrder() : -1;
    if (index < 0)
        return nullptr;
    TQovOrderEntry* entry = curList()[index];
    order = OrderOf(entry->Send.get());
    return order ? entry : nullptr;
}

int TQovControl3::StartOrder()
{
    QovPtr<IQovOrder> order;
    TQovOrderEntry* entry = SelectedOrder(order);
    if (!entry)
        return NotAllowed;
    IQovSend* send = entry->Send.get();
    const QChar state = order->GetOrderState();
    // A finished order is cleared back to a new one before it is started again; any other state
    // except new or interrupted is refused.
    if (state == u'F' && UseFinished) {
        order->SetOrderState(u' ');
        order->SetResultCode(u'0');
        send->SetResult(u"");
    } else if (state != u' ' && state != u'I') {
        return NotAllowed;
    }
    // State and location are set before OnStarted, so the handler sees the order as active here.
    order->SetOrderState(u'A');
    order->SetOrderRealDLoc(QovStr(FDLoc));
    QString fileName;
    if (OnStarted)
        OnStarted(this, send, order.get(), fileName);
    // Stored after the handler, so what the handler changed is sent too.
    send->SetData(order.get());
    send->SetOperation(u'U');
    const int result = SendOrder(send);
    // Only a successful send raises the dirty counter and locks the control.
    if (result == 0 && !iniPath_.isEmpty()) {
        ++FDirty;
        WriteDirty();
        FIsLocked = true;
    }
    // Re-read after sending, so the list shows the changed record.
    RefreshOrderEntry(*entry, NormalizePlate);
    AfterOrderListChange(entry);
    WriteStateFiles();
    return result;
}

// Sends the selected order again in whatever state it is in, without touching the dirty counter or
// the lock.
int TQovControl3::UpdateOrder()
{
    QovPtr<IQovOrder> order;
    TQovOrderEntry* entry = SelectedOrder(order);
    if (!entry)
        return NotAllowed;
    IQovSend* send = entry->Send.get();
    QString fileName;
    if (OnUpdated)
        OnUpdated(this, send, order.get(), fileName);
    send->SetData(order.get());
    send->SetOperation(u'U');
    const int result = SendOrder(send);
    RefreshOrderEntry(*entry, NormalizePlate);
    AfterOrderListChange(entry);
    WriteStateFiles();
    return result;
}

int TQovControl3::FinishOrder(QChar ResCode, const QString& ResText, const QString& FileName)
{
    return ChangeActiveOrder(u'F', ResCode, ResText, FileName);
}

int TQovControl3::AbortOrder(QChar ResCode, const QString& ResText, const QString& FileName)
{
    return ChangeActiveOrder(u'T', ResCode, ResText, FileName);
}

int TQovControl3::InterruptOrder()
{
    return ChangeActiveOrder(u'I', u'0', QString(), QString());
}

int TQovControl3::UnFinishOrder(QChar ResCode, const QString& ResText, const QString& FileName)
{
    return ChangeActiveOrder(u'!', ResCode, ResText, FileName);
}

const TQovControl3::TOrderEvent& TQovControl3::StateEvent(QChar state) const
{
    switch (state.unicode()) {
    case u'F':
        return OnFinished;
    case u'I':
        return OnInterrupted;
    case u'!':
        return OnUnFinished;
    default:
        // Aborting ('T') and any other state use OnTerminated.
        return OnTerminated;
    }
}

int TQovControl3::ChangeActiveOrder(QChar state, QChar ResCode, const QString& ResText, const QString& FileName)
{
    if (!FOrderService)
        return NotAllowed;
    const int index = GetSelOrder();
    // With no selected order in the current list, only the bookkeeping of a resumed order is done.
    if (index < 0)
        return ChangeResumedOrder(ResText, FileName);
    TQovOrderEntry* entry = curList()[index];
    IQovSend* send = entry->Send.get();
    QovPtr<IQovOrder> order = OrderOf(send);
    if (!order || order->GetOrderState() != u'A')
        return NotAllowed;
    order->SetOrderState(state.unicode());
    order->SetOrderRealDLoc(QovStr(FDLoc));
    order->SetResultCode(ResCode.unicode());
    send->SetData(order.get());
    send->SetResult(QovStr(ResText));
    // An abort sends a delete ('D'); the other endings send an update.
    send->SetOperation(state == u'T' ? u'D' : u'U');
    QString fileName = FileName;
    // The handler may change fileName.
    if (const TOrderEvent& event = StateEvent(state))
        event(this, send, order.get(), fileName);
    send->SetData(order.get());  // what the handler changed goes out too
    int result = SendOrder(send);
    // Selection, lock and dirty counter are released even when the send fails.
    ForgetSelection();
    FIsLocked = false;
    --FDirty;
    WriteDirty();
    // A result file is stored only after a successful send. A positive store result maps to 0, for
    // example 3 gives 0, while 0 or a negative value is returned as it is.
    if (result == 0 && !fileName.isEmpty()) {
        const int stored = StoreResult(send->GetReference(), send->GetPos(), entry->OrderDId, ResText, fileName);
        result = stored > 0 ? 0 : stored;
    }
    RefreshOrderEntry(*entry, NormalizePlate);
    AfterOrderListChange(entry);
    // While the control is restoring, state files are not written.
    if (!FIsRestoring)
        WriteStateFiles();
    return result;
}

// A resumed order that is not in the current list: only its bookkeeping and result file.
int TQovControl3::ChangeResumedOrder(const QString& ResText, const QString& FileName)
{
    // Needs a remembered order number. A vehicle reference with the remembered plate and order
    // then carries the result file, and the function returns 0 whether or not a file is stored.
    if (FOrder.isEmpty())
        return NotAllowed;
    --FDirty;
    WriteDirty();
    if (!FVehicle.isEmpty() && !FileName.isEmpty()) {
        QovPtr<IQovReference> ref(CreateQovReference(nullptr));
        ref->SetIdAndStr(u'3', QovStr(FVehicle));
        ref->SetOrder(QovStr(FOrder));
        StoreResult(ref.get(), 0, QString(), ResText, FileName);
    }
    ForgetSelection();
    WriteStateFiles();
    return 0;
}

int TQovControl3::InsertSend(IQovSend* SendObj)
{
    if (!SendObj || !FOrderService)
        return NotAllowed;
    // The record is sent as an insert. A second copy goes into the list whatever the send
    // returned, and the send result is returned.
    SendObj->SetOperation(u'I');
    const int result = SendOrder(SendObj);
    if (IQovSend* copy = CreateQovSend(SendObj))
        TakeOrder(QovPtr<IQovSend>(copy), u'I');
    return result;
}

}  // namespace korvel
