// The status figures and the held results from a scripted run: a release, the network gone
// at the end report, the held result ageing into a warning, and its delivery.

#include "OrderFixture.h"

#include "app/GatewayStatus.h"
#include "wlan/KordalRegistry.h"

using namespace korvel;
using namespace ordertest;

namespace {

// Data services that accept the results document.
class DeliveringServices : public FakeOrderService {
public:
    // Starting the data service succeeds and sending returns 0, which lets SendPass deliver a held
    // result in the first test.
    bool DataServiceStart(const ServiceLogin&) override { return true; }
    int DataServiceSendData(IQovSend*, bool) override { return 0; }
};

class StatusFigures_ : public FormTest {
protected:
    // Members are built before this body runs, so the pointers handed to SetPorts are valid. These
    // services take the place of the fixture's plain order service for the form.
    StatusFigures_() { form.SetPorts({&services, &serial, &wlan, &log, &status, &settings}); }
    DeliveringServices services;
    GatewayStatus gateway{form, QStringLiteral("127.0.0.1")};

    // Reports the end of dispensing 4.0 litres on device 3, point 2, for the given order. The held
    // result takes its device, point and litres from these arguments.
    void endReport(const QString& order = QStringLiteral("4711"))
    {
        TOrderClass record;
        record.KOMM = QStringLiteral("485");
        form.RVL_ORDER_MESSAGE(QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("3"), 4.0, order,
                               QStringLiteral("7"), QStringLiteral("121226"), QStringLiteral("1000"), record, {});
    }
};

TEST_F(StatusFigures_, HeldResultFromReleaseToDelivery)
{
    // SOLL 10 leaves room for the 1 litre requested, so the check releases the order.
    AddPosition(At(QStringLiteral("4711"), 1, QStringLiteral("QOVTXOM010")).Soll(10));
    form.NETWORKCONNECTION = form.RVLNETWORKCONNECTION = true;
    AddRequest(QStringLiteral("4711"), QStringLiteral("1,000"), QStringLiteral("3"), QStringLiteral("2"),
               QStringLiteral("010"));
    form.AuftragsfreigabePruefen();
    ASSERT_EQ(serial.releases.at(0).decision, QStringLiteral("1"));
    gateway.refresh();
    EXPECT_TRUE(gateway.held().empty());  // released, not yet finished

    form.RVLNETWORKCONNECTION = false;  // the manager is gone when the dispensing ends
    // A result reported while the manager link is down is held, with reason NotLoggedIn and age 0,
    // and raises no warning yet.
    endReport();
    gateway.refresh();
    ASSERT_EQ(gateway.held().size(), 1u);
    const HeldResult& held = gateway.held()[0];
    EXPECT_EQ(held.order, QStringLiteral("4711"));
    EXPECT_EQ(held.position, QStringLiteral("1"));
    EXPECT_EQ(held.device, QStringLiteral("3"));
    EXPECT_EQ(held.point, QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(held.litres, 4.0);
    EXPECT_EQ(held.ageSeconds, 0);
    EXPECT_EQ(held.reason, HeldReason::NotLoggedIn);
    EXPECT_TRUE(gateway.heldWarningOrder().isEmpty());

    // 3601 seconds later the oldest held result is old enough for a warning that names its order.
    // With the LAN also down, the reason becomes NoLan.
    now = now.addSecs(3601);
    form.NETWORKCONNECTION = false;
    gateway.refresh();
    EXPECT_EQ(gateway.held()[0].reason, HeldReason::NoLan);
    EXPECT_EQ(gateway.figures().heldResults, 1);
    EXPECT_EQ(gateway.figures().oldestHeldSeconds, 3601);
    EXPECT_EQ(gateway.heldWarningOrder(), QStringLiteral("4711"));

    // With both connections back the result waits for the send pass. Once it is delivered the list
    // is empty and the oldest age falls back to -1, which FormatAge shows as "?".
    form.NETWORKCONNECTION = form.RVLNETWORKCONNECTION = true;
    gateway.refresh();
    EXPECT_EQ(gateway.held()[0].reason, HeldReason::WaitingForPass);
    SendPass();  // the send pass delivers it
    gateway.refresh();
    EXPECT_TRUE(gateway.held().empty());
    EXPECT_TRUE(gateway.heldWarningOrder().isEmpty());
    EXPECT_EQ(gateway.figures().oldestHeldSeconds, -1);
}

// Why a row is held, for the states the send pass knows.
TEST_F(StatusFigures_, WhyHeld)
{
    // Adds an active row in state R. An empty plan total leaves both it and the column before it
    // empty; otherwise that column is "0".
    const auto owedRow = [this](const QString& order, const QString& planTotal) {
        form.ListViewActiveOrders.add(QStringLiteral("25"),
                                      {order, korvel::LocalDateTimeText(now, form.Locale), "2", "010", "1", "Meier",
                                       "R", "5", "3", "485", planTotal.isEmpty() ? QString() : "0", planTotal, "1",
                                       "121226 1000"});
    };
    form.NETWORKCONNECTION = form.RVLNETWORKCONNECTION = true;
    owedRow(QStringLiteral("4711"), {});
    gateway.refresh();
    EXPECT_EQ(gateway.held().at(0).reason, HeldReason::WaitingForOrders);  // no network list yet

    AddPosition(At(QStringLiteral("4711")));
    owedRow(QStringLiteral("9999"), {});
    owedRow(QStringLiteral("4711"), QStringLiteral("2"));
    gateway.refresh();
    // Held results follow the row order: 4711 without a plan total waits for the pass, 9999 is not
    // in the network list, and 4711 with plan total "2" has its report started.
    ASSERT_EQ(gateway.held().size(), 3u);
    EXPECT_EQ(gateway.held()[0].reason, HeldReason::WaitingForPass);
    EXPECT_EQ(gateway.held()[1].reason, HeldReason::OrderNotInNetwork);
    EXPECT_EQ(gateway.held()[2].reason, HeldReason::ReportStarted);
}

TEST_F(StatusFigures_, LinksAndServices)
{
    // The figures read their inputs straight from the fakes and the form. Service state 3 counts
    // as logged in, two set data-service flags give a count of 2, and a status panel text of
    // "UPDATE END" sets the last update end to now.
    services.state = 3;
    form.OService = true;
    form.RVLDIENST[10] = form.RVLDIENST[20] = true;
    serial.line = {QStringLiteral("/dev/ttyUSB0"), true, 2, 1, 180, now};
    form.ListViewKordal.add(QStringLiteral("1"), {"A", "1", "013", "1.0", "127.0.0.1", "-60", "12.12.2026 09:58:00"});
    form.ListViewKordal.add(QStringLiteral("2"), {"B", "2", "013", "1.0", "127.0.0.2", "-60", "12.12.2026 09:59:30"});
    // The last WLAN message is the newest time among the units, 09:59:30, not the time of the unit
    // added last.
    form.ListViewKordal.add(QStringLiteral("3"), {"C", "3", "013", "1.0", "127.0.0.3", "-60", "11.12.2026 17:00:00"});
    form.StatusBar1->setPanel(0, QStringLiteral("UPDATE END"));
    // A hidden no-password label counts as a set admin password.
    form.Admin->LabelNoPassword->setVisible(false);

    gateway.refresh();
    const StatusFigures& f = gateway.figures();
    EXPECT_EQ(f.managerAddress, QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(f.orderServiceLoggedIn);
    EXPECT_EQ(f.dataServices, 2);
    EXPECT_EQ(f.lastUpdateEnd, now);
    EXPECT_EQ(f.line.port, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(f.line.online, 2);
    EXPECT_EQ(f.line.lost, 1);
    EXPECT_EQ(f.line.lastCycleMs, 180);
    EXPECT_EQ(f.wlanUnits, 3);
    EXPECT_EQ(f.lastWlanMessage, QStringLiteral("12.12.2026 09:59:30"));
    EXPECT_TRUE(f.adminPasswordSet);
    EXPECT_TRUE(f.lastDispensings.empty());  // no database here

    services.state = 1;  // connection lost
    gateway.refresh();
    EXPECT_FALSE(gateway.figures().orderServiceLoggedIn);
}

// The page refreshes once a second and only while a window shows it.
TEST_F(StatusFigures_, RefreshesOnceASecondWhileStarted)
{
    int changes = 0;
    // start emits changed once right away, before any timer tick. The interval is checked as a
    // constant rather than by waiting for ticks.
    QObject::connect(&gateway, &GatewayStatus::changed, [&changes] { ++changes; });
    EXPECT_FALSE(gateway.running());
    gateway.start();
    EXPECT_TRUE(gateway.running());
    EXPECT_EQ(changes, 1);
    gateway.stop();
    EXPECT_FALSE(gateway.running());
    EXPECT_EQ(GatewayStatus::kRefreshMs, 1000);
}

TEST(FormatAgeTest, Units)
{
    // Below a minute the age shows as seconds, below an hour as whole minutes rounded down (3599
    // gives 59 min), and below a day as hours with two-digit minutes. Beyond that it shows days
    // and hours, so 93600 s is 1 d 2 h, and -1 shows "?".
    const std::vector<std::pair<qint64, QString>> cases = {{-1, "?"},
                                                           {0, "0 s"},
                                                           {59, "59 s"},
                                                           {60, "1 min"},
                                                           {3599, "59 min"},
                                                           {3660, "1 h 01 min"},
                                                           {86400 + 7200, "1 d 2 h"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(FormatAge(seconds), text) << seconds;
}

}  // namespace
