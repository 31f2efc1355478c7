// Order intake with a faked services form: service events, data-service registration,
// reading records into ListViewRVL, refresh and search.
#include "IntakeFixture.h"

using namespace intaketest;
using korvel::RvlColumn::POS;
using korvel::RvlColumn::QOVTXOM;
using korvel::RvlColumn::RESULT;
using korvel::RvlColumn::STATUS;

namespace {

// An order send for position p with the given operation. 'U' is the default, and the tests pass
// 'D' for a delete.
IQovSend* OrderRecord(const Position& p, QChar operation = u'U')
{
    IQovSend* send = MakeOrderSend(p);
    send->SetOperation(operation.unicode());
    return send;
}

}  // namespace

TEST_F(IntakeTest, FirstLoggedInConnectRegistersDataServicesThenQueriesAllOrders)
{
    // Two configured qualities, only 013 with a name. The expected start calls below show that a
    // named quality registers with its name as info, and an unnamed one with its number, as in
    // QOVTXOM017/017.
    qualities.qualities = {QStringLiteral("013"), QStringLiteral("017")};
    qualities.names[QStringLiteral("013")] = QStringLiteral("Motoröl 5W30");
    form.WmQov(QOV_CONNECT, 0);
    EXPECT_TRUE(form.RVLNETWORKCONNECTION);
    EXPECT_EQ(form.StatusBar1->panel(0), "RVL-CONNECTED");
    EXPECT_FALSE(form.BOOL_DIENST_ANMELDEN);
    // The query is awaited by pumping the event loop, since the registration does not finish
    // within WmQov.
    ASSERT_TRUE(pumpUntil([&] { return !services.queries.empty(); }));
    // Each data service is started, announced and switched off, in that order. Services 000 and
    // 010 come before the configured qualities.
    EXPECT_EQ(services.calls, QStringList({"start QOVTXOM000/Öl-, Fett- und Flüssigkeitsmanagement", "announce", "off",
                                           "start QOVTXOM010/010", "announce", "off", "start QOVTXOM013/Motoröl 5W30",
                                           "announce", "off", "start QOVTXOM017/017", "announce", "off"}));
    // The flags are set for 10, 13 and 17. Service 0 (the 000 entry) and the unconfigured 11 stay
    // clear.
    EXPECT_TRUE(form.RVLDIENST[10] && form.RVLDIENST[13] && form.RVLDIENST[17]);
    EXPECT_FALSE(form.RVLDIENST[0] || form.RVLDIENST[11]);
    EXPECT_TRUE(form.TimerNetwork.Enabled());
    // An all-orders query: reference '5', order "*", time -2, position -5. Every query for all
    // orders in this document uses these values.
    EXPECT_EQ(services.queries, (std::vector<Query>{{u'5', "*", -2, -5}}));
    EXPECT_TRUE(log.contains("DiensteAnmeldenAuftragsabfrage:DoSimpleQuery..."));
    EXPECT_TRUE(form.NetworkAnimated);

    // A second connect after a loss queries again without registering again.
    services.calls.clear();
    // A loss clears the connection flag, and the next connect must take the reconnect path.
    form.WmQov(QOV_CONNECTION_LOST, 0);
    EXPECT_FALSE(form.RVLNETWORKCONNECTION);
    EXPECT_EQ(form.StatusBar1->panel(0), "RVL-CONNECTION LOST");
    form.WmQov(QOV_CONNECT, 0);
    // No start, announce or off on the second connect. BOOL_DIENST_ANMELDEN was cleared by the
    // first one, so registration happens once.
    EXPECT_TRUE(services.calls.isEmpty());
    ASSERT_EQ(services.queries.size(), 2u);
    EXPECT_EQ(services.queries[1], (Query{u'5', "*", -2, -5}));
    // The reconnect query marks an update in progress: the box is checked and the refresh button
    // disabled. A later test shows the update end reversing both.
    EXPECT_TRUE(form.CheckBoxRVLUpdateing->Checked());
    EXPECT_FALSE(form.ButtonAktualisieren->Enabled());
}

