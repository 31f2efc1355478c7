// The end report and the send pass with the network and the storage faked.
#include "ResultsFixture.h"

#include "platform/SqliteDatabase.h"

#include <QDir>

using namespace resultstest;
namespace Active = korvel::ActiveColumn;

TEST_F(ResultsTest, EndReportSendsDocumentOrderUpdateAndClearsAfterStoring)
{
    AddPosition(At("4711", 1).Soll(5).Ist(2).State(u'A'));
    Released("1", "5", "4711", "1", "D", "3");
    EXPECT_EQ(End("5", "1", 3.0, "4711"), "0001");

    ASSERT_EQ(services.dataSends.size(), 2u);
    EXPECT_EQ(services.dataSends[0].did, "QOVTXOM013");
    EXPECT_TRUE(services.dataSends[0].result.startsWith("RESULT FOR VEHICLE"))
        << services.dataSends[0].result.toStdString();
    EXPECT_EQ(services.dataSends[0].operation, QChar(u'I'));
    EXPECT_EQ(services.dataSends[0].refId, QChar(u'3'));
    EXPECT_EQ(services.dataSends[1].result, "RESULT FOR ORDER 4711");
    EXPECT_EQ(services.dataSends[1].refId, QChar(u'5'));
    EXPECT_EQ(services.dataSends[1].pos, 1);
    EXPECT_TRUE(services.dataSends[0].document.contains(">5<")) << services.dataSends[0].document.toStdString();
    ASSERT_EQ(services.updates.size(), 1u);
    const OrderUpdate& u = services.updates[0];
    EXPECT_EQ(u.state, QChar(u'F'));
    EXPECT_DOUBLE_EQ(u.actual, 5.0);
    EXPECT_EQ(u.resultCode, QChar(u'1'));
    EXPECT_EQ(u.result, "OK");
    EXPECT_EQ(u.worker, "Meier");
    EXPECT_EQ(u.did, "QOVTXOM013");
    EXPECT_TRUE(form.ListViewActiveOrders.isEmpty());
    EXPECT_EQ(form.ListViewRVL.item(0).subItem(korvel::RvlColumn::IST), "5,000");
    // No database here: the spool holds the record, then the device may be cleared.
    EXPECT_TRUE(Cleared(1));
    EXPECT_TRUE(QFile::exists(dir.filePath("DispensingSpool.dat")));
}

TEST_F(ResultsTest, OrderStateAndCodeOfTheUpdate)
{
    struct Case {
        double soll, ist, litres;
        const char* status;
        char state;
        double total;
        char code;
    };
    const Case cases[] = {{5, 2, 3, "3", 'F', 5, '1'},
                          {5, 2, 2.9, "3", 'I', 4.9, '1'},
                          {0, 2, 3, "3", 'I', 5, '1'},
                          {5, 0, 0.4, "3", 'I', 0.4, '2'},
                          {5, 0, 9, "4", 'F', 9, '3'}};
    int order = 100;
    for (const Case& c : cases) {
        const QString number = QString::number(++order);
        AddPosition(At(number, 1).Soll(c.soll).Ist(c.ist).State(u'A'));
        Released("1", "5", number, "1", "D");
        End("5", "1", c.litres, number, c.status);
        ASSERT_FALSE(services.updates.empty());
        const OrderUpdate& u = services.updates.back();
        EXPECT_EQ(u.order, number);
        EXPECT_EQ(u.state, QChar(c.state)) << number.toStdString();
        EXPECT_NEAR(u.actual, c.total, 1e-9) << number.toStdString();
        EXPECT_EQ(u.resultCode, QChar(c.code)) << number.toStdString();
    }
}

TEST_F(ResultsTest, NetworkAwayHoldsTheResultAndTheSendPassReportsItOnce)
{
    AddPosition(At("4711", 1).Soll(5).Ist(1));
    Released("1", "5", "4711", "1", "D");
    form.RVLNETWORKCONNECTION = false;
    End("5", "1", 2.0, "4711", "4");
    EXPECT_TRUE(services.updates.empty());
    EXPECT_EQ(ActiveRows("R"), 1);
    EXPECT_TRUE(form.BOOL_ORDER_MESSAGE);
    EXPECT_TRUE(Cleared(1));

    // Saved: a restart finds the owed result.
    korvel::TFormMain restarted;
    restarted.DirUserData = form.DirUserData;
    restarted.Locale = form.Locale;
    restarted.LoadOrderLists();
    ASSERT_EQ(restarted.ListViewActiveOrders.count(), 1);
    EXPECT_EQ(restarted.ListViewActiveOrders.item(0).subItem(Active::STATUS), "R");

    SendPass();  // still away: nothing, timer for the next try
    EXPECT_TRUE(services.updates.empty());
    EXPECT_TRUE(form.TimerRVLMelden.Enabled());

    form.RVLNETWORKCONNECTION = true;
    SendPass();
    SendPass();
    ASSERT_EQ(services.updates.size(), 1u);
    EXPECT_DOUBLE_EQ(services.updates[0].actual, 3.0);
    EXPECT_EQ(services.updates[0].resultCode, QChar(u'3'));  // the end status is kept while held
    EXPECT_EQ(ActiveRows("R"), 0);
    EXPECT_TRUE(serial.polling);
}

