/*
 * Caches the fields of order, vehicle and result records as plain strings and numbers, and
 * compares cached entries for sorting the lists. The Refresh functions read the reference, header
 * and decoded order of an entry's IQovSend and store them in the entry. They must run again after
 * the record changes, or sorting and matching see old values. OrderPrecedes and ResultPrecedes
 * turn the three-way compareOrders and compareResults into a strict "comes before" test.
 * SortsOrders and SortsResults report exactly the modes each comparison handles; any other mode
 * compares as a tie.
 */
#include "netclient/QovControl3Entries.h"

namespace korvel {

namespace {

// Holds any text field of the records plus the NUL.
constexpr int FieldBufferChars = 512;

// Calls the getter on a zeroed buffer. Any nonzero return counts as failure and gives an empty
// QString; otherwise the text up to the first NUL is used, so a getter that writes nothing also
// gives an empty string.
template <typename Getter>
QString field(Getter get)
{
    QOVCHAR buffer[FieldBufferChars] = {};
    if (get(buffer) != 0)
        return {};
    return QString::fromUtf16(buffer);
}

// Case-insensitive, so "ab12" and "AB12" tie and the next key decides.
int compareText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive);
}

int compareNumber(qint64 a, qint64 b)
{
    // Compares rather than subtracts, so large qint64 values cannot overflow the int result.
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Times compare on their low 32 bits as a signed number, as the list always did.
int compareTime(qint64 a, qint64 b)
{
    // For example, 4294967296 truncates to 0 and ties with 0.
    return compareNumber(static_cast<qint32>(a), static_cast<qint32>(b));
}

// The keys orders and results share: order number, position, licence plate.
template <typename Entry>
int compareByReference(const Entry& a, const Entry& b, TSortMode mode)
{
    // Only the three reference modes reach this function, and the default branch serves sLicPlate:
    // plate, then order, then position.
    int c = 0;
    switch (mode) {
    case TSortMode::sOrder:
        c = compareText(a.Order, b.Order);
        return c != 0 ? c : compareNumber(a.Pos, b.Pos);
    case TSortMode::sPos:
        c = compareNumber(a.Pos, b.Pos);
        return c != 0 ? c : compareText(a.Order, b.Order);
    default:
        c = compareText(a.LicPlate, b.LicPlate);
        if (c == 0)
            c = compareText(a.Order, b.Order);
        return c != 0 ? c : compareNumber(a.Pos, b.Pos);
    }
}

int stateKey(const TQovOrderEntry& entry, const QString& ownDLoc)
{
    // Adds one when the order's real location differs from ownDLoc. For example, an 'A' of this
    // location gives 65 and an 'A' of another location gives 66, so ascending lists put foreign
    // active orders after own ones.
    return entry.State.unicode() + (entry.RealDLoc != ownDLoc ? 1 : 0);
}

// Orders by the mode's keys; 0 when they tie.
int compareOrders(const TQovOrderEntry& a, const TQovOrderEntry& b, TSortMode mode, const QString& ownDLoc)
{
    // Planned start and customer name have no tie-breaker, so equal keys return 0 and their order
    // is left to the sort.
    int c = 0;
    switch (mode) {
    case TSortMode::sOrder:
    case TSortMode::sPos:
    case TSortMode::sLicPlate:
        return compareByReference(a, b, mode);
    case TSortMode::sPlannedStart:
        return compareTime(a.PlannedStart, b.PlannedStart);
    case TSortMode::sCustName:
        return compareText(a.CustLastName, b.CustLastName);
    case TSortMode::sOrderState:
        c = compareNumber(stateKey(a, ownDLoc), stateKey(b, ownDLoc));
        if (c == 0)
            c = compareText(a.Order, b.Order);
        return c != 0 ? c : compareNumber(a.Pos, b.Pos);
    case TSortMode::sOrderText:
        c = compareText(a.OrderText, b.OrderText);
        return c != 0 ? c : compareText(a.Order, b.Order);
    default:
        return 0;
    }
}

int compareResults(const TQovResultEntry& a, const TQovResultEntry& b, TSortMode mode)
{
    // Service, result date and result text have no tie-breaker.
    switch (mode) {
    case TSortMode::sOrder:
    case TSortMode::sPos:
    case TSortMode::sLicPlate:
        return compareByReference(a, b, mode);
    case TSortMode::sService:
        return compareText(a.ServiceDId, b.ServiceDId);
    case TSortMode::sResultDate:
        return compareTime(a.Time, b.Time);
    case TSortMode::sResultText:
        return compareText(a.ResultText, b.ResultText);
    default:
        return 0;
    }
}

}  // namespace

QString QovText(const QOVCHAR* text)
{
    // A null pointer gives a null QString, not a crash.
    return text ? QString::fromUtf16(text) : QString();
}

const QOVCHAR* QovStr(const QString& text)
{
    // The pointer refers to text's own buffer, so it is only usable while text lives unchanged;
    // callers pass it straight into a setter.
    return reinterpret_cast<const QOVCHAR*>(text.utf16());
}

QString OrderMatchKey(const QString& order, int pos)
{
    // The separator keeps order "A1" position 2 apart from order "A" position 12.
    return order + QLatin1Char('\x1f') + QString::number(pos);
}

