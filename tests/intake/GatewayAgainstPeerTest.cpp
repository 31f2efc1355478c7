// The main form with the real services form and protocol library against netman-peer on
// loopback (fixed address: no discovery leaves the machine).
// The peer's header first: it has a member named like Qt's emit macro.
#include "LoopbackPeer.h"
#include "KeyFingerprint.h"

#include "IntakeFixture.h"
#include "app/ServicesFormPort.h"

using namespace intaketest;
using korvel::testing::LoopbackPeer;
namespace Rvl = korvel::RvlColumn;

namespace {

// The peer's order book, with one section per order and position. 4711/2 is finished, starting and
// ending now, and 4712/1 carries a result code.
const char* const Book = R"(
[4711/1]
OrderDId = QOVTXOM013
NominalAmount = 5.5
[4711/2]
OrderDId = QOVTXOM017
OrderState = F
OrderRealStart = now
OrderRealEnd = now
NominalAmount = 2
[4712/1]
OrderDId = QOVTXOM013
NominalAmount = 40
ResultCode = 1
)";

// Fixture that puts a loopback peer holding the book together with the services form and a real
// port aimed at the peer's address.
class GatewayAgainstPeer : public FormTest {
protected:
    LoopbackPeer peer{Book};
    korvel::TFormVelmar velmar;
    korvel::NetworkConfig config;
    std::unique_ptr<korvel::ServicesFormPort> port;
    FakeQualities qualities;

    // The port is built after config.address is set. The callbacks route service events to the
    // main form and log lines to the fixture's log.
    GatewayAgainstPeer()
    {
        config.address = peer.address();
        port = std::make_unique<korvel::ServicesFormPort>(velmar, config);
        velmar.SetWmQov([this](const korvel::TQovEventMessage& m) { form.WmQov(m.Event, m.Service); });
        velmar.SetLog([this](const QString& line) { log.WriteLog(line); });
        qualities.qualities = {QStringLiteral("013"), QStringLiteral("017")};
        form.SetPorts({port.get(), &serial, &wlan, &log, &status, &settings, &qualities});
        form.CheckBoxOnlyQOVTXOM->setChecked(true);
        // Real time here: the network stamps its own times.
        korvel::Clock::setNowFunction({});
    }
    ~GatewayAgainstPeer() override
    {
        // Rows are cleared and the event callback is dropped before the services form is
        // destroyed. The loop then runs 200 ms so that pending events are handled.
        form.ListViewRVL.clear();
        velmar.SetWmQov({});
        velmar.FormDestroy();
        korvel::testing::pumpFor(200);
    }
    void start()
    {
        // Logs the order service in; OService must be set afterwards.
        form.OrderServiceAnmelden();
        ASSERT_TRUE(form.OService);
    }
    bool rows(int count)
    {
        // Waits up to 5 s for exactly count rows.
        return pumpUntil([&] { return form.ListViewRVL.count() == count; }, 5000);
    }
    int indexOf(const std::string& text) const
    {
        // Takes a copy of the peer's log through a const_cast, since this method is const. It
        // returns the index of the first line containing text, or -1.
        const auto lines = const_cast<LoopbackPeer&>(peer).peer().log();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }
};

}  // namespace

TEST_F(GatewayAgainstPeer, LogsInRegistersDataServicesAndShowsAllOrders)
{
    start();
    ASSERT_TRUE(peer.saw("LINK PLAX_00000/BRAX-00002"));
    // Exactly one connect, identified by the fingerprint of the order-service key.
    EXPECT_EQ(peer.countOf(std::string("op=C prio=9 doq=1 diq=1 ") +
                           korvel::testing::keyFingerprint("KORVEL-ORDER-SERVICE") +
                           " resend=1 "
                           "info=\"Oelmanagement Deutsche Braxwell\""),
              1u);
    // On failure the status bar's first panel shows how far the intake got.
    ASSERT_TRUE(rows(3)) << form.StatusBar1->panel(0).toStdString();
    EXPECT_TRUE(peer.saw("(update end)"));
    ASSERT_TRUE(pumpUntil([&] { return form.StatusBar1->panel(0) == "UPDATE END"; }));

    // Data services: the base one first, then the qualities and their category, each announced.
    int last = -1;
    // Each announcement must come after the previous one, which fixes the order; last starts at -1
    // so any index passes for the first.
    for (const char* did : {"QOVTXOM000", "QOVTXOM010", "QOVTXOM013", "QOVTXOM017"}) {
        SCOPED_TRACE(did);
        const int announced = indexOf(std::string("LINK ") + did + "/BRAX-00002 t=");
        ASSERT_GE(announced, 0);
        EXPECT_GT(announced, last);
        last = announced;
        EXPECT_TRUE(peer.saw(std::string("LINK ") + did + "/BRAX-00002"));
    }
    // Four announcements in all, and every one carries the data-services key fingerprint.
    EXPECT_EQ(peer.countOf("op=I"), 4u);
    EXPECT_EQ(
        peer.countOf(std::string("op=I prio=9 doq=1 diq=1 ") + korvel::testing::keyFingerprint("KORVEL-DATA-SERVICES")),
        4u);
    EXPECT_EQ(peer.countOf("LINK QOVTXOM010"), peer.countOf("LINK QOVTXOM013"));

    // One row per position, with the code tables' texts; one READY per record read.
    const korvel::ListItem& first = form.ListViewRVL.item(0);
    EXPECT_EQ(first.caption(), "4711");
    // Row of 4711/1: the amount 5.5 is shown as 5,500, and nothing dispensed as 0,000.
    EXPECT_EQ(first.subItems(), QStringList({"1", "QOVTXOM013", "", "N", "5,500", "0,000"}));
    EXPECT_EQ(form.ListViewRVL.item(1).subItem(Rvl::STATUS), "F");
    EXPECT_EQ(form.ListViewRVL.item(2).subItem(Rvl::RESULT), "OK");
    EXPECT_TRUE(peer.saw("<- READY", 4));
    EXPECT_TRUE(form.NetworkAnimated);
    EXPECT_TRUE(pumpUntil([&] { return form.ListViewUser.count() == 3; })) << "the display copy follows";
}

