// The main form's order lists: columns, the code tables of the network order list, finding
// and filling its rows, the display copy, replacing an active row, and the list dumps.

#include "order/FrmMain.h"

#include "order/LocalFormat.h"

#include <qov3.h>

#include <exception>

namespace korvel {

namespace {

QString fromQov(const QOVCHAR* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// Longest device id AddList reads from an order (the field itself has 10 characters).
constexpr int DeviceIdBufferChars = 2000;

}  // namespace

void TFormMain::WriteLog(const QString& text) const
{
    if (ports_.debugLog)
        ports_.debugLog->WriteLog(text);
}

void TFormMain::WriteOrderRecordLog(const QString& label, const TOrderClass& record)
{
    WriteLog(OrderRecordLogText(label, record, Locale));
}

QString TFormMain::ResultCodeText(char16_t code)
{
    switch (code) {
    case u'0':
        return {};
    case u'1':
        return QStringLiteral("OK");
    case u'2':
        return QStringLiteral("Warning");
    case u'3':
        return QStringLiteral("Bad");
    case u'4':
        return QStringLiteral("Danger");
    case u'5':
        return QStringLiteral("Aborted");
    case u'7':
        return QStringLiteral("Timeout");
    default:
        return QStringLiteral("Error");
    }
}

QString TFormMain::OrderStateLetter(char16_t state)
{
    switch (state) {
    case u' ':
        return QStringLiteral("N");
    case u'!':
        return QStringLiteral("!");
    case u'A':
        return QStringLiteral("A");
    case u'F':
        return QStringLiteral("F");
    case u'I':
        return QStringLiteral("I");
    case u'T':
        return QStringLiteral("T");
    case u'U':
        return QStringLiteral("D");  // shows as "D", not "U"
    default:
        return QStringLiteral("E");
    }
}

IQovSend* TFormMain::RvlRowSend(int row) const
{
    return static_cast<IQovSend*>(ListViewRVL.item(row).data());
}

int TFormMain::LookupSend(IQovSend* send)
{
    WriteLog(QStringLiteral("LookupSend:Count=") + QString::number(ListViewRVL.count()));
    if (send == nullptr)
        return -1;
    // Every row's caption is the order text of its own send object (RvlRowFill), and an
    // order record only equals one of the same order text, so only the rows with that
    // caption can match. They stand together, first to last in list order.
    const auto scan = [&](int first, int end) {
        for (int row = first; row < end; ++row) {
            IQovSend* held = RvlRowSend(row);
            if (held && QovCmp(held, send) == 0)
                return row;
        }
        return -1;
    };
    int hit = -1;
    IQovReference* reference = send->GetReference();
    if (reference && reference->GetId() == u'5') {
        const QString order = fromQov(reference->GetOrder());
        const int first = ListViewRVL.findCaption(order);
        if (first >= 0) {
            int end = first;
            while (end < ListViewRVL.count() && ListViewRVL.item(end).caption() == order)
                ++end;
            hit = scan(first, end);
        }
    } else {
        hit = scan(0, ListViewRVL.count());
    }
    if (hit >= 0) {
        WriteLog(QStringLiteral("LookupSend:Item:clear"));
        ListViewRVL.setSubItems(hit, {});
    }
    return hit;
}

QStringList TFormMain::RvlRowTexts(IQovSend* send, IQovOrder* order) const
{
    QOVCHAR deviceId[DeviceIdBufferChars + 1] = {};
    order->GetOrderDId(deviceId);
    return {QString::number(send->GetPos()),
            fromQov(deviceId),
            ResultCodeText(order->GetResultCode()),
            OrderStateLetter(order->GetOrderState()),
            FormatQuantity(order->GetNominalAmount(), Locale),
            FormatQuantity(order->GetActualAmount(), Locale)};
}

int TFormMain::RvlRowFill(int row, IQovSend* send, IQovOrder* order)
{
    IQovReference* reference = send->GetReference();
    const QString caption = reference ? fromQov(reference->GetOrder()) : QString();
    const QStringList texts = RvlRowTexts(send, order);
    if (row < 0)
        return ListViewRVL.add(caption, texts, send);
    row = ListViewRVL.setCaption(row, caption);
    ListViewRVL.setItemData(row, send);
    ListViewRVL.setSubItems(row, texts);
    return row;
}

void TFormMain::CopyRvlRowToUser(int row)
{
    const ListItem& item = ListViewRVL.item(row);
    ListViewUser.add(item.caption(), item.subItems());
}

void TFormMain::TimerUserListeTimer()
{
    TimerUserListe.setEnabled(false);
    const QString search = EditAuftragsnummerAbfrage->Text().trimmed();
    try {
        if (search.isEmpty()) {
            ListViewUser.clear();
            for (int row = 0; row < ListViewRVL.count(); ++row)
                CopyRvlRowToUser(row);
        } else if (const int first = ListViewRVL.findCaption(search); first >= 0) {
            ListViewUser.clear();
            for (int row = first; row < ListViewRVL.count() && ListViewRVL.item(row).caption() == search; ++row)
                CopyRvlRowToUser(row);
        }
    } catch (const std::exception&) {
        // The display copy is rebuilt at the next refresh; nothing depends on it.
    }
    if (POLLING_START)
        emit ControllerPollingStartDue();
}

void TFormMain::ListViewActiveOrdersReplace(const QString& key, const TOrderClass& record)
{
    int row = ListViewActiveOrders.findCaption(key);
    if (row < 0)
        return;
    // Rows with one caption stand together; the scan runs from the last row backwards.
    while (row + 1 < ListViewActiveOrders.count() && ListViewActiveOrders.item(row + 1).caption() == key)
        ++row;
    // A result still owed is money: it stays beside the new release until it is reported.
    if (ActiveRowStateOf(ListViewActiveOrders.item(row).subItem(ActiveColumn::STATUS)) == ActiveRowState::ResultOwed) {
        WriteLog(QStringLiteral("ListViewActiveOrdersReplace:Ergebnis offen, bleibt=") + key);
        return;
    }
    ListViewActiveOrders.remove(row);
    if (ports_.wlanLink)
        ports_.wlanLink->ListViewKordalOrderDelete(record);
}

namespace {

void dumpList(const ListView& list, const std::function<void(const QString&)>& log)
{
    for (const ListItem& item : list) {
        log(QStringLiteral("Order=") + item.caption() + QLatin1Char(':'));
        for (int i = 0; i < item.subItems().size(); ++i)
            log(QStringLiteral("  sub") + QString::number(i) + QLatin1Char('=') + item.subItems()[i]);
    }
}

}  // namespace

void TFormMain::DebugListViews()
{
    if (!CheckBoxDebugListView->Checked())
        return;
    const auto log = [this](const QString& text) { WriteLog(text); };
    try {
        WriteLog(QStringLiteral("ListView_RVL___0=Pos 1=QOVTXOM 2=Result 3=Status 4=SollMenge 5=IstMenge:"));
        dumpList(ListViewRVL, log);
        WriteLog(QStringLiteral("ListView_User________________________________________"));
        dumpList(ListViewUser, log);
        WriteLog(QStringLiteral("ListView______________________________________ende."));
    } catch (const std::exception& e) {
        WriteLog(QStringLiteral("except=") + QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace korvel
