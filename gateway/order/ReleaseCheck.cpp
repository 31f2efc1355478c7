// The release check: every waiting request is matched against the network's order
// positions, the matched order is set active in the network, and the decision goes back to
// the device that asked.
//
// Each request is answered exactly once; where it goes next: order/OrderLife.h.

#include "order/FrmMain.h"

#include "order/LocalFormat.h"
#include "platform/Clock.h"

#include <qov3.h>

#include <exception>
#include <memory>
#include <optional>

namespace korvel {

namespace {

const QString DefaultOwnLocation = QStringLiteral("BRAX-00002");
// Free quantity of a position without nominal amount.
constexpr double UnlimitedQuantity = 1000.0;
// Rounding allowance on the free quantity (the cells carry three decimals).
constexpr double QuantityAllowance = 0.005;
// A request that arrived during a check and waited longer than this is refused.
constexpr qint64 StaleRequestSeconds = 15;
// GetOrderRealDLoc writes the 10-character field and a NUL.
constexpr int LocationChars = 10;

QString threeDigits(int quality)
{
    return QStringLiteral("%1").arg(quality, 3, 10, QLatin1Char('0'));
}

int integerOr(const QString& text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

bool qualifyingStatus(const QString& status)
{
    return !status.isEmpty() && QStringLiteral("NDIT!").contains(status.front());
}

}  // namespace

struct TFormMain::ReleaseRequest {
    QString order;
    QString date;
    QString quantityText;
    std::optional<double> quantity;  // Q
    QString device;
    QString point;
    int quality = 0;  // M
    QString userName;
    QString position;            // P as requested, empty for none
    QString normalisedPosition;  // p
    QString komm;
    QString address;  // adr, as shown in the reason texts