TEST_F(GatewayAgainstPeer, ReconnectQueriesAgainWithoutRegisteringAgain)
{
    start();
    ASSERT_TRUE(rows(3));
    ASSERT_TRUE(peer.saw("LINK QOVTXOM017"));
    korvel::testing::pumpFor(100);
    // The counts are taken before the drop, so a new query can be told apart from the old ones and
    // no new announcement may appear.
    const size_t announcements = peer.countOf("op=I");
    const size_t queries = peer.countOf("query ref=5 key=\"**********\"");
    // The peer drops the connection. The form must log the loss and query again within 8 s.
    peer.command("drop");
    ASSERT_TRUE(pumpUntil([&] { return log.contains("WmQov:RVL-CONNECTION LOST"); }));
    ASSERT_TRUE(pumpUntil([&] { return peer.countOf("query ref=5 key=\"**********\"") > queries; }, 8000));
    EXPECT_TRUE(form.RVLNETWORKCONNECTION);
    korvel::testing::pumpFor(200);
    // The count is unchanged: the reconnect queried without announcing the data services again.
    EXPECT_EQ(peer.countOf("op=I"), announcements);
    EXPECT_TRUE(rows(3));
}

TEST_F(GatewayAgainstPeer, AnsweredPositionReplacesItsRowAndReleasesTheOldObject)
{
    start();
    ASSERT_TRUE(rows(3));
    ASSERT_TRUE(pumpUntil([&] { return form.StatusBar1->panel(0) == "UPDATE END"; }));
    // The peer sends 4711/1 again. The form replaces its row, logs one delete of the old data
    // object and keeps three rows.
    peer.command("order 4711/1");
    ASSERT_TRUE(pumpUntil([&] { return log.lines.filter("AddList-Item-Data-delete:").size() == 1; }));
    EXPECT_EQ(form.ListViewRVL.count(), 3);
}

TEST_F(GatewayAgainstPeer, ReleaseRequestSetsTheNetworkOrderActiveWithLocationAndOperator)
{
    start();
    ASSERT_TRUE(rows(3));
    ASSERT_TRUE(pumpUntil([&] { return form.StatusBar1->panel(0) == "UPDATE END"; }));
    // A release request for the padded order 4711. The form queries the network by the unpadded
    // key, sets position 1 active and answers the serial side with decision 1.
    form.AUFTRAGSABFRAGE(QStringLiteral("00000004711"), 2.5, QStringLiteral("3"), QStringLiteral("2"),
                         QStringLiteral("013"), QStringLiteral("Meier"), QStringLiteral("0001"), QStringLiteral("485"),
                         {});
    ASSERT_TRUE(peer.saw("query ref=5 key=\"4711\" pos=1"));
    ASSERT_TRUE(peer.saw("order 4711/1 updated, state A"));
    ASSERT_EQ(serial.releases.size(), 1u);
    EXPECT_EQ(serial.releases[0].decision, "1");
    EXPECT_EQ(form.ListViewActiveOrders.count(), 1);

    // What the network now holds: active at our location for the operator.
    form.ButtonAktualisierenClick();
    ASSERT_TRUE(pumpUntil([&] { return form.ListViewRVL.item(0).subItem(Rvl::STATUS) == "A"; }));
    // The data object is released with Delete at the end of the test.
    IQovData* data = form.RvlRowSend(0)->CreateData();
    auto* order = static_cast<IQovOrder*>(data);
    QOVCHAR location[11] = {};
    QOVCHAR worker[31] = {};
    order->GetOrderRealDLoc(location);
    order->GetOrderRealWorker(worker);
    EXPECT_EQ(Text(location), "BRAX-00002");
    EXPECT_EQ(Text(worker), "Meier");
    data->Delete();
}
