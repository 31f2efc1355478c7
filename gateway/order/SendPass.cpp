// Delivering owed results ("R" rows) to the network: at the end report when the network is
// there, and in the send pass OrderRVLnetworkSenden once per polling cycle while PROG_START.
//
// Reported once, whatever moment the process dies: before a result is sent its plan (the
// network IST it builds on, the actual amount it sets) is saved with the row. After a
// restart the network's IST tells whether the plan arrived: IST at or above the planned
// total -> it did (the row is finished without sending); IST still at the basis -> send the
// plan; anything else -> the network moved on, plan again from its IST. Plans of one position
// are sent in the order they were made (ascending basis), so a chain of them resolves the same
// way. A delivered row leaves a note in ListViewReportedResults before it is removed.
//
// A delivery round never waits for the disk on the main thread:
//
//   DeliverOwedResults --plans of the owed rows (one per position) queued--> list writer
//        ^                                                                      |
//        |  another round: a call came during this one,            written: AfterListFilesWritten
//        |  or a position had more than one row                                 v
//        '-------------------------------------------------------- SendPlannedRows: ReportResult,
//                                                                   FinishDeliveredRow, lists queued
//
// Handed to the library is not yet received: the library writes from its send queue as the
// event loop turns, and a kill can take the queue with it. So a sent row is also kept, plan
// and all, in ListViewSentResults; after a restart it is owed again (RestoreSentResults) and
// the network's IST decides as above. Within a run the library is trusted with it.

#include "order/FrmMain.h"

#include "order/LocalFormat.h"
#include "order/ResultCodes.h"
#include "platform/Clock.h"

#include <algorithm>