TEST_F(ResultsTest, ANewReleaseAtTheSamePointKeepsAnOwedResult)
{
    AddPosition(At("4711", 1).Soll(5));
    AddPosition(At("4712", 1).Soll(5));
    Released("1", "5", "4711", "1", "D");
    form.RVLNETWORKCONNECTION = false;
    End("5", "1", 2.0, "4711");
    form.ListViewActiveOrdersReplace("15", korvel::TOrderClass{});
    Released("1", "5", "4712", "1");
    EXPECT_EQ(ActiveRows("R"), 1);
    EXPECT_EQ(ActiveRows("A"), 1);

    // The new dispensing's end finds the released row, not the owed one.
    form.DVX_ORDER_ACTIV("4712", 5);
    End("5", "1", 1.0, "4712", "3", "1005");
    EXPECT_EQ(ActiveRows("R"), 2);
    form.RVLNETWORKCONNECTION = true;
    SendPass();
    ASSERT_EQ(services.updates.size(), 2u);
    EXPECT_DOUBLE_EQ(services.actualOf("4711", 1, 0), 2.0);
    EXPECT_DOUBLE_EQ(services.actualOf("4712", 1, 0), 1.0);
}

TEST_F(ResultsTest, TwoHeldResultsOfOnePositionAddUp)
{
    AddPosition(At("4711", 1).Soll(10).Ist(1));
    Released("1", "5", "4711", "1", "D");
    Released("2", "5", "4711", "1", "D");
    form.RVLNETWORKCONNECTION = false;
    End("5", "1", 2.0, "4711");
    End("5", "2", 3.0, "4711");
    form.RVLNETWORKCONNECTION = true;
    SendPass();
    ASSERT_EQ(services.updates.size(), 2u);
    EXPECT_DOUBLE_EQ(services.actualOf("4711", 1, 1), 6.0);
}

// The process dies after the order update went out and before the lists were saved: the
// saved plan and the network's IST decide after the restart.
TEST_F(ResultsTest, AfterAKillBetweenSendAndSaveTheNetworksIstDecides)
{
    for (const bool arrived : {true, false}) {
        SCOPED_TRACE(arrived ? "update arrived" : "update lost");
        services.updates.clear();
        form.ListViewRVL.clear();
        form.ListViewActiveOrders.clear();
        AddPosition(At("4711", 1).Soll(10).Ist(1));
        Released("1", "5", "4711", "1", "D");
        form.RVLNETWORKCONNECTION = false;
        End("5", "1", 2.0, "4711", "3", arrived ? "1000" : "1001");
        form.RVLNETWORKCONNECTION = true;
        QByteArray atKill;
        services.onOrderUpdate = [&] {
            QFile saved(form.OrderListPath());
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
            atKill = saved.readAll();
        };
        SendPass();
        ASSERT_EQ(services.updates.size(), 1u);
        ASSERT_TRUE(atKill.contains("\"R\""));

        // Restart with the file as it was at the kill; the network says what it has.
        form.WaitForListFiles();
        QFile file(form.OrderListPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(atKill);
        file.close();
        FakeResultServices network;
        korvel::TFormMain restarted;
        restarted.DirUserData = form.DirUserData;
        restarted.Locale = form.Locale;
        restarted.SetPorts({&network, &serial, &wlan, &log, &status, &settings, &qualities});
        restarted.RVLNETWORKCONNECTION = restarted.NETWORKCONNECTION = true;
        restarted.LoadOrderLists();
        IQovSend* send = MakeOrderSend(At("4711", 1).Soll(10).Ist(arrived ? 3 : 1));
        IQovOrder* order = OrderOf(send);
        restarted.RvlRowFill(-1, send, order);
        order->Delete();
        restarted.OrderRVLnetworkSenden();
        ASSERT_TRUE(pumpUntil([&] { return !restarted.DeliveryInFlight(); }, 10000));
        if (arrived) {
            EXPECT_TRUE(network.updates.empty());
        } else {
            ASSERT_EQ(network.updates.size(), 1u);
            EXPECT_DOUBLE_EQ(network.updates[0].actual, 3.0);
        }
        EXPECT_TRUE(restarted.ListViewActiveOrders.isEmpty());
    }
}

TEST_F(ResultsTest, AFailedOrderSendKeepsTheResultOwed)
{
    AddPosition(At("4711", 1).Soll(10).Ist(1));
    Released("1", "5", "4711", "1", "D");
    services.orderSendFails = true;
    End("5", "1", 2.0, "4711");
    EXPECT_EQ(ActiveRows("R"), 1);
    EXPECT_TRUE(form.TimerRVLMelden.Enabled());
    services.orderSendFails = false;
    SendPass();
    ASSERT_EQ(services.updates.size(), 1u);
    EXPECT_DOUBLE_EQ(services.updates[0].actual, 3.0);
}

TEST_F(ResultsTest, ALostControllersAmountReachesTheNetworkOnceInTotal)
{
    AddPosition(At("4711", 1).Soll(10).Ist(0));
    Released("1", "5", "4711", "1", "D", "1,5");
    form.DVX_LOST_INTERRUPT_ORDER(5);
    // Saved at once: the owed result survives a kill.
    QFile saved(form.OrderListPath());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("\"R\""));
    SendPass();
    ASSERT_EQ(services.updates.size(), 1u);
    EXPECT_DOUBLE_EQ(services.updates[0].actual, 1.5);
    EXPECT_TRUE(form.ListViewActiveOrders.isEmpty());

    // The controller is back and reports the end of the same dispensing: only the rest.
    End("5", "1", 2.0, "4711");
    ASSERT_EQ(services.updates.size(), 2u);
    EXPECT_DOUBLE_EQ(services.actualOf("4711", 1, 0), 2.0);
    // And the same end once more (the device was not cleared): nothing more.
    End("5", "1", 2.0, "4711");
    EXPECT_EQ(services.updates.size(), 2u);
    EXPECT_TRUE(Cleared(2));
}