    QString reasonPrefix() const
    {
        return QStringLiteral("ADR [") + address + QStringLiteral("][") + point + QStringLiteral("] = Order ") + order;
    }
};

struct TFormMain::ReleaseScan {
    int row = -1;  // matched ListViewRVL row
    QString reason;
    int bestCategory = 0;  // a position of quality 000 therefore never matches by category
    int quality = 0;       // L of the last row examined
    double free = 0;       // F of the last row examined
};

void TFormMain::TimerOrderRequestTimer()
{
    TimerOrderRequest.setEnabled(false);
    AuftragsfreigabePruefen();
}

void TFormMain::AuftragsfreigabePruefen()
{
    // A check asked for while one runs (a port that lets events through) would answer the
    // requests under examination a second time: it runs after the current one instead.
    if (releaseCheckRunning_) {
        releaseCheckAgain_ = true;
        WriteLog(QStringLiteral("AuftragsfreigabePruefen:laeuft bereits, danach erneut"));
        return;
    }
    releaseCheckRunning_ = true;
    struct RunningFlag {
        bool& flag;
        ~RunningFlag() { flag = false; }
    } running{releaseCheckRunning_};
    do {
        releaseCheckAgain_ = false;
        CheckAllReleaseRequests();
    } while (releaseCheckAgain_);
}

void TFormMain::CheckAllReleaseRequests()
{
    TimerOrderRequest.setEnabled(false);
    TOrderClass record;
    record.Job = QStringLiteral("AuftragsfreigabePruefen");
    WriteOrderRecordLog({}, record);

    // No serial poll may interleave with the check.
    ISerialLink* serial = ports_.serialLink;
    const bool pollingWasOn = serial && serial->TimerPollingEnabled();
    if (serial) {
        serial->SetTimerTIMEOUTEnabled(false);
        serial->SetTimerPollingEnabled(false);
    }

    WriteLog(QStringLiteral("AuftragsfreigabePruefen:in ListViewOrderRequest suchen:count=") +
             QString::number(ListViewOrderRequest.count()));
    // The rows as they stand now, last first; rows added meanwhile are left to step 13.
    std::vector<ListRowText> waiting;
    for (auto it = ListViewOrderRequest.rbegin(); it != ListViewOrderRequest.rend(); ++it)
        waiting.push_back({it->caption(), it->subItems()});
    for (const ListRowText& row : waiting) {
        try {
            CheckReleaseRequest(ReadReleaseRequest(row), record);
        } catch (const std::exception& e) {
            WriteLog(QStringLiteral("AuftragsfreigabePruefen:except=") + QString::fromLocal8Bit(e.what()));
        }
        RemoveRequestRow(row);
    }
    RefuseStaleRequests(record);

    SaveOrderLists();
    if (serial)
        serial->SetTimerPollingEnabled(pollingWasOn);
    WriteLog(QStringLiteral("AuftragsfreigabePruefen_________________ende."));
}

TFormMain::ReleaseRequest TFormMain::ReadReleaseRequest(const ListRowText& row) const
{
    const auto cell = [&row](int i) { return i < row.subItems.size() ? row.subItems[i] : QString(); };
    ReleaseRequest request;
    request.order = row.caption;
    request.date = cell(RequestColumn::DATE);
    request.quantityText = cell(RequestColumn::MENGE);
    request.quantity = ParseLocalFloat(request.quantityText, Locale);
    request.device = cell(RequestColumn::GERAET);
    request.point = cell(RequestColumn::POINT);
    request.quality = integerOr(cell(RequestColumn::QUALITY), 0);
    request.userName = cell(RequestColumn::USERNAME);
    request.position = cell(RequestColumn::POS).trimmed();
    request.normalisedPosition =
        request.position.isEmpty() ? QStringLiteral("0") : QString::number(integerOr(request.position, 0));
    request.komm = cell(RequestColumn::KOMM);
    // Serial controllers are addressed from 0 on the line, one below their device number.
    request.address = request.device;
    if (request.komm == QLatin1String("485")) {
        bool ok = false;
        const int device = request.device.toInt(&ok);
        if (ok)
            request.address = QString::number(device - 1);
    }
    return request;
}

void TFormMain::FillRecordFromRequest(const ReleaseRequest& request, TOrderClass& record) const
{
    record.Freigabe = -1;
    record.Auftragsnummer = request.order;
    record.Datum = request.date;
    record.AbgabeMenge = request.quantity.value_or(0);
    record.DispenserNummer = request.device;
    record.DispenserPoint = request.point;
    record.Quality = threeDigits(request.quality);
    record.BedienerNummer = request.userName;
    record.KOMM = request.komm;
    record.ServerIP = ports_.wlanLink ? ports_.wlanLink->GetFServerIP() : QString();
    record.ClientPort = ports_.wlanLink ? QString::number(ports_.wlanLink->GetFServerPort()) : QString();
    record.DispenserPosition = request.normalisedPosition;
}

void TFormMain::CheckReleaseRequest(const ReleaseRequest& request, TOrderClass& record)
{
    FillRecordFromRequest(request, record);
    WriteOrderRecordLog(QStringLiteral("ListViewOrderRequest"), record);
    record.FreigabeGrund = request.reasonPrefix() + QStringLiteral(" not found");
    WriteLog(QStringLiteral("AuftragsfreigabePruefen:in ListViewRVL suchen=") + request.order +
             QStringLiteral(" ListViewRVL:Count=") + QString::number(ListViewRVL.count()));

    if (!request.quantity) {
        // The link writes this cell itself; a text that is no number cannot be weighed.
        WriteLog(QStringLiteral("AuftragsfreigabePruefen:MENGE keine Zahl=") + request.quantityText);
        record.FreigabeGrund = request.reasonPrefix() + QStringLiteral(" Quantity not available");
        RefuseRequestRecord(record);
        return;
    }
    const ReleaseScan scan = ScanRvlForRequest(request);
    if (!scan.reason.isEmpty())
        record.FreigabeGrund = scan.reason;
    if (scan.row >= 0 && ActivateNetworkOrder(scan.row, request)) {
        ReleaseRequestRecord(request, ListViewRVL.item(scan.row).subItem(RvlColumn::POS), record);
        return;
    }
    RefuseRequestRecord(record);
}

// Steps 8.1 to 8.7 for one row of the requested order: updates the reason, the free
// quantity F and the row quality L, and remembers the row when it matches.
TFormMain::RowMatch TFormMain::EvaluateRvlRow(const ReleaseRequest& request, const ListItem& item,
                                              ReleaseScan& scan) const
{
    const QString prefix = request.reasonPrefix();
    scan.reason = prefix + QStringLiteral(" activ or finished");
    WriteLog(QStringLiteral("ViewRVL:") + item.caption() + QStringLiteral(" Status:") +
             item.subItem(RvlColumn::STATUS));
    if (!qualifyingStatus(item.subItem(RvlColumn::STATUS)))
        return RowMatch::None;

    scan.reason = prefix + QStringLiteral(" Quantity not available");
    const std::optional<double> soll = ParseLocalFloat(item.subItem(RvlColumn::SOLL), Locale);
    const std::optional<double> ist = ParseLocalFloat(item.subItem(RvlColumn::IST), Locale);
    if (!soll || !ist) {
        WriteLog(QStringLiteral("AuftragsfreigabePruefen:SOLL/IST keine Zahl=") + item.subItem(RvlColumn::SOLL) +
                 QLatin1Char('/') + item.subItem(RvlColumn::IST));
        return RowMatch::None;
    }
    scan.free = *soll != 0 ? *soll - *ist + QuantityAllowance : UnlimitedQuantity;
    if (scan.free < *request.quantity)
        return RowMatch::None;

    scan.reason = prefix + QStringLiteral(" Quality not available");
    // Characters 8 to 10 of "QOVTXOM010"; a text that is no number matches nothing.
    scan.quality = integerOr(item.subItem(RvlColumn::QOVTXOM).mid(7, 3), -1);
    const int L = scan.quality;
    const int M = request.quality;
    const bool exact = L == M;
    const bool betterCategory = L < M && L % 10 == 0 && L / 10 == M / 10 && L > scan.bestCategory;
    if (!exact && !betterCategory)
        return RowMatch::None;
    if (!request.position.isEmpty()) {
        scan.reason =
            prefix + QStringLiteral(" / Position [") + request.normalisedPosition + QStringLiteral("] not available");
        if (request.normalisedPosition != item.subItem(RvlColumn::POS))
            return RowMatch::None;
    }
    if (!exact)
        scan.bestCategory = L;
    return exact ? RowMatch::Exact : RowMatch::Category;
}

// Step 8: the rows of the requested order, first to last. The first exact match ends the
// scan; otherwise the category row with the highest quality (the first of equals) wins.
TFormMain::ReleaseScan TFormMain::ScanRvlForRequest(const ReleaseRequest& request) const
{
    ReleaseScan scan;
    const int first = ListViewRVL.findCaption(request.order);
    // Rows of one order stand together: only they are examined.
    for (int row = first; row >= 0 && row < ListViewRVL.count(); ++row) {
        const ListItem& item = ListViewRVL.item(row);
        if (item.caption() != request.order)
            break;
        if (CheckBoxDebugListView->Checked()) {
            for (int i = 0; i < item.subItems().size(); ++i)
                WriteLog(QStringLiteral("ViewRVL:") + item.caption() + QStringLiteral(" sub") + QString::number(i) +
                         QLatin1Char('=') + item.subItems()[i]);
        }
        const RowMatch match = EvaluateRvlRow(request, item, scan);
        if (match != RowMatch::None)
            scan.row = row;
        const QString fields = item.subItem(RvlColumn::QOVTXOM) + QStringLiteral(" QOVTXOM") +
                               QString::number(scan.quality) + QStringLiteral(" Freimenge=") +
                               ShortestFloatText(scan.free, Locale) + QStringLiteral(" OrderLiter=") +
                               ShortestFloatText(*request.quantity, Locale);
        if (scan.row >= 0)
            WriteLog(QStringLiteral("AuftragsfreigabePruefen=OK:") + fields);
        else
            WriteLog(QStringLiteral("AuftragsfreigabePruefen=Fehler:") + fields + QLatin1Char(' ') + scan.reason);
        if (match == RowMatch::Exact)
            break;
    }
    return scan;
}

bool TFormMain::ActivateNetworkOrder(int rvlRow, const ReleaseRequest& request)
{
    WriteLog(QStringLiteral("AuftragsfreigabePruefen:Auftrag im RVL auf ACTIV setzen"));
    ListViewRVL.setSelectedRow(rvlRow);
    if (ListViewRVL.selectedRow() < 0)
        return false;
    IQovSend* send = RvlRowSend(ListViewRVL.selectedRow());
    if (send == nullptr) {
        WriteLog(QStringLiteral("AuftragsfreigabePruefen:keine Auftragsdaten in ListViewRVL"));
        return false;
    }
    QovPtr<IQovData> data(send->CreateData());
    QovPtr<IQovReference> reference(CreateQovReference(send->GetReference()));
    if (!data || data->GetObjType() != ORDER_OBJ) {
        WriteLog(QStringLiteral("AuftragsfreigabePruefen:kein Auftrag in ListViewRVL"));
        return false;
    }
    auto* order = static_cast<IQovOrder*>(data.get());

    // The record field holds ten characters: compare what it can hold.
    const QString ownLocation =
        (ports_.settings ? ports_.settings->DLOC() : DefaultOwnLocation).left(LocationChars).trimmed();
    QOVCHAR realLocation[LocationChars + 1] = {};
    order->GetOrderRealDLoc(realLocation);
    const char16_t state = order->GetOrderState();
    const bool accepted = state == u' ' || state == u'I' || state == u'U' ||
                          (state == u'A' && QString::fromUtf16(realLocation) == ownLocation);
    if (!accepted) {
        WriteLog(QStringLiteral("AuftragsfreigabePruefen:OrderState=") + QChar(state) + QStringLiteral(" DLOC=") +
                 QString::fromUtf16(realLocation));
        return false;
    }
    order->SetOrderState(u'A');
    order->SetOrderRealDLoc(reinterpret_cast<const QOVCHAR*>(ownLocation.utf16()));
    order->SetOrderRealWorker(reinterpret_cast<const QOVCHAR*>(request.userName.utf16()));
    send->SetOperation(u'U');
    send->SetData(order);
    if (ports_.orderService)
        ports_.orderService->OrderServiceSendData(send, false);
    return true;
}

void TFormMain::ReleaseRequestRecord(const ReleaseRequest& request, const QString& rvlPos, TOrderClass& record)
{
    record.FreigabeGrund = QStringLiteral("Auftrag freigegeben");
    const QString key = request.point + request.device;
    WriteLog(QStringLiteral("AuftragsfreigabePruefen:Start:laufende Abgabe in ListViewActiveOrders loeschen=") + key);
    ListViewActiveOrdersReplace(key, record);
    if (request.komm == u"485")
        ForgetControllerEnds(key);
    const QDateTime now = Clock::now();
    ListViewActiveOrders.add(key, {request.order, LocalDateTimeText(now, Locale), ShortestFloatText(0, Locale),
                                   threeDigits(request.quality), rvlPos, request.userName,
                                   ActiveRowLetter(ActiveRowState::Released), request.device, QStringLiteral("3"),
                                   request.komm});
    record.Datum = LocalDateText(now, Locale);
    record.Zeit = LocalTimeText(now, Locale);
    record.Status = ActiveRowLetter(ActiveRowState::Released);
    WriteOrderRecordLog(QStringLiteral("AuftragsfreigabePruefen:in ListViewActiveOrders eintragen"), record);
    AuftragsfreigabeFreigeben(record);
}

void TFormMain::RefuseRequestRecord(const TOrderClass& record)
{
    RecordRefusal(record, record.KOMM);
    AuftragsfreigabeAblehnen(record);
    if (DEBUG && ports_.statusOutput)
        ports_.statusOutput->STATUSAUSGABE(record.FreigabeGrund);
    if (bSaveLOG && ports_.serialLink)
        ports_.serialLink->SaveLokalData(record.FreigabeGrund.trimmed());
}

void TFormMain::RefuseStaleRequests(TOrderClass& record)
{
    const QDateTime now = Clock::now();
    for (int row = ListViewOrderRequest.count() - 1; row >= 0; --row) {
        const ListItem& item = ListViewOrderRequest.item(row);
        const QDateTime entered = ParseLocalDateTime(item.subItem(RequestColumn::DATE), Locale);
        // A row without a readable date is examined by the next check.
        if (!entered.isValid() || entered.secsTo(now) <= StaleRequestSeconds)
            continue;
        const ReleaseRequest request = ReadReleaseRequest({item.caption(), item.subItems()});
        FillRecordFromRequest(request, record);
        record.DispenserPosition = request.position.rightJustified(4, QLatin1Char('0'));
        record.FreigabeGrund = request.reasonPrefix() + QStringLiteral(" not found");
        WriteLog(QStringLiteral("AuftragsfreigabePruefen:Ablehnen:OrderNumber=") + request.order +
                 QStringLiteral(" DispenserNummer=") + request.device + QStringLiteral(" OrderPosition=") +
                 record.DispenserPosition);
        RefuseRequestRecord(record);
        ListViewOrderRequest.remove(row);
    }
}

bool TFormMain::RemoveRequestRow(const ListRowText& snapshot)
{
    for (int row = ListViewOrderRequest.findCaption(snapshot.caption);
         row >= 0 && row < ListViewOrderRequest.count() && ListViewOrderRequest.item(row).caption() == snapshot.caption;
         ++row) {
        if (ListViewOrderRequest.item(row).subItems() == snapshot.subItems) {
            ListViewOrderRequest.remove(row);
            return true;
        }
    }
    return false;
}

void TFormMain::AuftragsfreigabeFreigeben(TOrderClass record)
{
    record.Job = QStringLiteral("AuftragsfreigabeFreigeben");
    record.Freigabe = 1;
    record.FreigabeStatus = QStringLiteral("freigegeben");
    WriteOrderRecordLog({}, record);
    AuftragsfreigabeSenden(record);
}

void TFormMain::AuftragsfreigabeAblehnen(TOrderClass record)
{
    record.Job = QStringLiteral("AuftragsfreigabeAblehnen");
    record.Freigabe = 0;
    record.FreigabeStatus = QStringLiteral("ablehnen");
    WriteOrderRecordLog({}, record);
    if (record.DispenserPosition.isEmpty())
        record.DispenserPosition = QStringLiteral("0000");
    AuftragsfreigabeSenden(record);
    if (ports_.wlanLink)
        ports_.wlanLink->ListViewKordalOrderDelete(record);
}

void TFormMain::AuftragsfreigabeSenden(TOrderClass record)
{
    if (record.KOMM == QLatin1String("485")) {
        if (ports_.serialLink)
            ports_.serialLink->AUFTRAGSFREIGABE(record.DispenserNummer, record.Auftragsnummer,
                                                QString::number(record.Freigabe), record.DispenserPosition);
    } else if (record.KOMM == QLatin1String("UDP")) {
        // The WLAN meters count the decision from one: 2 released, 1 refused.
        record.Freigabe += 1;
        if (ports_.wlanLink)
            ports_.wlanLink->AUFTRAGSFREIGABE(record);
    }
}

}  // namespace korvel