namespace korvel {

namespace {

constexpr double SameLitres = 0.0006;  // list cells hold thousandths
constexpr qint64 ReportedKeepSeconds = 24 * 3600;

struct OwedRef {
    QString ref;  // TFormMain::DispensingRef
    bool planned = false;
    QString planOrder;  // order + position, for sorting plans of one position together
    double basis = 0;
};

}  // namespace

TFormMain::ResultReport TFormMain::OwedRowReport(int row) const
{
    const ListItem& item = ListViewActiveOrders.item(row);
    ResultReport r;
    r.order = item.subItem(ActiveColumn::ORDER);
    r.position = item.subItem(ActiveColumn::POS);
    r.quality = item.subItem(ActiveColumn::QUALITY);
    r.device = item.subItem(ActiveColumn::GERAET);
    r.point = PointOfActiveKey(item.caption(), r.device);
    r.operatorName = item.subItem(ActiveColumn::USERNAME);
    r.litres = ParseLocalFloat(item.subItem(ActiveColumn::ABG_MENGE), Locale).value_or(0);
    const QString code = item.subItem(ActiveColumn::END_CODE);
    r.code = code.size() == 1 ? code[0] : ResultCodeByAmount(r.litres);
    return r;
}

std::vector<QString> TFormMain::OwedRowsInSendOrder() const
{
    std::vector<OwedRef> refs;
    for (int row = ListViewActiveOrders.count() - 1; row >= 0; --row) {
        const ListItem& item = ListViewActiveOrders.item(row);
        if (ActiveRowStateOf(item.subItem(ActiveColumn::STATUS)) != ActiveRowState::ResultOwed)
            continue;
        OwedRef ref;
        ref.ref = DispensingRef(item);
        const auto basis = ParseLocalFloat(item.subItem(ActiveColumn::PLAN_IST), Locale);
        ref.planned = basis.has_value() && !item.subItem(ActiveColumn::PLAN_TOTAL).isEmpty();
        ref.planOrder = item.subItem(ActiveColumn::ORDER) + u'/' + item.subItem(ActiveColumn::POS);
        ref.basis = basis.value_or(0);
        refs.push_back(ref);
    }
    // Plans first, each position's in the order they were made; the rest from the last row.
    std::stable_sort(refs.begin(), refs.end(), [](const OwedRef& a, const OwedRef& b) {
        if (a.planned != b.planned)
            return a.planned;
        if (!a.planned)
            return false;
        return a.planOrder != b.planOrder ? a.planOrder < b.planOrder : a.basis < b.basis;
    });
    std::vector<QString> keys;
    for (const OwedRef& ref : refs)
        keys.push_back(ref.ref);
    return keys;
}

QString TFormMain::DispensingRef(const ListItem& item)
{
    return item.caption() + u'\x1f' + item.subItem(ActiveColumn::ORDER) + u'\x1f' +
           item.subItem(ActiveColumn::DATE_TIME) + u'\x1f' + item.subItem(ActiveColumn::END_IDENT);
}

int TFormMain::FindOwedRow(const QString& ref) const
{
    for (int row = ListViewActiveOrders.count() - 1; row >= 0; --row) {
        const ListItem& item = ListViewActiveOrders.item(row);
        if (ActiveRowStateOf(item.subItem(ActiveColumn::STATUS)) == ActiveRowState::ResultOwed &&
            DispensingRef(item) == ref)
            return row;
    }
    return -1;
}

// A delivery round: plan every owed row (one per position: the next builds on the IST the
// first one's send sets), queue the plans, and send once the writer has them on disk. One
// round at a time; a call during a round runs another after it.
void TFormMain::DeliverOwedResults(const QString& logPrefix)
{
    if (deliveryInFlight_) {
        deliveryAgain_ = true;
        return;
    }
    bool allDelivered = true;
    bool positionWaits = false;
    QStringList planned;
    QSet<QString> positions;
    for (const QString& ref : OwedRowsInSendOrder()) {
        const int row = FindOwedRow(ref);
        if (row < 0)
            continue;
        const ListItem& item = ListViewActiveOrders.item(row);
        const QString position = item.subItem(ActiveColumn::ORDER) + u'/' + item.subItem(ActiveColumn::POS);
        if (positions.contains(position)) {
            positionWaits = true;
            continue;
        }
        switch (PlanOwedRow(row, logPrefix)) {
        case OwedPlan::NotNow:
            allDelivered = false;
            break;
        case OwedPlan::Settled:
            break;
        case OwedPlan::Planned:
            planned << ref;
            positions.insert(position);
            break;
        }
    }
    const quint64 since = QueueOrderLists();
    if (!allDelivered)
        HoldOwedResults();
    if (planned.isEmpty())
        return;
    deliveryInFlight_ = true;
    deliveryAgain_ = deliveryAgain_ || positionWaits;
    AfterListFilesWritten(since, [this, planned, logPrefix](bool plansSaved) {
        SendPlannedRows(planned, plansSaved, logPrefix);
    });
}

void TFormMain::HoldOwedResults()
{
    BOOL_ORDER_MESSAGE = true;
    TimerRVLMelden.setEnabled(true);  // another pass in 60 s
}

TFormMain::OwedPlan TFormMain::PlanOwedRow(int row, const QString& logPrefix)
{
    const QString order = ListViewActiveOrders.item(row).subItem(ActiveColumn::ORDER);
    const int rvlRow = ResultNetworkRow(order, ListViewActiveOrders.item(row).subItem(ActiveColumn::POS));
    if (rvlRow < 0) {
        if (ListViewRVL.isEmpty()) {
            WriteLog(logPrefix + QStringLiteral(":noch keine Netzauftraege, Ergebnis bleibt:") + order);
            return OwedPlan::NotNow;
        }
        WriteLog(logPrefix + QStringLiteral(":Auftrag nicht im Netz, nicht gemeldet:") + order);
        ListViewActiveOrders.remove(row);
        return OwedPlan::Settled;
    }
    const ListItem& network = ListViewRVL.item(rvlRow);
    if (ListViewActiveOrders.item(row).subItem(ActiveColumn::POS).isEmpty())
        ListViewActiveOrders.setSubItem(row, ActiveColumn::POS, network.subItem(RvlColumn::POS));

    const double ist = ParseLocalFloat(network.subItem(RvlColumn::IST), Locale).value_or(0);
    const ListItem& item = ListViewActiveOrders.item(row);
    const double litres = ParseLocalFloat(item.subItem(ActiveColumn::ABG_MENGE), Locale).value_or(0);
    const auto plannedBasis = ParseLocalFloat(item.subItem(ActiveColumn::PLAN_IST), Locale);
    const auto plannedTotal = ParseLocalFloat(item.subItem(ActiveColumn::PLAN_TOTAL), Locale);
    double total = ist + litres;
    if (plannedBasis && plannedTotal) {
        if (ist >= *plannedTotal - SameLitres && std::abs(ist - *plannedBasis) >= SameLitres) {
            WriteLog(logPrefix + QStringLiteral(":schon gemeldet:Auftrag=") + order + QStringLiteral(" IST=") +
                     ShortestFloatText(ist, Locale));
            FinishDeliveredRow(row, false);
            return OwedPlan::Settled;
        }
        if (std::abs(ist - *plannedBasis) < SameLitres)
            total = *plannedTotal;
    }
    ListViewActiveOrders.setSubItem(row, ActiveColumn::PLAN_IST, ShortestFloatText(ist, Locale));
    ListViewActiveOrders.setSubItem(row, ActiveColumn::PLAN_TOTAL, ShortestFloatText(total, Locale));
    return OwedPlan::Planned;
}

void TFormMain::SendPlannedRows(const QStringList& planned, bool plansSaved, const QString& logPrefix)
{
    deliveryInFlight_ = false;
    bool allDelivered = true;
    for (const QString& ref : planned) {
        const int row = FindOwedRow(ref);
        if (row >= 0)
            allDelivered = SendPlannedRow(row, plansSaved, logPrefix) && allDelivered;
    }
    QueueOrderLists();
    if (!allDelivered)
        HoldOwedResults();
    // After a failure the held rows wait for the next pass, not for a round in a loop.
    if (deliveryAgain_) {
        deliveryAgain_ = false;
        if (allDelivered && NetworkReachable())
            DeliverOwedResults(logPrefix);
    }
}

bool TFormMain::SendPlannedRow(int row, bool plansSaved, const QString& logPrefix)
{
    ResultReport report = OwedRowReport(row);
    const auto total = ParseLocalFloat(ListViewActiveOrders.item(row).subItem(ActiveColumn::PLAN_TOTAL), Locale);
    if (!plansSaved || !total) {
        WriteLog(logPrefix + QStringLiteral(":Plan nicht gespeichert, nicht gesendet:") + report.order);
        return false;
    }
    // The network may have gone while the plan was written: the plan waits on disk.
    const int rvlRow = NetworkReachable() ? ResultNetworkRow(report.order, report.position) : -1;
    if (rvlRow < 0) {
        WriteLog(logPrefix + QStringLiteral(":nicht gesendet:") + report.order);
        return false;
    }
    if (report.quality.isEmpty())
        report.quality = ListViewRVL.item(rvlRow).subItem(RvlColumn::QOVTXOM).mid(7, 3);
    report.pointData = ListViewActiveOrders.item(row).subItem(ActiveColumn::KOMM) == u"UDP"
                           ? PointData{}
                           : AbgabestelleDaten(report.device.toInt(), report.point.toInt());
    if (report.pointData.qualityname.isEmpty())
        ProduktQualityBezeichnung(report.quality, report.pointData.qualityname, report.pointData.itemnumber);
    if (!ReportResult(rvlRow, report, *total)) {
        WriteLog(logPrefix + QStringLiteral(":nicht gesendet:") + report.order);
        return false;
    }
    WriteLog(logPrefix + QStringLiteral(":OrderServiceSendData:Qualityname=") + report.pointData.qualityname +
             QStringLiteral(" Item=") + report.pointData.itemnumber + QStringLiteral(" ActualAmount=") +
             ShortestFloatText(*total, Locale));
    FinishDeliveredRow(row, true);
    return true;
}

void TFormMain::FinishDeliveredRow(int row, bool sent)
{
    const ListItem& item = ListViewActiveOrders.item(row);
    if (sent) {
        QStringList texts = item.subItems().mid(0, ActiveColumn::SENT_AT);
        while (texts.size() < ActiveColumn::SENT_AT)
            texts << QString();
        ListViewSentResults.add(item.caption(), texts << LocalDateTimeText(Clock::now(), Locale));
    }
    const QString key = item.caption();
    const QString order = item.subItem(ActiveColumn::ORDER);
    const QString endIdent = item.subItem(ActiveColumn::END_IDENT);
    const QStringList note = {order, item.subItem(ActiveColumn::POS), item.subItem(ActiveColumn::ABG_MENGE), endIdent,
                              LocalDateTimeText(Clock::now(), Locale)};
    const int interrupted = FindReported(key, order, QString());
    if (endIdent.isEmpty()) {
        // What the network has of an interrupted dispensing: its end report brings the rest.
        if (interrupted >= 0)
            ListViewReportedResults.setSubItems(interrupted, note);
        else
            ListViewReportedResults.add(key, note);
    } else {
        if (interrupted >= 0)
            ListViewReportedResults.remove(interrupted);
        if (FindReported(key, order, endIdent) < 0)
            ListViewReportedResults.add(key, note);
    }
    // Saved by the caller in list order: the sent row and the note reach the disk before the
    // row's removal, so a kill in between finds the owed row's twin.
    ListViewActiveOrders.remove(row);
}

void TFormMain::ForgetOldReportedResults()
{
    const QDateTime now = Clock::now();
    const auto forget = [&](ListView& list, int column) {
        for (int row = list.count() - 1; row >= 0; --row) {
            const QDateTime noted = ParseLocalDateTime(list.item(row).subItem(column), Locale);
            if (noted.isValid() && noted.secsTo(now) > ReportedKeepSeconds)
                list.remove(row);
        }
    };
    forget(ListViewReportedResults, ReportedColumn::DATE_TIME);
    // A day in the library's hands of a running gateway: long written.
    forget(ListViewSentResults, ActiveColumn::SENT_AT);
}

void TFormMain::OrderRVLnetworkSenden()
{
    WriteLog(QStringLiteral("OrderRVLnetworkSenden..."));
    if (ports_.serialLink) {
        ports_.serialLink->SetTimerTIMEOUTEnabled(false);
        ports_.serialLink->SetTimerPollingEnabled(false);
    }
    if (DEBUG && ports_.statusOutput)
        ports_.statusOutput->STATUSAUSGABE(QString());
    PROG_START = false;
    ListViewActiveOrdersCleanUp();
    ForgetOldReportedResults();
    if (NetworkReachable()) {
        if (!ListViewActiveOrders.isEmpty())
            DeliverOwedResults(QStringLiteral("OrderRVLnetworkSenden"));
    } else {
        TimerRVLMelden.setEnabled(true);
    }
    QueueOrderLists();
    if (ports_.serialLink)
        ports_.serialLink->SetTimerPollingEnabled(true);
}

}  // namespace korvel