TEST_F(ResultsTest, ARepeatedEndReportIsNotReportedAgain)
{
    AddPosition(At("4711", 1).Soll(10).Ist(0));
    Released("1", "5", "4711", "1", "D");
    EXPECT_EQ(End("5", "1", 2.0, "4711"), "0001");
    EXPECT_EQ(End("5", "1", 2.0, "4711"), "0001");
    ASSERT_EQ(services.updates.size(), 1u);
    EXPECT_TRUE(Cleared(2));
    // A different end of the same order at the same point is a new dispensing.
    End("5", "1", 1.0, "4711", "3", "1010");
    EXPECT_DOUBLE_EQ(services.actualOf("4711", 1, 0), 3.0);
}

TEST_F(ResultsTest, AnEndWithoutAReleaseIsReportedOnTheOrdersFirstRow)
{
    AddPosition(At("4711", 2).Soll(10).Ist(0));
    AddPosition(At("4711", 3).Soll(10).Ist(0));
    EXPECT_EQ(End("5", "1", 2.0, "4711"), "0000");
    ASSERT_EQ(services.updates.size(), 1u);
    EXPECT_EQ(services.updates[0].pos, 2);
    EXPECT_TRUE(form.ListViewActiveOrders.isEmpty());
}

TEST_F(ResultsTest, AnOwedResultWaitsWhileTheNetworkListIsEmpty)
{
    Released("1", "5", "4711", "1", "D");
    form.RVLNETWORKCONNECTION = false;
    End("5", "1", 2.0, "4711");
    form.RVLNETWORKCONNECTION = true;
    SendPass();  // orders not read yet after a start
    EXPECT_EQ(ActiveRows("R"), 1);
    AddPosition(At("4711", 1).Soll(10));
    SendPass();
    EXPECT_EQ(services.updates.size(), 1u);
    EXPECT_EQ(ActiveRows("R"), 0);
}

TEST_F(ResultsTest, WlanMeterEndsWithAndWithoutItsRelease)
{
    AddPosition(At("4711", 1).Soll(10).State(u'A'));
    AddPosition(At("4712", 2).Soll(10).State(u'A'));
    form.ListViewActiveOrders.add("112345", {"4711", korvel::LocalDateTimeText(now, form.Locale), "0", "013", "1",
                                             "Meier", "A", "12345", "3", "UDP"});
    korvel::TOrderClass record;
    record.KOMM = QStringLiteral("UDP");
    record.BedienerName = QStringLiteral("Schulz");
    EXPECT_EQ(
        form.RVL_ORDER_MESSAGE("12345", "1", "1", 0.4, "4711", "7", "121226", "1000", record, [this] { ++cleared; }),
        "0001");
    ASSERT_TRUE(Delivered());
    ASSERT_EQ(services.updates.size(), 1u);
    EXPECT_EQ(services.updates[0].resultCode, QChar(u'2'));
    EXPECT_EQ(services.updates[0].worker, "Schulz");

    // A meter whose release the gateway does not know: reported as bad on the order's row.
    record.Auftragsnummer = QStringLiteral("4712");
    record.DispenserPosition = QStringLiteral("2");
    record.Quality = QStringLiteral("013");
    EXPECT_EQ(
        form.RVL_ORDER_MESSAGE("12345", "1", "1", 3.0, "4712", "7", "121226", "1001", record, [this] { ++cleared; }),
        "0000");
    ASSERT_TRUE(Delivered());
    ASSERT_EQ(services.updates.size(), 2u);
    EXPECT_EQ(services.updates[1].order, "4712");
    EXPECT_EQ(services.updates[1].pos, 2);
    EXPECT_EQ(services.updates[1].resultCode, QChar(u'3'));
    EXPECT_EQ(wlan.kordalDeletes.size(), 2u);
    EXPECT_TRUE(Cleared(2));
}