TEST_F(IntakeTest, WithoutOrderServiceTheRegistrationSendsNoQuery)
{
    // With OService off, registration still starts the data services but logs an error instead of
    // sending the order query.
    form.OService = false;
    form.WmQov(QOV_CONNECT, 0);
    ASSERT_TRUE(pumpUntil([&] { return log.contains("OService Fehler"); }));
    EXPECT_TRUE(services.queries.empty());
    EXPECT_EQ(services.calls.first(), "start QOVTXOM000/Öl-, Fett- und Flüssigkeitsmanagement");
}

TEST_F(IntakeTest, ServiceEventsSetStatusTextsAndLogLines)
{
    // service 0 selects the order service and 1 the data service. state is returned by both state
    // getters for the case.
    struct Case {
        int event, service, state;
        const char* status;  // panel 0, or nullptr when unchanged
        const char* logged;
    };
    const Case cases[] = {
        {QOV_CONNECT, 0, 2, "RVL-CONNECTED NO LOGIN", "WmQov:RVL-CONNECTED NO LOGIN"},
        {QOV_ALL_SENT, 0, 3, "RVL-CONNECTED", "WmQov:all sent RVL"},
        {QOV_ERROR, 0, 3, "RVL-ERROR", "WmQov:Error:RVL-ERROR"},
        {7, 0, 3, "RVL-unknown", "WmQov:OService: (7) RVL-unknown"},
        {QOV_CONNECT, 1, 3, nullptr, "WmQov:DService: (0) DataService Connected, logged in"},
        {QOV_CONNECT, 1, 2, nullptr, "WmQov:DService: (0) DataService Connected, not logged in"},
        {QOV_CONNECTION_LOST, 1, 3, nullptr, "WmQov:DService: (1) DataService Connection lost"},
        {QOV_DATA_WAITING, 1, 3, nullptr, "WmQov:DService: (2) DataService Reading data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        services.orderState = c.state;
        services.dataState = c.state;
        // Panel 0 is reset for every case, so a null status proves the event left the panel alone.
        // Data-service events never touch it.
        form.StatusBar1->setPanel(0, QStringLiteral("unchanged"));
        form.WmQov(c.event, c.service);
        EXPECT_EQ(form.StatusBar1->panel(0), c.status ? QString::fromUtf8(c.status) : QStringLiteral("unchanged"));
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.logged)));
        // Only order-service events drive the network animation, which is expected on exactly when
        // the state is 3.
        if (c.service == 0) {
            EXPECT_EQ(form.NetworkAnimated, c.state == 3);
        }
    }
    // The only order-service connect in the table has state 2, so no login means no query.
    EXPECT_TRUE(services.queries.empty()) << "a connect without login queries nothing";
    // One waiting data record. The event reads it, the counter drops to 0, and nothing reaches the
    // lists.
    services.dataRecords = 1;
    form.WmQov(QOV_DATA_WAITING, 1);
    EXPECT_EQ(services.dataRecords, 0) << "data-service records are read and dropped";
}