QovPtr<IQovOrder> OrderOf(IQovSend* send)
{
    // A null send, no data or data of any type other than an order gives null.
    if (!send)
        return nullptr;
    QovPtr<IQovData> data(send->CreateData());
    if (!data || data->GetObjType() != ORDER_OBJ)
        return nullptr;
    return QovPtr<IQovOrder>(static_cast<IQovOrder*>(data.release()));
}

// Order and position are always re-read. When the record has no data or its data is not an order,
// only HasOrderData is cleared; the other order fields keep their previous values.
void RefreshOrderEntry(TQovOrderEntry& entry, bool normalizePlate)
{
    IQovSend* send = entry.Send.get();
    IQovReference* ref = send->GetReference();
    entry.Order = ref ? QovText(ref->GetOrder()) : QString();
    entry.Pos = send->GetPos();
    entry.HasOrderData = send->GetDataLen() > 0;
    QovPtr<IQovOrder> order = entry.HasOrderData ? OrderOf(send) : nullptr;
    if (!order) {
        entry.HasOrderData = false;
        return;
    }
    IQovOrder* o = order.get();
    // normalizePlate selects which plate form the getter returns.
    entry.LicPlate = field([&](QOVCHAR* b) { return o->GetVehLicPlate(b, normalizePlate ? -1 : 0); });
    entry.State = QChar(o->GetOrderState());
    entry.ResultCode = QChar(o->GetResultCode());
    entry.RealDLoc = field([&](QOVCHAR* b) { return o->GetOrderRealDLoc(b); });
    entry.OrderDId = field([&](QOVCHAR* b) { return o->GetOrderDId(b); });
    entry.OrderText = field([&](QOVCHAR* b) { return o->GetOrderTxt(b); });
    entry.CustLastName = field([&](QOVCHAR* b) { return o->GetCustLastName(b); });
    entry.CustFirstName = field([&](QOVCHAR* b) { return o->GetCustFirstName(b); });
    entry.VehManufac = field([&](QOVCHAR* b) { return o->GetVehManufac(b); });
    entry.VehModell = field([&](QOVCHAR* b) { return o->GetVehModell(b); });
    entry.PlannedGroup = field([&](QOVCHAR* b) { return o->GetOrderPlannedGroup(b); });
    entry.RealStartText = field([&](QOVCHAR* b) { return o->GetOrderRealStartAsStr(b); });
    entry.RealEndText = field([&](QOVCHAR* b) { return o->GetOrderRealEndAsStr(b); });
    entry.PlannedStart = o->GetOrderPlannedStart();
}

// Without a reference, order and plate become empty; the position is always read.
void RefreshVehicleEntry(TQovVehicleEntry& entry, bool normalizePlate)
{
    IQovReference* ref = entry.Send->GetReference();
    entry.Order = ref ? QovText(ref->GetOrder()) : QString();
    entry.Pos = entry.Send->GetPos();
    entry.LicPlate = ref ? QovText(ref->GetLicPlate(normalizePlate ? -1 : 0)) : QString();
}

// A missing reference or header empties the fields it would supply, with Time set to 0; the
// position and result text are read in every case.
void RefreshResultEntry(TQovResultEntry& entry, bool normalizePlate)
{
    IQovSend* send = entry.Send.get();
    IQovReference* ref = send->GetReference();
    IQovHeader* header = send->GetHeader();
    entry.LicPlate = ref ? QovText(ref->GetLicPlate(normalizePlate ? -1 : 0)) : QString();
    entry.RefStr = ref ? QovText(ref->GetReferenceStr()) : QString();
    entry.Order = ref ? QovText(ref->GetOrder()) : QString();
    entry.ServiceDId = header ? QovText(header->GetDId()) : QString();
    entry.Time = header ? header->GetTime() : 0;
    entry.TimeText = header ? QovText(header->GetTimeAsStr()) : QString();
    entry.Pos = send->GetPos();
    entry.ResultText = QovText(send->GetResult());
}

bool OrderPrecedes(const TQovOrderEntry& a, const TQovOrderEntry& b, TSortMode mode, bool up, const QString& ownDLoc)
{
    const int c = compareOrders(a, b, mode, ownDLoc);
    // With up false, c 1 gives true. A tie gives false in both directions, so tied entries never
    // precede each other.
    return up ? c < 0 : c > 0;
}

bool ResultPrecedes(const TQovResultEntry& a, const TQovResultEntry& b, TSortMode mode, bool up)
{
    const int c = compareResults(a, b, mode);
    return up ? c < 0 : c > 0;
}

bool SortsOrders(TSortMode mode)
{
    // True for every mode except the three result-only modes.
    return mode != TSortMode::sService && mode != TSortMode::sResultDate && mode != TSortMode::sResultText;
}

bool SortsResults(TSortMode mode)
{
    // True exactly for the modes compareResults handles.
    switch (mode) {
    case TSortMode::sOrder:
    case TSortMode::sPos:
    case TSortMode::sLicPlate:
    case TSortMode::sService:
    case TSortMode::sResultDate:
    case TSortMode::sResultText:
        return true;
    default:
        return false;
    }
}

}  // namespace korvel
