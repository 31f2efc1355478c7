/*
 * Gathers what the gateway's status page shows from the main form, its ports, the WLAN registry
 * list and the local database, and passes it on through `figures()` and `held()`. The timer calls
 * `refresh()` every `kRefreshMs` once `start()` has enabled it. `refresh()` builds a fresh
 * `StatusFigures`, rebuilds `held_` through `HeldResultsOf`, adds the last dispensings and then
 * emits `changed()`. A status-bar handler set up in the constructor records when an order update
 * ended, and each refresh copies that time into the figures.
 */
#include "app/GatewayStatus.h"

#include "order/FrmMain.h"
#include "order/LocalFormat.h"
#include "order/ResultCodes.h"
#include "platform/Clock.h"
#include "wlan/KordalRegistry.h"

#include <algorithm>

namespace korvel {

namespace {

// Compared exactly with status-bar panel 0; any other text leaves `lastUpdateEnd_` untouched.
const QString kUpdateEnd = QStringLiteral("UPDATE END");

// The registry's "dd.MM.yyyy hh:mm:ss" as "yyyyMMddhhmmss", which sorts by time; empty when
// the text has another shape. Cheaper than parsing a date for every unit every second.
QString sortableRegistryTime(const QString& text)
{
    // Checks the length of 19 and the separators at positions 2, 5, 10, 13 and 16, then reorders
    // year (6..9), month (3..4), day (0..1), hour, minute and second, so plain string comparison
    // follows time.
    if (text.size() != 19 || text[2] != u'.' || text[5] != u'.' || text[10] != u' ' || text[13] != u':' ||
        text[16] != u':')
        return {};
    return text.mid(6, 4) + text.mid(3, 2) + text.left(2) + text.mid(11, 2) + text.mid(14, 2) + text.mid(17, 2);
}

// The first failing check wins, so a missing LAN is reported even when the order is also gone from
// the network; a negative `ResultNetworkRow` means the order and position were not found there.
HeldReason reasonFor(const TFormMain& form, const ListItem& item)
{
    if (!form.NETWORKCONNECTION)
        return HeldReason::NoLan;
    if (!form.RVLNETWORKCONNECTION)
        return HeldReason::NotLoggedIn;
    if (form.ListViewRVL.isEmpty())
        return HeldReason::WaitingForOrders;
    if (form.ResultNetworkRow(item.subItem(ActiveColumn::ORDER), item.subItem(ActiveColumn::POS)) < 0)
        return HeldReason::OrderNotInNetwork;
    if (!item.subItem(ActiveColumn::PLAN_TOTAL).isEmpty())
        return HeldReason::ReportStarted;
    return HeldReason::WaitingForPass;
}

}  // namespace

// Keeps only rows whose status maps to `ResultOwed`. An unreadable quantity counts as 0 litres. A
// future timestamp is clamped to age 0, and an unreadable one gives -1. The descending stable sort
// puts the oldest first and the -1 rows last, and equal ages keep their list order.
std::vector<HeldResult> HeldResultsOf(const TFormMain& form, const QDateTime& now)
{
    std::vector<HeldResult> held;
    const ListView& rows = form.ListViewActiveOrders;
    for (int row = 0; row < rows.count(); ++row) {
        const ListItem& item = rows.item(row);
        if (ActiveRowStateOf(item.subItem(ActiveColumn::STATUS)) != ActiveRowState::ResultOwed)
            continue;
        HeldResult r;
        r.order = item.subItem(ActiveColumn::ORDER);
        r.position = item.subItem(ActiveColumn::POS);
        r.device = item.subItem(ActiveColumn::GERAET);
        r.point = PointOfActiveKey(item.caption(), r.device);
        r.link = item.subItem(ActiveColumn::KOMM);
        r.litres = ParseLocalFloat(item.subItem(ActiveColumn::ABG_MENGE), form.Locale).value_or(0);
        r.since = ParseLocalDateTime(item.subItem(ActiveColumn::DATE_TIME), form.Locale);
        r.ageSeconds = r.since.isValid() ? std::max<qint64>(0, r.since.secsTo(now)) : -1;
        r.reason = reasonFor(form, item);
        held.push_back(r);
    }
    std::stable_sort(held.begin(), held.end(),
                     [](const HeldResult& a, const HeldResult& b) { return a.ageSeconds > b.ageSeconds; });
    return held;
}

// The timer is created disabled here; nothing refreshes until `start()` is called.
GatewayStatus::GatewayStatus(TFormMain& form, QString managerAddress, QObject* parent)
    : QObject(parent)
    , form_(form)
    , managerAddress_(std::move(managerAddress))
    , timer_(kRefreshMs, this)
{
    connect(&timer_, &Timer::onTimer, this, &GatewayStatus::refresh);
    // The order intake shows the end of each order update in the status bar's first panel.
    connect(form_.StatusBar1, &TStatusBar::panelChanged, this, [this](int index) {
        if (index == 0 && form_.StatusBar1->panel(0) == kUpdateEnd)
            lastUpdateEnd_ = Clock::now();
    });
}

void GatewayStatus::start()
{
    timer_.setEnabled(true);
    // Refreshes at once so the figures do not wait a full interval after starting.
    refresh();
}

void GatewayStatus::stop()
{
    timer_.setEnabled(false);
}

void GatewayStatus::refresh()
{
    const QDateTime now = Clock::now();
    StatusFigures f;
    f.managerAddress = managerAddress_;
    f.lan = form_.NETWORKCONNECTION;
    const FrmMainPorts& ports = form_.Ports();
    // Without the port or with `OService` off, `orderServiceLoggedIn` stays false; only states 3
    // and 4 count as logged in.
    if (ports.orderService && form_.OService) {
        const int state = ports.orderService->OrderServiceGetState();
        f.orderServiceLoggedIn = state == 3 || state == 4;
    }
    // Counts qualities 1 to 99; index 0 of `RVLDIENST` is never counted.
    for (int quality = 1; quality < 100; ++quality)
        f.dataServices += form_.RVLDIENST[quality] ? 1 : 0;
    f.lastUpdateEnd = lastUpdateEnd_;
    if (ports.serialLink)
        f.line = ports.serialLink->LineStatus();

    const ListView& units = form_.ListViewKordal;
    f.wlanUnits = units.count();
    QString latest;  // "yyyyMMddhhmmss" of the latest message
    // `latest` holds the greatest sortable key seen, and `lastWlanMessage` holds its raw text.
    // Unparsable non-blank texts are shown only while no parsable row has been seen, so with none
    // parsable the last non-blank one remains.
    for (int row = 0; row < units.count(); ++row) {
        const QString text = units.item(row).subItem(KordalColumn::DATE_TIME);
        const QString key = sortableRegistryTime(text);
        if (!key.isEmpty() && key > latest) {
            latest = key;
            f.lastWlanMessage = text;
        } else if (latest.isEmpty() && !text.trimmed().isEmpty()) {
            f.lastWlanMessage = text;
        }
    }

    held_ = HeldResultsOf(form_, now);
    f.heldResults = int(held_.size());
    // The front is the oldest because of the sort; this is -1 when there are none or when the
    // front's time is unreadable.
    f.oldestHeldSeconds = held_.empty() ? -1 : held_.front().ageSeconds;
    // The password counts as set whenever the admin page hides its no-password label.
    f.adminPasswordSet = !form_.Admin->LabelNoPassword->Visible();
    figures_ = std::move(f);
    // Runs after `figures_` is assigned because it writes into `figures_.lastDispensings`; called
    // before the move, its rows would be overwritten.
    readLastDispensings();
    emit changed();
}

QString GatewayStatus::heldWarningOrder() const
{
    // Only the front needs checking since it is the oldest; the age must exceed
    // `kHeldWarningSeconds` strictly.
    if (!held_.empty() && held_.front().ageSeconds > kHeldWarningSeconds)
        return held_.front().order;
    return {};
}

void GatewayStatus::readLastDispensings()
{
    // Cleared first so that a closed database or a failed prepare leaves an empty list rather than
    // the previous rows.
    figures_.lastDispensings.clear();
    if (!form_.Database.isOpen())
        return;
    // Newest ID first, at most `kLastDispensings` rows; the `DVX` column is selected but not read.
    SqliteStatement s = form_.Database.grid().prepare(
        QStringLiteral("SELECT Ordernumber, POINT, DVX, Volume, DispensingDate, DispensingTime FROM T_DISPENSING_DATA "
                       "ORDER BY ID DESC LIMIT %1")
            .arg(kLastDispensings));
    if (!s.isValid())
        return;
    while (s.step() == SqliteStatement::Step::Row) {
        LastDispensing d;
        d.order = s.text(0);
        d.point = s.text(1);
        d.litres = s.real(3);
        // A date or time text not matching the SQL formats yields an invalid `QDateTime`.
        d.at = QDateTime(QDate::fromString(s.text(4), QString::fromLatin1(kSqlDateFormat)),
                         QTime::fromString(s.text(5), QString::fromLatin1(kSqlTimeFormat)));
        figures_.lastDispensings.push_back(d);
    }
}

}  // namespace korvel

namespace korvel {

// For example, 3900 s gives 65 min, which is 1 h, so the result is "1 h 05 min". 93600 s gives
// 1560 min, which is 26 h, so the result is "1 d 2 h".
QString FormatAge(qint64 seconds)
{
    if (seconds < 0)
        return QStringLiteral("?");
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QStringLiteral("%1 h %2 min").arg(hours).arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1 d %2 h").arg(hours / 24).arg(hours % 24);
}

// `WaitingForPass` leaves the switch and takes the number after it.
int HeldReasonTextNumber(HeldReason reason)
{
    switch (reason) {
    case HeldReason::NoLan:
        return 3780;
    case HeldReason::NotLoggedIn:
        return 3790;
    case HeldReason::WaitingForOrders:
        return 3800;
    case HeldReason::OrderNotInNetwork:
        return 3810;
    case HeldReason::ReportStarted:
        return 3820;
    case HeldReason::WaitingForPass:
        break;
    }
    return 3830;
}

}  // namespace korvel