TEST_F(IntakeTest, ReceivedPositionsFillListViewRVLAndAReplacementReleasesTheOldObject)
{
    // The box is checked before reading. The third record's service is no QOVTXOM one and yields
    // no row.
    form.CheckBoxOnlyQOVTXOM->setChecked(true);
    services.orderRecords = {
        OrderRecord(At("4711", 1, "QOVTXOM013").Soll(5.5).Result(u'1')),
        OrderRecord(At("4711", 2, "QOVTXOM017").State(u'A').Soll(2)),
        OrderRecord(At("4712", 1, "PLAX_00000")),  // no dispensing: ignored
    };
    // One DATA_WAITING event reads one record, so three events are needed for three records.
    for (int i = 0; i < 3; ++i)
        form.WmQov(QOV_DATA_WAITING, 0);
    ASSERT_EQ(form.ListViewRVL.count(), 2);
    const korvel::ListItem& first = form.ListViewRVL.item(0);
    EXPECT_EQ(first.caption(), "4711");
    // Sub-items are position, service, result, state, nominal amount and actual amount. Result '1'
    // shows as "OK", and the amounts use a comma and three decimals, so 5.5 becomes "5,500" and
    // the missing actual becomes "0,000".
    EXPECT_EQ(first.subItems(), QStringList({"1", "QOVTXOM013", "OK", "N", "5,500", "0,000"}));
    EXPECT_EQ(form.ListViewRVL.item(1).subItem(STATUS), "A");
    EXPECT_TRUE(log.contains("AddList:Operation=U =O_UPDATE Pos=1 len=1847 Result=  Type=ORDER"));
    EXPECT_TRUE(log.contains("AddList-NominalAmount:5,5 ActualAmount:0"));
    EXPECT_TRUE(log.contains("AddList:buf=PLAX_00000"));

    // Keeps the object behind row 0 (position 1) so that the replacement can be checked by
    // identity.
    IQovSend* before = form.RvlRowSend(0);
    services.orderRecords = {OrderRecord(At("4711", 1, "QOVTXOM013").Soll(5.5).Ist(1.25))};
    form.WmQov(QOV_DATA_WAITING, 0);
    ASSERT_EQ(form.ListViewRVL.count(), 2) << "the position's row is replaced, not added";
    // If row 0 still holds the old object, replaced becomes -1 and the assert fails. Otherwise the
    // row showing position 1 is located, since the new row may sit at index 0 or 1.
    const int replaced = form.RvlRowSend(0) == before ? -1 : (form.ListViewRVL.item(0).subItem(POS) == "1" ? 0 : 1);
    ASSERT_GE(replaced, 0);
    EXPECT_EQ(form.ListViewRVL.item(replaced).subItem(POS), "1");
    // Column 5 is the actual amount, from Ist(1.25). The result is empty because the new record
    // carries none.
    EXPECT_EQ(form.ListViewRVL.item(replaced).subItem(5), "1,250");
    EXPECT_EQ(form.ListViewRVL.item(replaced).subItem(RESULT), "");
    // Exactly one delete log line: the replaced object is released once.
    EXPECT_TRUE(log.lines.filter("AddList-Item-Data-delete:").size() == 1);
}

TEST_F(IntakeTest, DeleteAndUpdateEndRestartPollingAndRunTheReleaseCheck)
{
    services.orderRecords = {OrderRecord(At("4711", 1, "QOVTXOM013")), OrderRecord(At("4711", 2, "QOVTXOM013"))};
    form.WmQov(QOV_DATA_WAITING, 0);
    form.WmQov(QOV_DATA_WAITING, 0);
    ASSERT_EQ(form.ListViewRVL.count(), 2);

    // Controller polling is off while the polling box is checked. The delete must restart polling
    // from the box's state.
    serial.polling = false;
    form.CheckBoxPolling->setChecked(true);
    form.CheckBoxRVLUpdateing->setChecked(true);
    // Deleting position 2 leaves only position 1's row.
    services.orderRecords = {OrderRecord(At("4711", 2, "QOVTXOM013"), u'D')};
    form.WmQov(QOV_DATA_WAITING, 0);
    ASSERT_EQ(form.ListViewRVL.count(), 1);
    EXPECT_EQ(form.ListViewRVL.item(0).subItem(POS), "1");
    EXPECT_TRUE(log.contains("AddList-GetOperation=DELETE"));
    EXPECT_TRUE(serial.polling) << "the checked polling box restarts the controller polling";
    EXPECT_EQ(form.StatusBar1->panel(0), "UPDATE END");
    EXPECT_TRUE(log.contains("AuftragsfreigabePruefen_________________ende."));

    log.lines.clear();
    // An update-end record: operation 'E', reference '5', a starred order and position -5. With no
    // data it logs DataLen=0.
    services.orderRecords = {MakeRecord(u'E', u'5', "**********", -5)};
    form.WmQov(QOV_DATA_WAITING, 0);
    EXPECT_TRUE(log.contains("AddList-operation=DataLen=0"));
    EXPECT_TRUE(log.contains("AddList-GetOperation=UPDATE END"));
    // The update end unchecks the updating box, enables the refresh button again and leaves the
    // list as it was.
    EXPECT_FALSE(form.CheckBoxRVLUpdateing->Checked());
    EXPECT_TRUE(log.contains("AuftragsfreigabePruefen_________________ende."))
        << "nothing waits: the check runs all the same";
    EXPECT_EQ(form.ListViewRVL.count(), 1);
    EXPECT_TRUE(form.ButtonAktualisieren->Enabled());
}

