#pragma once
// What the gateway tab's status page and the held-results view show, as plain figures: read
// from the main form, its ports and the local database, and kept here so they are tested
// without widgets. The page's widget only formats them.
//
// Refreshed by a one-second timer while a window shows it (start()); nothing here polls
// faster, and a refresh only reads: the lists in memory, one small query for the last
// dispensings, the line's counters.

#include "order/FrmMainPorts.h"
#include "platform/Timer.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <vector>

namespace korvel {

class TFormMain;

// Why a result the network is owed is still here.
enum class HeldReason {
    NoLan,              // the PC has no working LAN
    NotLoggedIn,        // the order service is not connected or not logged in
    WaitingForOrders,   // logged in, the network's order list has not come yet
    OrderNotInNetwork,  // the order is gone from the network: dropped at the next pass
    ReportStarted,      // its report was planned; the next pass settles it with the network
    WaitingForPass,     // the next send pass reports it
};

struct HeldResult {
    QString order;
    QString position;
    QString point;
    QString device;
    QString link;
    double litres = 0;
    QDateTime since;        // when the row entered the list
    qint64 ageSeconds = 0;  // -1 when its time cannot be read
    HeldReason reason = HeldReason::WaitingForPass;
};

// Every "R" row of the active orders, oldest first.
std::vector<HeldResult> HeldResultsOf(const TFormMain& form, const QDateTime& now);

struct LastDispensing {
    QString order;
    QString point;
    double litres = 0;
    QDateTime at;
};

struct StatusFigures {
    // Workshop network
    QString managerAddress;  // empty: found by broadcast
    bool lan = false;
    bool orderServiceLoggedIn = false;
    int dataServices = 0;  // qualities with a registered data service
    QDateTime lastUpdateEnd;
    // DVX line
    LineFigures line;
    // WLAN
    int wlanUnits = 0;
    QString lastWlanMessage;  // as the registry holds it, the latest of all units
    // Results owed
    int heldResults = 0;
    qint64 oldestHeldSeconds = -1;
    // Local database
    std::vector<LastDispensing> lastDispensings;  // newest first
    bool adminPasswordSet = false;
};

class GatewayStatus : public QObject {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 1000;
    static constexpr qint64 kHeldWarningSeconds = 3600;
    static constexpr int kLastDispensings = 3;

    // managerAddress: the fixed address of the settings, empty for discovery.
    GatewayStatus(TFormMain& form, QString managerAddress, QObject* parent = nullptr);

    // Starts the one-second refresh (a window shows the figures); refreshes at once.
    void start();
    void stop();
    bool running() const { return timer_.Enabled(); }

    // Reads everything anew and tells the views.
    void refresh();

    const StatusFigures& figures() const { return figures_; }
    const std::vector<HeldResult>& held() const { return held_; }
    // The order of a held result older than an hour (the oldest), empty for none.
    QString heldWarningOrder() const;

signals:
    void changed();

private:
    void readLastDispensings();

    TFormMain& form_;
    QString managerAddress_;
    QDateTime lastUpdateEnd_;
    Timer timer_;
    StatusFigures figures_;
    std::vector<HeldResult> held_;
};

}  // namespace korvel

namespace korvel {

// "45 s", "12 min", "3 h 05 min", "2 d 4 h"; "?" for an unknown age.
QString FormatAge(qint64 seconds);
// Text number of a reason in the language files.
int HeldReasonTextNumber(HeldReason reason);

}  // namespace korvel
