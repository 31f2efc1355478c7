// Following a released dispensing in ListViewActiveOrders: started, running quantity, lost
// controller, the clean-up of rows that never finish, and the operator's interrupt and abort
// of a network order. The states and their transitions: order/OrderLife.h.

#include "order/FrmMain.h"

#include "order/LocalFormat.h"
#include "order/QovPtr.h"
#include "platform/Clock.h"

#include <qov3.h>

namespace korvel {

namespace {

// "A" rows released longer ago than this are removed by the clean-up.
constexpr qint64 NeverStartedSeconds = 30;
// "D" rows older than this become "R".
constexpr qint64 NeverFinishedSeconds = 60;

}  // namespace

void TFormMain::DVX_ORDER_ACTIV(const QString& Auftrag, quint8 DVX)
{
    // Compared in the normalised form: trimmed, leading zeros dropped.
    const QString order = NormaliseOrderNumber(Auftrag);
    const QString device = QString::number(DVX);
    // The search runs from the last row, and only the highest-indexed row matching order, device
    // and "A" moves to "D".
    for (int row = ListViewActiveOrders.count() - 1; row >= 0; --row) {
        const ListItem& item = ListViewActiveOrders.item(row);
        if (item.subItem(ActiveColumn::ORDER) == order &&
            ActiveRowStateOf(item.subItem(ActiveColumn::STATUS)) == ActiveRowState::Released &&
            item.subItem(ActiveColumn::GERAET) == device) {
            ListViewActiveOrders.setSubItem(row, ActiveColumn::STATUS, ActiveRowLetter(ActiveRowState::Running));
            break;
        }
    }
    // The lists are saved even when no row matched.
    SaveOrderLists();
}

void TFormMain::DVX_ORDER_AMOUNT(quint8 Adr, quint8 Stelle, const QString& Liter)
{
    WriteLog(QStringLiteral("DVX_ORDER_AMOUNT:Adr=") + QString::number(Adr) + QStringLiteral(" Stelle=") +
             QString::number(Stelle) + QStringLiteral(" Liter=") + Liter);
    bool numeric = false;
    // Liter is in thousandths: "12500" gives 12500 / 1000 = 12.5, written in the local number
    // format. Non-numeric text changes no row, but the lists are still saved.
    const qint64 millilitres = Liter.trimmed().toLongLong(&numeric);
    if (numeric) {
        // The key is the point followed by the address: Stelle 2, Adr 15 gives "215", which is
        // matched against the row caption.
        const QString key = QString::number(Stelle) + QString::number(Adr);
        const QString quantity = ShortestFloatText(static_cast<double>(millilitres) / 1000.0, Locale);
        for (int row = ListViewActiveOrders.count() - 1; row >= 0; --row) {
            if (ListViewActiveOrders.item(row).caption() == key) {
                ListViewActiveOrders.setSubItem(row, ActiveColumn::ABG_MENGE, quantity);
                break;
            }
        }
    }
    SaveOrderLists();
}

void TFormMain::DVX_LOST_INTERRUPT_ORDER(quint8 Adr)
{
    const QString device = QString::number(Adr);
    for (int row = ListViewActiveOrders.count() - 1; row >= 0; --row) {
        // Every row of this device becomes "R", whatever its state, including rows still in "A".
        if (ListViewActiveOrders.item(row).subItem(ActiveColumn::GERAET) == device)
            ListViewActiveOrders.setSubItem(row, ActiveColumn::STATUS, ActiveRowLetter(ActiveRowState::ResultOwed));
    }
    PROG_START = true;
    // Owed results survive a restart only once saved.
    if (!SaveOrderLists())
        WriteLog(QStringLiteral("DVX_LOST_INTERRUPT_ORDER:SaveOrderLists:ERROR"));
}

void TFormMain::ListViewActiveOrdersCleanUp()
{
    const QDateTime now = Clock::now();
    // From the last row to the first: a deletion never moves a row not yet examined.
    for (int row = ListViewActiveOrders.count() - 1; row >= 0; --row) {
        const ListItem& item = ListViewActiveOrders.item(row);
        // Parsed in the form's Locale, the same format the list cells use.
        const QDateTime released = ParseLocalDateTime(item.subItem(ActiveColumn::DATE_TIME), Locale);
        if (!released.isValid())
            continue;  // a row without a readable release time is left to the result report
        // Released at 10:00:00 and checked at 10:00:45, the age is 45 s: an "A" row is removed
        // (over 30), and a "D" row stays (not over 60).
        const qint64 age = released.secsTo(now);
        const auto state = ActiveRowStateOf(item.subItem(ActiveColumn::STATUS));
        // "R" rows and unknown letters are never touched.
        if (state == ActiveRowState::Released && age > NeverStartedSeconds)
            ListViewActiveOrders.remove(row);
        else if (state == ActiveRowState::Running && age > NeverFinishedSeconds)
            ListViewActiveOrders.setSubItem(row, ActiveColumn::STATUS, ActiveRowLetter(ActiveRowState::ResultOwed));
    }
}

int TFormMain::SendOrderChange(IQovSend* send, QChar state, QChar resultCode, QChar operation, const QString& result,
                               const QString& logLabel)
{
    QovPtr<IQovData> data(send->CreateData());
    // Anything other than an order object is refused with -1 and a log line.
    if (!data || data->GetObjType() != ORDER_OBJ) {
        WriteLog(logLabel + QStringLiteral("kein Auftrag"));
        return -1;
    }
    auto* order = static_cast<IQovOrder*>(data.get());
    // State, result code, operation and result text are written into the order and the send before
    // it goes back through the order service.
    order->SetOrderState(state.unicode());
    order->SetResultCode(resultCode.unicode());
    send->SetOperation(operation.unicode());
    send->SetData(order);
    send->SetResult(reinterpret_cast<const QOVCHAR*>(result.utf16()));
    WriteLog(logLabel + QString::fromUtf16(send->GetResult()));
    // Also -1 when no order service is connected.
    return ports_.orderService ? ports_.orderService->OrderServiceSendData(send, false) : -1;
}

void TFormMain::ButtonXinterruptClick()
{
    if (ListViewUser.isEmpty() || !RVLNETWORKCONNECTION || ListViewUser.selectedRow() < 0)
        return;
    const ListItem& selected = ListViewUser.item(ListViewUser.selectedRow());
    const QString order = selected.caption();
    const QString position = selected.subItem(RvlColumn::POS);
    // The scan starts at findCaption's row and stops at the first row with another caption, so
    // only the contiguous block after it is searched for the position.
    for (int row = ListViewRVL.findCaption(order); row >= 0 && row < ListViewRVL.count(); ++row) {
        const ListItem& item = ListViewRVL.item(row);
        if (item.caption() != order)
            break;
        if (item.subItem(RvlColumn::POS) != position)
            continue;
        // The matching network row becomes the selection before it is sent.
        ListViewRVL.setSelectedRow(row);
        if (IQovSend* send = RvlRowSend(row))
            SendOrderChange(send, u'I', u'3', u'U', QStringLiteral("ORDER INTERRUPTED"),
                            QStringLiteral("Xinterrupt-Button:"));
        return;  // only the first match
    }
}

void TFormMain::ButtonABORTClick()
{
    const int row = ListViewRVL.selectedRow();
    if (row < 0)
        return;
    // Unlike the interrupt button, this acts on the selected ListViewRVL row directly, with no
    // check of the network connection.
    if (IQovSend* send = RvlRowSend(row))
        SendOrderChange(send, u'T', u'5', u'D', QStringLiteral("order aborted"), QStringLiteral("ABORT-Button:"));
}

}  // namespace korvel
