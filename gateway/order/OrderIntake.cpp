// Order intake: the services form's events (WmQov), reading received records, and entering
// a received order position into ListViewRVL (AddList).
//
// Life of a network order position in ListViewRVL: SEND 'U'/'I' with order data -> row
// added or replaced (the row owns the send object, a replaced one is released) -> SEND 'D'
// for the position -> row removed. An update end ('E') changes no row; it restarts the
// controller polling and runs the release check.

#include "order/FrmMain.h"

#include "order/LocalFormat.h"

#include <qov3.h>

#include <exception>

namespace korvel {

namespace {

// WmQov compares its service argument with this value: a match sends the event to the order
// service handler, and any other value goes to the data service handler.
constexpr int OrderServiceEvents = 0;
// Only this state, as reported by OrderServiceGetState or DataServiceGetState, counts as logged
// in, both for the status text and for the network animation.
constexpr int StateLoggedIn = 3;
// AddList reads the order's device id into a buffer of this many characters.
constexpr int DeviceIdBufferChars = 2000;
constexpr int UserListRefreshMs = 250;
constexpr int UserListRefreshAfterEndMs = 50;

// A null pointer gives an empty QString, so callers can pass library text straight through.
QString qovText(const QOVCHAR* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// An unknown type gives an empty string, so the log line then ends without a type.
QString objectTypeText(int type)
{
    switch (type) {
    case GENERIC_OBJ:
        return QStringLiteral(" Type=GENERIC");
    case FILE_OBJ:
        return QStringLiteral(" Type=FILE");
    case ORDER_OBJ:
        return QStringLiteral(" Type=ORDER");
    case VEHICLE_OBJ:
        return QStringLiteral(" Type=VEHICLE");
    default:
        return {};
    }
}

// Used in AddList with the timer's own interval, so each record that arrives pushes the next
// firing back by a full interval.
void restartTimer(Timer& timer, int intervalMs)
{
    timer.setEnabled(false);
    timer.setInterval(intervalMs);
    timer.setEnabled(true);
}

}  // namespace

void TFormMain::WmQov(int event, int service)
{
    if (service == OrderServiceEvents)
        WmQovOrderService(event);
    else
        WmQovDataService(event);
}

// With no order service port this returns NOT_CONNECTED, so callers need no null check of their
// own.
int TFormMain::OrderServiceState() const
{
    return ports_.orderService ? ports_.orderService->OrderServiceGetState() : NOT_CONNECTED;
}

void TFormMain::WmQovOrderService(int event)
{
    QString text;
    switch (event) {
    case QOV_CONNECT:
        RVLNETWORKCONNECTION = true;
        // Connected but not logged in only reports the state; no orders are requested until a
        // later connect finds the login.
        if (OrderServiceState() == StateLoggedIn) {
            StatusBar1->setPanel(0, QStringLiteral("RVL-CONNECTED"));
            if (BOOL_DIENST_ANMELDEN)
                DiensteAnmeldenAuftragsabfrage();
            else
                GetAllOrderFromRVL();
        } else {
            text = QStringLiteral("RVL-CONNECTED NO LOGIN");
            StatusBar1->setPanel(0, text);
            WriteLog(QStringLiteral("WmQov:") + text);
        }
        break;
    case QOV_CONNECTION_LOST:
        RVLNETWORKCONNECTION = false;
        text = QStringLiteral("RVL-CONNECTION LOST");
        StatusBar1->setPanel(0, text);
        WriteLog(QStringLiteral("WmQov:") + text);
        // Polling held for a query's update end would wait for the whole outage: the end
        // never comes over a lost link, and the controllers must go on (results are held).
        TimerPollingStart.setEnabled(false);
        if (CheckBoxPolling->Checked())
            StartControllerPolling();
        break;
    // The polling start timer is switched off, and back on only while polling is checked, before
    // the waiting record is read.
    case QOV_DATA_WAITING:
        StatusBar1->setPanel(0, QStringLiteral("RVL-CONNECTED"));
        TimerPollingStart.setEnabled(false);
        if (CheckBoxPolling->Checked())
            TimerPollingStart.setEnabled(true);
        ReadOrder();
        break;
    case QOV_ALL_SENT:
        StatusBar1->setPanel(0, QStringLiteral("RVL-CONNECTED"));
        WriteLog(QStringLiteral("WmQov:all sent RVL"));
        break;
    case QOV_ERROR:
        text = QStringLiteral("RVL-ERROR");
        StatusBar1->setPanel(0, text);
        WriteLog(QStringLiteral("WmQov:Error:") + text);
        break;
    default:
        text = QStringLiteral("RVL-unknown");
        StatusBar1->setPanel(0, text);
        WriteLog(QStringLiteral("WmQov:OService: (") + QString::number(event) + QStringLiteral(") ") + text);
        break;
    }
    // This runs after every event, unknown ones included, so the animation always follows the
    // current login state; SetNetworkAnimated emits only when that state changes.
    SetNetworkAnimated(OrderServiceState() == StateLoggedIn);
}

void TFormMain::WmQovDataService(int event)
{
    QString text;
    switch (event) {
    case QOV_CONNECT:
        // Without an order service port the text reads "not logged in".
        text = ports_.orderService && ports_.orderService->DataServiceGetState() == StateLoggedIn
                   ? QStringLiteral("DataService Connected, logged in")
                   : QStringLiteral("DataService Connected, not logged in");
        break;
    case QOV_CONNECTION_LOST:
        text = QStringLiteral("DataService Connection lost");
        break;
    case QOV_DATA_WAITING:
        text = QStringLiteral("DataService Reading data");
        break;
    default:
        break;
    }
    WriteLog(QStringLiteral("WmQov:DService: (") + QString::number(event) + QStringLiteral(") ") + text);
    // Records from the data service are taken and released without use (ReadData).
    if (event == QOV_DATA_WAITING)
        ReadData();
}

void TFormMain::SetNetworkAnimated(bool animated)
{
    if (animated == NetworkAnimated)
        return;
    NetworkAnimated = animated;
    emit NetworkAnimationChanged(animated);
}

// Reads one record and either releases it here or hands it to AddList, which owns it from then on.
void TFormMain::ReadOrder()
{
    IQovSend* send = nullptr;
    try {
        send = ports_.orderService ? ports_.orderService->OrderServiceReadData() : nullptr;
        if (send == nullptr) {
            WriteLog(QStringLiteral("Velmar:ReadOrder=Velmar.OrderServiceReadData=nil"));
            return;
        }
        WriteLog(QStringLiteral("Velmar:ReadOrder..."));
        IQovReference* reference = send->GetReference();
        // A record whose reference id is '0' is released here and never reaches ListViewRVL.
        if (reference && reference->GetId() == u'0') {
            WriteLog(QStringLiteral("Velmar:GetId=TIMESYNC->Delete"));
            send->Delete();
            return;
        }
        // The local pointer is cleared before the call, so the catch block cannot release an
        // object AddList has already taken over.
        IQovSend* handedOver = send;
        send = nullptr;  // AddList owns it from here
        AddList(handedOver);
    } catch (const std::exception& e) {
        WriteLog(QStringLiteral("ReadOrder:except=") + QString::fromLocal8Bit(e.what()));
        if (send)
            send->Delete();
    }
}

void TFormMain::ReadData()
{
    WriteLog(QStringLiteral("Velmar:ReadData..."));
    if (!ports_.orderService)
        return;
    if (IQovSend* unread = ports_.orderService->DataServiceReadData())
        unread->Delete();
}

// LookupSend also clears the sub items of the matching row, so a matched row shows no texts until
// AddListOrder fills it again.
void TFormMain::AddList(IQovSend* send)
{
    // The object is attached to a row or released here; nothing else keeps it.
    QovPtr<IQovSend> owned(send);
    const int row = LookupSend(send);
    if (row < 0)
        WriteLog(QStringLiteral("AddList:LookupSend=nil"));
    const QChar operation(send->GetOperation());
    const int dataLength = send->GetDataLen();
    WriteLog(QStringLiteral("AddList=") + operation + QLatin1Char('=') + qovText(send->GetOperationStr()) +
             QStringLiteral(" DataLen=") + QString::number(dataLength));

    // Only a timer that is already running is pushed back; a stopped one stays stopped.
    if (TimerOrderRequest.Enabled())
        restartTimer(TimerOrderRequest, TimerOrderRequest.Interval());

    bool changed = false;
    // A zero data length counts as a delete whatever the operation is: a 'U' with DataLen 0
    // removes its row.
    if (operation == u'D' || dataLength == 0) {
        if (row >= 0) {
            WriteLog(QStringLiteral("AddList-operation=Delete:Index=") + QString::number(row));
            ListViewRVL.remove(row);
        } else {
            WriteLog(QStringLiteral("AddList-operation=DataLen=0"));
        }
    } else if (send->GetObjType() != ORDER_OBJ) {
        if (row >= 0) {
            WriteLog(QStringLiteral("AddList-vehicle-Delete:Index=") + QString::number(row));
            ListViewRVL.remove(row);
        }
    } else {
        // changed is true only when a row was filled, so the list dump runs only then.
        changed = AddListOrder(owned, row);
    }

    if (changed)
        DebugListViews();
    // Every record schedules the user list refresh again, so a burst of records refreshes it once,
    // 250 ms after the last one, unless an update end shortens the delay to 50 ms.
    restartTimer(TimerUserListe, UserListRefreshMs);

    // A delete takes the same path as an update end: the list is refreshed, polling restarts and
    // the release check runs.
    if (operation == u'E' || operation == u'D')
        AddListUpdateEnd(operation);
    WriteLog(QStringLiteral("AddList_____________________________ende."));
    ButtonAktualisieren->setEnabled(true);
}

// When this returns false, owned still holds the object and AddList releases it; a row found by
// LookupSend then keeps its cleared sub items.
bool TFormMain::AddListOrder(QovPtr<IQovSend>& owned, int row)
{
    IQovSend* send = owned.get();
    QovPtr<IQovData> data(send->CreateData());
    if (!data || data->GetObjType() != ORDER_OBJ)
        return false;
    auto* order = static_cast<IQovOrder*>(data.get());
    // The buffer has one extra character and starts zeroed, so the device id read into it is
    // terminated.
    QOVCHAR deviceId[DeviceIdBufferChars + 1] = {};
    order->GetOrderDId(deviceId);
    const QString did = qovText(deviceId);
    WriteLog(QStringLiteral("AddList:buf=") + did);
    // While CheckBoxOnlyQOVTXOM is checked, orders whose device id lacks "QOVTXOM" are not
    // entered.
    if (!did.contains(QLatin1String("QOVTXOM")) && CheckBoxOnlyQOVTXOM->Checked())
        return false;
    WriteLog(QStringLiteral("AddList:Operation=") + QChar(send->GetOperation()) + QStringLiteral(" =") +
             qovText(send->GetOperationStr()) + QStringLiteral(" Pos=") + QString::number(send->GetPos()) +
             QStringLiteral(" len=") + QString::number(send->GetDataLen()) + QStringLiteral(" Result=") +
             qovText(send->GetResult()) + QLatin1Char(' ') + objectTypeText(send->GetObjType()));

    if (row < 0)
        WriteLog(QStringLiteral("AddList-Order:neuer Eintrag in ListViewRVL..."));
    IQovReference* reference = send->GetReference();
    WriteLog(QStringLiteral("AddList-GetOrder:") + (reference ? qovText(reference->GetOrder()) : QString()));
    if (row >= 0) {
        if (IQovSend* old = RvlRowSend(row))
            WriteLog(QStringLiteral("AddList-Item-Data-delete:") + qovText(old->GetOperationStr()) +
                     QStringLiteral(" GetResult:") + qovText(old->GetResult()));
    }
    const QString result = ResultCodeText(order->GetResultCode());
    const QString state = OrderStateLetter(order->GetOrderState());
    WriteLog(QStringLiteral("AddList-ResultCode:") + result + QStringLiteral(" OrderState:") + state);
    // A negative row appends a new row; otherwise the found row is overwritten in place.
    RvlRowFill(row, owned.release(), order);  // the row owns the object now, the old one is released
    WriteLog(QStringLiteral("AddList-NominalAmount:") + ShortestFloatText(order->GetNominalAmount(), Locale) +
             QStringLiteral(" ActualAmount:") + ShortestFloatText(order->GetActualAmount(), Locale));
    return true;
}

// 'E' also clears the updating check box; a 'D' only logs and does the shared steps.
void TFormMain::AddListUpdateEnd(QChar operation)
{
    if (operation == u'E') {
        WriteLog(QStringLiteral("AddList-GetOperation=UPDATE END"));
        CheckBoxRVLUpdateing->setChecked(false);
    } else {
        WriteLog(QStringLiteral("AddList-GetOperation=DELETE"));
    }
    restartTimer(TimerUserListe, UserListRefreshAfterEndMs);
    // Polling starts at once instead of waiting for the polling start timer, which is switched off
    // first so it cannot start polling a second time.
    TimerPollingStart.setEnabled(false);
    if (CheckBoxPolling->Checked())
        StartControllerPolling();
    StatusBar1->setPanel(0, QStringLiteral("UPDATE END"));
    // The release check runs last, after the list refresh and the polling have been set up.
    AuftragsfreigabePruefen();
}

}  // namespace korvel