// A site with WLAN meters only has no poll cycle: the connection watch delivers what the
// network missed, once.
TEST_F(ResultsTest, WithoutAControllerLineTheConnectionWatchSendsHeldResults)
{
    AddPosition(At("4711", 1).Soll(10).State(u'A'));
    form.ListViewActiveOrders.add("112345", {"4711", korvel::LocalDateTimeText(now, form.Locale), "0", "013", "1",
                                             "Meier", "A", "12345", "3", "UDP"});
    form.RVLNETWORKCONNECTION = false;
    korvel::TOrderClass record;
    record.KOMM = QStringLiteral("UDP");
    form.RVL_ORDER_MESSAGE("12345", "1", "3", 2.0, "4711", "7", "121226", "1000", record, [this] { ++cleared; });
    EXPECT_TRUE(services.updates.empty());
    EXPECT_EQ(ActiveRows("R"), 1);

    form.RVLNETWORKCONNECTION = true;
    serial.open = true;
    form.TIMERRVLCONNECTIONTimer();  // a line is open: its poll cycle sends
    EXPECT_TRUE(services.updates.empty());

    serial.open = false;
    form.TIMERRVLCONNECTIONTimer();
    form.TIMERRVLCONNECTIONTimer();
    ASSERT_TRUE(Delivered());
    ASSERT_EQ(services.updates.size(), 1u);
    EXPECT_DOUBLE_EQ(services.updates[0].actual, 2.0);
    EXPECT_EQ(ActiveRows("R"), 0);
    EXPECT_TRUE(Cleared(1));
}

// A DVX controller stamps its reports with its clock of the moment, in minutes: two
// dispensings of one order at one point can share a minute, and the same end repeated after
// a kill can carry the next one.
TEST_F(ResultsTest, ControllerEndsAreToldApartByTheirReleaseNotByTheControllersMinute)
{
    form.DirUserDataDatabase = dir.path() + QStringLiteral("/database/");
    QDir().mkpath(form.DirUserDataDatabase);
    form.Database_OK = form.OpenLocalDatabase();
    ASSERT_TRUE(form.Database_OK);
    AddPosition(At("4711", 1).Soll(100).Ist(0));

    Released("1", "5", "4711", "1", "D");
    End("5", "1", 2.0, "4711", "3", "1000");
    ASSERT_TRUE(Cleared(1));
    // Released again at the same point, the same amount in the same minute: another dispensing.
    Released("1", "5", "4711", "1", "D");
    End("5", "1", 2.0, "4711", "3", "1000");
    ASSERT_TRUE(Cleared(2));
    EXPECT_DOUBLE_EQ(services.actualOf("4711", 1, 0), 4.0);
    // The controller was not cleared before a kill and reports that end again a minute later.
    End("5", "1", 2.0, "4711", "3", "1001");
    EXPECT_TRUE(Cleared(3));
    EXPECT_EQ(services.updates.size(), 2u);
    EXPECT_DOUBLE_EQ(services.actualOf("4711", 1, 0), 4.0);

    form.WaitForStoredDispensings();
    korvel::SqliteDatabase db;
    ASSERT_TRUE(db.open(form.DirUserDataDatabase + QStringLiteral("rvl.db")));
    korvel::SqliteStatement rows = db.prepare(QStringLiteral(
        "SELECT count(*), sum(Volume), min(DispensingTime) FROM T_DISPENSING_DATA WHERE Ordernumber = '4711'"));
    ASSERT_EQ(rows.step(), korvel::SqliteStatement::Step::Row);
    EXPECT_EQ(rows.text(0), "2");
    EXPECT_EQ(rows.text(1).toDouble(), 4.0);
    EXPECT_EQ(rows.text(2), "10:00:00") << "the controller's time of the first report";
}