TEST_F(IntakeTest, LinkLostDuringAQueryResumesTheControllerPolling)
{
    form.RVLNETWORKCONNECTION = true;
    serial.polling = true;
    serial.timeout = true;
    // A refresh with polling on stops the controller polling until the update end.
    form.ButtonAktualisierenClick();
    ASSERT_FALSE(serial.polling) << "held for the update end";
    // Over a lost link no update end arrives, so the loss itself resumes polling. It leaves the
    // timeout flag set and the polling box unchecked.
    form.WmQov(QOV_CONNECTION_LOST, 0);
    EXPECT_TRUE(serial.polling) << "no update end comes over a lost link";
    EXPECT_TRUE(serial.timeout);
    EXPECT_FALSE(form.CheckBoxPolling->Checked());

    // Polling that was off before the query stays off.
    form.RVLNETWORKCONNECTION = true;
    // Polling already off at refresh time. The loss must not switch it on.
    serial.polling = false;
    form.ButtonAktualisierenClick();
    form.WmQov(QOV_CONNECTION_LOST, 0);
    EXPECT_FALSE(serial.polling);
}

TEST_F(IntakeTest, TimeSyncAndVehicleRecordsNeverEnterTheList)
{
    // The second record has reference '0' and an empty order. It is logged as a time sync and
    // deleted, never listed.
    services.orderRecords = {OrderRecord(At("4711", 1, "QOVTXOM013")), MakeRecord(u'U', u'0', "", 0)};
    form.WmQov(QOV_DATA_WAITING, 0);
    form.WmQov(QOV_DATA_WAITING, 0);
    EXPECT_TRUE(log.contains("Velmar:GetId=TIMESYNC->Delete"));
    // A third event with the queue empty: ReadData returns nullptr and the form logs it.
    form.WmQov(QOV_DATA_WAITING, 0);
    EXPECT_TRUE(log.contains("Velmar:ReadOrder=Velmar.OrderServiceReadData=nil"));

    // A vehicle record (reference '3') is no order position.
    IQovSend* vehicle = MakeRecord(u'U', u'3', "M-AB123", 1);
    // A header with a service DId and vehicle data make GetObjType report VEHICLE_OBJ. The local
    // header and data are deleted after being set, just as MakeRecord does with the reference.
    IQovHeader* header = CreateQovHeader(nullptr);
    header->SetDId(u"PLAX_00000");
    vehicle->SetHeader(header);
    header->Delete();
    IQovVehicle* data = CreateQovVehicle(nullptr);
    vehicle->SetData(data);
    data->Delete();
    ASSERT_EQ(vehicle->GetObjType(), VEHICLE_OBJ);
    services.orderRecords = {vehicle};
    form.WmQov(QOV_DATA_WAITING, 0);
    // Still only the row from the first record.
    EXPECT_EQ(form.ListViewRVL.count(), 1);
    EXPECT_EQ(form.ListViewRVL.item(0).subItem(POS), "1");
}

