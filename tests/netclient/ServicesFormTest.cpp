// The services form: starting both services, the wrappers, the forwarding of every event
// to WmQov, and the network time functions.
#include "LoopbackPeer.h"
#include "netclient/FrmVelmar.h"
#include "qovhooks.h"

#include <gtest/gtest.h>

#include <vector>

using namespace korvel;
using korvel::testing::LoopbackPeer;
using korvel::testing::pumpFor;
using korvel::testing::pumpUntil;

namespace {

// Both keys are 20 characters long, like the key in the component test.
const QString OrderKey = QStringLiteral("ORDERKEY0123456789AB");
const QString DataKey = QStringLiteral("DATAKEY0123456789ABC");

// Two positions under one order; the order query returns three records, two 'U' followed by one
// 'E'.
const char* const Book = R"(
[4711/1]
OrderDId = QOVTXOM013
NominalAmount = 5.5
[4711/2]
OrderDId = QOVTXOM017
NominalAmount = 2
)";

class ServicesForm : public ::testing::Test {
protected:
    TFormVelmar form;
    // The service index is 0 for the order service and 1 for the data service.
    std::vector<std::pair<int, int>> forwarded;  // event, service
    QStringList log;

    void SetUp() override
    {
        // Every event the form forwards to WmQov is recorded, so the tests count events per
        // service.
        form.SetWmQov([this](const TQovEventMessage& m) { forwarded.emplace_back(m.Event, m.Service); });
        form.SetLog([this](const QString& line) { log << line; });
    }
    void TearDown() override
    {
        form.FormDestroy();
        pumpUntil([] { return QovLiveEngineCount() == 0; });  // engines outlive their services until logout
    }
    int countOf(int event, int service) const
    {
        return static_cast<int>(std::count(forwarded.begin(), forwarded.end(), std::pair{event, service}));
    }
    void startOrderService(const QString& address)
    {
        form.QovSimpleService3Order->setAddress(address);
        // Start returns 1 on success; the log line checked by the tests joins the DId, DLoc and
        // Info arguments.
        EXPECT_EQ(form.OrderServiceStart(QStringLiteral("PLAX_00000"), QStringLiteral("BRAX-00002"), u'1', u'1', 9,
                                         OrderKey, QStringLiteral("Oelmanagement Deutsche Braxwell"), u'1', 0, true,
                                         false),
                  1);
    }
    void startDataService(const QString& address, const QString& did)
    {
        form.QovSimpleService3Data->setAddress(address);
        EXPECT_EQ(form.DataServiceStart(did, QStringLiteral("BRAX-00002"), u'1', u'1', 9, DataKey,
                                        QStringLiteral("Motoröl"), u'1', 0, true, false),
                  1);
    }
};

}  // namespace

TEST_F(ServicesForm, OrderServiceLogsInQueriesAndForwardsEachRecord)
{
    LoopbackPeer peer(Book);
    startOrderService(peer.address());
    EXPECT_TRUE(log.contains("FormVelmar.OrderService.Start:PLAX_00000 BRAX-00002 Oelmanagement Deutsche Braxwell"));
    ASSERT_TRUE(pumpUntil([&] { return countOf(QOV_CONNECT, 0) == 1; }));
    EXPECT_EQ(form.OrderServiceGetState(), LOGGED_IN);
    EXPECT_TRUE(peer.saw("info=\"Oelmanagement Deutsche Braxwell\""));

    // Example: ID '5', text "*", time -2 and position -5 are logged as "Auftrag=* Pos=-5 ID=5
    // Time=-2".
    EXPECT_EQ(form.OrderServiceDoSimpleQuery(u'5', QStringLiteral("*"), -2, -5), 0);
    EXPECT_TRUE(log.contains("FormVelmar.OrderService.SimpleQuery:Auftrag=* Pos=-5 ID=5 Time=-2"));
    std::vector<QChar> operations;
    ASSERT_TRUE(pumpUntil([&] {
        // One record per data-waiting event, read with READY as the main form does.
        while (operations.size() < static_cast<size_t>(countOf(QOV_DATA_WAITING, 0))) {
            IQovSend* record = form.OrderServiceReadData();
            if (!record)
                break;
            operations.push_back(QChar(record->GetOperation()));
            // Each record is deleted after its operation has been read.
            record->Delete();
        }
        return operations.size() == 3;
    }));
    EXPECT_EQ(operations, (std::vector<QChar>{u'U', u'U', u'E'}));
    // ForwardedEvent keeps the last forwarded event, here one from the order service.
    EXPECT_EQ(form.ForwardedEvent.Service, 0);
}

