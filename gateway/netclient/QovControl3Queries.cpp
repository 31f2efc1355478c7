// The order list control's queries: orders and vehicles through the order service,
// results through every chosen result service, each ended by its last answer or by the
// time-out; and the search in the list.

#include "netclient/QovControl3.h"

namespace korvel {

namespace {

// Time argument of every order and vehicle query; result queries pass EmptyTime or a time built
// from their Limit instead.
constexpr qint64 AnyTime = -2;
constexpr qint64 EmptyTime = -1;
// Position wildcard: SearchOrder then matches any position and writes the found one back into Pos,
// and vehicle and result queries always send it.
constexpr int AnyPos = -5;
// Returned by QueryOrder and QueryVehicle when there is no order service, before any list is
// touched.
constexpr int NoOrderService = -13;

}  // namespace

// Starts an order query for OrderStr at Pos. With DeleteOnQuery set and no own order active, the
// order lists are emptied first. FAbortQuery and FQOrderCount are reset before sending, so
// TakeOrder counts new positions from 0. Only a result of 0 arms the time-out and marks the query
// as running; any other result is returned with no query pending.
int TQovControl3::QueryOrder(const QString& OrderStr, int Pos)
{
    if (!FOrderService)
        return NoOrderService;
    if (DeleteOnQuery && !OwnOrderIsActive()) {
        EmptyOrderLists();
        UpdateGridRows();
    }
    FAbortQuery = false;
    FQOrderCount = 0;
    const int result = FOrderService->DoSimpleQuery(u'5', OrderStr, AnyTime, Pos);
    if (result == 0) {
        // Switching the timer off and on again restarts the time-out for this query, the same
        // pattern used wherever an answer arrives.
        FTimer2.setEnabled(false);
        FTimer2.setEnabled(true);
        FQueryIsRunning = true;
    }
    return result;
}

// Unlike QueryOrder it neither marks a query as running nor arms the time-out, so vehicle answers
// never end or count toward an order query.
int TQovControl3::QueryVehicle(const QString& LicPlate)
{
    if (!FOrderService)
        return NoOrderService;
    if (DeleteOnQuery && !OwnOrderIsActive())
        FVehicleList.clear();
    return FOrderService->DoSimpleQuery(u'3', LicPlate, AnyTime, AnyPos);
}

// Maps ResultRef to the reference id sent with result queries; a value outside the three cases
// falls back to '3'.
QChar TQovControl3::ResultRefId() const
{
    switch (ResultRef) {
    case TResultRef::rrLicensePlate:
        return u'3';
    case TResultRef::rrVehicleIdentification:
        return u'4';
    case TResultRef::rrOrder:
        return u'5';
    }
    return u'3';
}

// Creates, logs in and queries one service for each non-order entry: those whose Did starts with
// QOVTX when DId is empty or starts with '*', otherwise only the entry whose Did equals DId.
// FDataServCount counts these services so QueryStepEnd can wait for each one. Returns 0 even when
// no entry matched; then only the time-out ends the query.
int TQovControl3::QueryResult(const QString& DId, const QString& Item, int Limit)
{
    // An inactive control starts nothing, so no query may be left marked as running.
    if (!active_)
        return -1;
    FQueryIsRunning = true;
    FAbortQuery = false;
    FQHistCount = 0;
    FDataServCount = 0;
    if (DeleteOnQuery) {
        FResultList.clear();
        UpdateGridRows();
    }
    const QChar refId = ResultRefId();
    // A Limit of -1 sends EmptyTime; any other value goes through QovMakeQueryTime.
    const qint64 queryTime = Limit == -1 ? EmptyTime : QovMakeQueryTime(Limit);
    const bool all = DId.isEmpty() || DId.startsWith(QLatin1Char('*'));
    for (const auto& entry : FServInfoList) {
        if (entry->SType == TQovServType::stOrder)
            continue;
        if (all ? !entry->Did.startsWith(QLatin1String("QOVTX")) : entry->Did != DId)
            continue;
        TQovSimpleService3* service = CreateService(*entry, u'0');
        ++FDataServCount;
        AttachEvents(service);
        service->Login();
        service->DoSimpleQuery(refId, Item, queryTime, AnyPos);
    }
    FTimer2.setEnabled(false);
    FTimer2.setEnabled(true);
    return 0;
}

void TQovControl3::AbortQuery()
{
    FAbortQuery = true;
}

// In order mode one end finishes the query. In history mode each call counts one service off:
// while services remain the time-out restarts, and the last one disposes every non-order service,
// greys the LED and reports FQHistCount. Example: with three services, ends take FDataServCount to
// 2, 1 and 0, and only the third closes.
void TQovControl3::QueryStepEnd()
{
    if (mode_ == TMode::mOrders) {
        FTimer2.setEnabled(false);
        FQueryIsRunning = false;
        if (OnQueryEnd)
            OnQueryEnd(this, FQOrderCount);
        return;
    }
    if (--FDataServCount > 0) {
        FTimer2.setEnabled(false);
        FTimer2.setEnabled(true);
        return;
    }
    FTimer2.setEnabled(false);
    for (const auto& entry : FServInfoList)
        if (entry->SType != TQovServType::stOrder)
            DisposeService(entry->Service);
    ShowLed(TLedColor::Gray);
    FQueryIsRunning = false;
    if (OnQueryEnd)
        OnQueryEnd(this, FQHistCount);
}

// Unless the query was aborted, both counts become -1, which OnQueryEnd then reports instead of a
// count.
void TQovControl3::QueryTimedOut()
{
    FTimer2.setEnabled(false);
    // A time-out that fires after the query already ended does nothing.
    if (!FQueryIsRunning)
        return;
    if (!FAbortQuery) {
        FQOrderCount = -1;
        FQHistCount = -1;
    }
    // Forcing the count to 1 lets the single QueryStepEnd call reach 0 and close every result
    // service at once.
    if (mode_ == TMode::mHistory)
        FDataServCount = 1;
    QueryStepEnd();
}

// Linear search of the current list from Start, a negative Start read as 0, for OrderStr at Pos.
// Returns the index or -1. With Query set, a miss also starts QueryOrder, whose result is not
// returned.
int TQovControl3::SearchOrder(int Start, const QString& OrderStr, int& Pos, bool Query)
{
    const auto& list = curList();
    for (int i = std::max(Start, 0); i < static_cast<int>(list.size()); ++i) {
        const TQovOrderEntry& entry = *list[i];
        if (entry.Order != OrderStr || (Pos != AnyPos && entry.Pos != Pos))
            continue;
        if (Pos == AnyPos)
            Pos = entry.Pos;
        return i;
    }
    if (Query)
        QueryOrder(OrderStr, Pos);
    return -1;
}

}  // namespace korvel