TEST_F(IntakeTest, RefreshAndSearchOnlyWhileConnected)
{
    // Not connected: the refresh only logs, and the search sends no query.
    form.EditAuftragsnummerAbfrage->setText(QStringLiteral("4711"));
    form.ButtonAktualisierenClick();
    EXPECT_TRUE(log.contains("GetAllOrderFromRVL=RVL-NETWORK NOT CONNECTED"));
    form.ButtonSuchenClick();
    EXPECT_TRUE(services.queries.empty());

    form.RVLNETWORKCONNECTION = true;
    serial.polling = true;
    // Goes through the button's click rather than the handler. The edit's text becomes the order,
    // queried with position -5.
    form.ButtonSuchen->click();
    EXPECT_EQ(services.queries, (std::vector<Query>{{u'5', "4711", -2, -5}}));
    // The box keeps the polling state for the update end. The controller polling is stopped and
    // its timeout flag cleared.
    EXPECT_TRUE(form.CheckBoxPolling->Checked()) << "the polling state is kept for the update end";
    EXPECT_FALSE(serial.polling);
    EXPECT_FALSE(serial.timeout);

    // The refresh queries "*" and empties the search text.
    form.ButtonAktualisierenClick();
    EXPECT_TRUE(log.contains("RVL-Order:Aktualisieren-Button..."));
    EXPECT_EQ(services.queries.back(), (Query{u'5', "*", -2, -5}));
    EXPECT_TRUE(form.EditAuftragsnummerAbfrage->Text().isEmpty());

    // Two user-list positions. "Show all" clears the filter text and lists both.
    AddPosition(At("4711"));
    AddPosition(At("4712"));
    form.EditAuftragsnummerAbfrage->setText(QStringLiteral("4712"));
    form.ButtonAlleAnzeigenClick();
    EXPECT_TRUE(form.EditAuftragsnummerAbfrage->Text().isEmpty());
    EXPECT_EQ(form.ListViewUser.count(), 2);
}

TEST_F(IntakeTest, ServiceCodeInDebugModeShowsTheInterruptButton)
{
    form.ButtonInterrupt->setVisible(false);
    form.EditAuftragsnummerAbfrage->setText(QString::fromLatin1(korvel::TFormMain::ServiceCode));
    // Outside debug mode the code in the edit changes nothing.
    EXPECT_FALSE(form.ButtonInterrupt->Visible()) << "only in debug mode";
    form.DEBUG = true;
    // In debug mode a lower-case spelling works too. The edit is emptied once the button shows.
    form.EditAuftragsnummerAbfrage->setText(QString::fromLatin1(korvel::TFormMain::ServiceCode).toLower());
    EXPECT_TRUE(form.ButtonInterrupt->Visible());
    EXPECT_TRUE(form.EditAuftragsnummerAbfrage->Text().isEmpty());
}

// A refresh holds the controller polling until its update end; the link may go first.
TEST_F(IntakeTest, ARefreshLostWithTheLinkNeverStopsThePollingForGood)
{
    form.RVLNETWORKCONNECTION = true;
    serial.polling = true;
    // Calls the refresh directly; it stops polling just as the button does.
    form.GetAllOrderFromRVL();
    ASSERT_FALSE(serial.polling);
    form.WmQov(QOV_CONNECTION_LOST, 0);
    EXPECT_TRUE(serial.polling) << "no answer comes on a lost link";

    // Two refreshes before an answer (the first went with the link): the update end of
    // the second restarts the polling.
    form.RVLNETWORKCONNECTION = true;
    // The second refresh finds polling already stopped. It must not record that as "off", or the
    // update end would leave polling stopped.
    form.GetAllOrderFromRVL();
    form.GetAllOrderFromRVL();
    ASSERT_FALSE(serial.polling);
    services.orderRecords = {MakeRecord(u'E', u'5', "**********", -5)};
    form.WmQov(QOV_DATA_WAITING, 0);
    EXPECT_TRUE(serial.polling);
}