TEST_F(ServicesForm, DataServiceEventsReachWmQovAsServiceOneWithoutOrderService)
{
    LoopbackPeer peer;
    startDataService(peer.address(), QStringLiteral("QOVTXOM013"));
    EXPECT_TRUE(log.contains("FormVelmar.DataService.Start:QOVTXOM013 BRAX-00002 Motoröl"));
    ASSERT_TRUE(pumpUntil([&] { return countOf(QOV_CONNECT, 1) == 1; }));
    // The order service was never started, so no connect is forwarded for index 0.
    EXPECT_EQ(countOf(QOV_CONNECT, 0), 0);
    EXPECT_EQ(form.DataServiceAnnounce(), 0);
    EXPECT_TRUE(peer.saw("LINK QOVTXOM013/BRAX-00002"));
    EXPECT_TRUE(peer.saw("op=I"));

    // The peer drops the connection: a connection-lost event for service 1 follows, then a second
    // connect without any call from the test.
    peer.command("drop");
    ASSERT_TRUE(pumpUntil([&] { return countOf(QOV_CONNECTION_LOST, 1) == 1; }));
    EXPECT_EQ(form.ForwardedEvent.Service, 1);
    EXPECT_TRUE(pumpUntil([&] { return countOf(QOV_CONNECT, 1) == 2; })) << "the engine connects again by itself";
}

TEST_F(ServicesForm, DataWrappersRecreateADeactivatedDataService)
{
    LoopbackPeer peer;
    startDataService(peer.address(), QStringLiteral("QOVTXOM000"));
    ASSERT_NE(form.QovSimpleService3Data->Service(), nullptr);
    // Deactivating through the wrapper returns false and deletes the service.
    EXPECT_FALSE(form.DataServiceActive(false));
    EXPECT_EQ(form.QovSimpleService3Data->Service(), nullptr);

    // The state wrapper re-creates the service before asking, so any returned state is at least
    // NOT_CONNECTED.
    EXPECT_GE(form.DataServiceGetState(), NOT_CONNECTED);
    EXPECT_TRUE(form.QovSimpleService3Data->Active());
    EXPECT_NE(form.QovSimpleService3Data->Service(), nullptr) << "re-created before asking for the state";

    EXPECT_TRUE(form.DataServiceActive(false) == false);
    EXPECT_EQ(form.DataServiceReadData(), nullptr);
    EXPECT_NE(form.QovSimpleService3Data->Service(), nullptr) << "the read wrapper makes it active too";
    EXPECT_EQ(form.DataServiceDoSimpleQuery(u'5', QStringLiteral("4711"), -2, 3), 0);
    EXPECT_TRUE(log.contains("FormVelmar.DataService.SimpleQuery:ID=5 Str=4711 Time=-2 Pos=3"));
    form.DataServiceActive(false);
    // Three deletions: after the start, after the re-creation by GetState, and after the
    // re-creation by ReadData.
    EXPECT_TRUE(peer.saw("op=D", 3)) << "each deleted service logged out";
}

TEST_F(ServicesForm, WrappersOfDestroyedServicesAnswerWithoutService)
{
    form.OrderServiceDestroy();
    form.DataServiceDestroy();
    // After destroying, the component pointer is null and every wrapper below answers as without a
    // service.
    EXPECT_EQ(form.QovSimpleService3Order, nullptr);
    EXPECT_EQ(form.OrderServiceGetState(), NOT_CONNECTED);
    EXPECT_EQ(form.DataServiceGetState(), NOT_CONNECTED);
    EXPECT_EQ(form.OrderServiceReadData(), nullptr);
    EXPECT_EQ(form.OrderServiceSendData(nullptr, false), -1);
    EXPECT_EQ(form.OrderServiceDoSimpleQuery(u'5', QStringLiteral("*"), -2, -5), -1);
    EXPECT_EQ(form.DataServiceAnnounce(), -1);
    EXPECT_FALSE(form.OrderServiceActive(true));
    // Start still returns 1 after the component was destroyed.
    EXPECT_EQ(form.OrderServiceStart(QStringLiteral("PLAX_00000"), QStringLiteral("X"), u'1', u'1', 9, OrderKey,
                                     QStringLiteral("i"), u'1', 0, true, false),
              1);
    pumpFor(20);  // the components are freed from the loop
}

TEST_F(ServicesForm, NetworkTimeRoundTripsAndSpecialValuesAreNoDate)
{
    const QDateTime when(QDate(2026, 3, 14), QTime(9, 26, 53));
    // Network time is seconds since the epoch; the log line shows it as digits of the date and
    // time followed by the number.
    const qint64 t = form.EncodeQovTime(when);
    EXPECT_EQ(t, when.toSecsSinceEpoch());
    EXPECT_TRUE(log.contains(QStringLiteral("EncodeQovTime=20260314092653 ") + QString::number(t)));
    EXPECT_EQ(TFormVelmar::DecodeQovTime(t), when);
    EXPECT_FALSE(TFormVelmar::DecodeQovTimeS(t).isEmpty());

    // Zero and these negative values are not dates: they decode to an invalid time and an empty
    // string.
    for (const qint64 special : {0LL, -1LL, -2LL, -3LL, -39LL}) {
        SCOPED_TRACE(special);
        EXPECT_FALSE(TFormVelmar::DecodeQovTime(special).isValid());
        EXPECT_TRUE(TFormVelmar::DecodeQovTimeS(special).isEmpty());
    }
    const qint64 now = form.QovTimeNow();
    // QovTimeNow follows the system clock to within two seconds.
    EXPECT_LE(std::llabs(now - QDateTime::currentSecsSinceEpoch()), 2);
}
