// The order lists: code tables, rows of network order positions with their send objects,
// the display copy, replacing an active row, and the list dump.

#include "OrderFixture.h"

using namespace korvel;
using namespace ordertest;

namespace {

TEST(OrderCodes, ResultTextAndStateLetter)
{
    const std::vector<std::pair<char16_t, const char*>> results = {
        {u'0', ""},        {u'1', "OK"},    {u'2', "Warning"}, {u'3', "Bad"},   {u'4', "Danger"},
        {u'5', "Aborted"}, {u'6', "Error"}, {u'7', "Timeout"}, {u'8', "Error"}, {u' ', "Error"}};
    for (auto [code, text] : results)
        EXPECT_EQ(TFormMain::ResultCodeText(code), text) << char(code);
    const std::vector<std::pair<char16_t, const char*>> states = {{u' ', "N"}, {u'!', "!"}, {u'A', "A"}, {u'F', "F"},
                                                                  {u'I', "I"}, {u'T', "T"}, {u'U', "D"}, {u'X', "E"}};
    for (auto [state, letter] : states)
        EXPECT_EQ(TFormMain::OrderStateLetter(state), letter) << char(state);
}

class OrderLists : public FormTest {
protected:
    OrderLists()
    {
        // Count the releases of the rows' send objects; the form outlives this class's
        // members, so the count is shared with the deleter.
        form.ListViewRVL.setDataDeleter([count = released](void* data) {
            ++*count;
            static_cast<IQovSend*>(data)->Delete();
        });
    }
    std::shared_ptr<int> released = std::make_shared<int>(0);
};

TEST_F(OrderLists, RowFilledFromAnOrderRecord)
{
    Position p;
    p.pos = 12;
    p.deviceId = "QOVTXOM013";
    p.state = u'U';
    p.resultCode = u'6';
    p.soll = 4.5;
    p.ist = 1.25;
    const int row = AddPosition(p);
    const ListItem& item = form.ListViewRVL.item(row);
    EXPECT_EQ(item.caption(), "4711");
    EXPECT_EQ(item.subItems(), (QStringList{"12", "QOVTXOM013", "Error", "D", "4,500", "1,250"}));
    EXPECT_NE(item.data(), nullptr);
    EXPECT_EQ(form.ListViewRVL.columnHeaders(),
              (QStringList{"ORDER", "POS", "QOVTXOM", "RESULT", "STATUS", "SOLL", "IST"}));
}

TEST_F(OrderLists, LookupSendFindsThePositionAndClearsItsCells)
{
    EXPECT_EQ(form.LookupSend(MakeOrderSendOwned({}).get()), -1);
    EXPECT_TRUE(log.contains("LookupSend:Count=0"));

    for (auto [order, pos] : {std::pair{"4711", 1}, {"4711", 2}, {"4700", 2}, {"4712", 2}}) {
        Position p;
        p.order = order;
        p.pos = pos;
        AddPosition(p);
    }
    Position wanted;
    wanted.pos = 2;
    const int row = form.LookupSend(MakeOrderSendOwned(wanted).get());
    ASSERT_GE(row, 0);
    EXPECT_EQ(form.ListViewRVL.item(row).caption(), "4711");
    EXPECT_TRUE(form.ListViewRVL.item(row).subItems().isEmpty());
    EXPECT_EQ(Text(form.RvlRowSend(row)->GetReference()->GetOrder()), "4711");
    EXPECT_EQ(form.RvlRowSend(row)->GetPos(), 2);
    EXPECT_TRUE(log.contains("LookupSend:Count=4"));
    EXPECT_TRUE(log.contains("LookupSend:Item:clear"));

    wanted.pos = 3;
    EXPECT_EQ(form.LookupSend(MakeOrderSendOwned(wanted).get()), -1);
    EXPECT_EQ(form.ListViewRVL.item(form.ListViewRVL.findCaption("4700")).subItems().size(), 6);
}

TEST_F(OrderLists, RecordsOfOtherKindsOrDevicesAreNotTheSamePosition)
{
    AddPosition({});
    // The same order text and position, but a vehicle reference.
    std::unique_ptr<IQovSend, void (*)(IQovSend*)> vehicle = MakeOrderSendOwned({});
    IQovReference* reference = CreateQovReference(vehicle->GetReference());
    reference->SetId(u'3');
    vehicle->SetReference(reference);
    reference->Delete();
    EXPECT_EQ(form.LookupSend(vehicle.get()), -1);
    // The same order from a device that is not a service ("....00000").
    std::unique_ptr<IQovSend, void (*)(IQovSend*)> other = MakeOrderSendOwned({});
    IQovHeader* header = CreateQovHeader(other->GetHeader());
    header->SetDId(u"QOVTXOM010");
    other->SetHeader(header);
    header->Delete();
    EXPECT_EQ(form.LookupSend(other.get()), -1);
}

TEST_F(OrderLists, ReplacingARowsObjectReleasesTheOldOneOnce)
{
    Position p;
    AddPosition(p);
    const int row = form.LookupSend(MakeOrderSendOwned(p).get());
    ASSERT_EQ(row, 0);

    p.ist = 2;
    IQovSend* newer = MakeOrderSend(p);
    IQovOrder* order = OrderOf(newer);
    const int filled = form.RvlRowFill(row, newer, order);
    order->Delete();
    EXPECT_EQ(*released, 1);
    EXPECT_EQ(form.RvlRowSend(filled), newer);
    EXPECT_EQ(form.ListViewRVL.item(filled).subItem(RvlColumn::IST), "2,000");

    // Filling the row again with the object it already holds releases nothing.
    order = OrderOf(newer);
    form.RvlRowFill(filled, newer, order);
    order->Delete();
    EXPECT_EQ(*released, 1);

    form.ListViewRVL.remove(filled);
    EXPECT_EQ(*released, 2);
    EXPECT_EQ(form.ListViewRVL.count(), 0);
}

// Every send object the list ever held is released exactly once, the last ones with the form.
TEST_F(OrderLists, NoSendObjectOutlivesTheForm)
{
    auto count = std::make_shared<int>(0);
    int created = 0;
    {
        TFormMain local;
        local.ListViewRVL.setDataDeleter([count](void* data) {
            ++*count;
            static_cast<IQovSend*>(data)->Delete();
        });
        for (int pos = 1; pos <= 3; ++pos) {
            for (double ist : {0.0, 1.0}) {  // the second send of each position replaces the first
                Position p;
                p.pos = pos;
                p.ist = ist;
                IQovSend* send = MakeOrderSend(p);
                ++created;
                IQovOrder* order = OrderOf(send);
                local.RvlRowFill(local.LookupSend(send), send, order);
                order->Delete();
            }
        }
        EXPECT_EQ(local.ListViewRVL.count(), 3);
        EXPECT_EQ(*count, 3);
    }
    EXPECT_EQ(*count, created);
}

TEST_F(OrderLists, DisplayCopyFollowsTheSearchField)
{
    for (auto [order, pos] : {std::pair{"4711", 1}, {"4711", 2}, {"4712", 1}, {"4700", 1}}) {
        Position p;
        p.order = order;
        p.pos = pos;
        AddPosition(p);
    }
    int pollingStarts = 0;
    QObject::connect(&form, &TFormMain::ControllerPollingStartDue, [&] { ++pollingStarts; });
    form.POLLING_START = false;
    const auto captions = [this] {
        QStringList out;
        for (const ListItem& item : form.ListViewUser)
            out << item.caption() + "/" + item.subItem(RvlColumn::POS);
        return out;
    };

    form.TimerUserListe.setEnabled(true);
    form.TimerUserListeTimer();
    EXPECT_FALSE(form.TimerUserListe.Enabled());
    EXPECT_EQ(captions(), (QStringList{"4700/1", "4711/1", "4711/2", "4712/1"}));
    EXPECT_EQ(form.ListViewUser.item(0).subItems(), form.ListViewRVL.item(0).subItems());

    form.EditAuftragsnummerAbfrage->setText(" 4711 ");
    form.TimerUserListeTimer();
    EXPECT_EQ(captions(), (QStringList{"4711/1", "4711/2"}));

    form.EditAuftragsnummerAbfrage->setText("9999");
    form.TimerUserListeTimer();
    EXPECT_EQ(captions(), (QStringList{"4711/1", "4711/2"}));
    EXPECT_EQ(pollingStarts, 0);

    form.POLLING_START = true;
    form.TimerUserListeTimer();
    EXPECT_EQ(pollingStarts, 1);
}

// Point "1" at device "12" and point "11" at device "2" share the key "112".
TEST_F(OrderLists, ActiveRowKeyIsThePlainConcatenation)
{
    AddPosition({});
    AddRequest("4711", "1,000", "12", "1", "010");
    AddRequest("4711", "1,000", "2", "11", "010");
    form.ListViewActiveOrders.add("25", {"4700"});

    form.AuftragsfreigabePruefen();

    ASSERT_EQ(form.ListViewActiveOrders.count(), 2);
    const int row = form.ListViewActiveOrders.findCaption("112");
    ASSERT_GE(row, 0);
    // Requests are answered last row first: device 12's release came second.
    EXPECT_EQ(form.ListViewActiveOrders.item(row).subItem(ActiveColumn::GERAET), "12");
    ASSERT_EQ(wlan.kordalDeletes.size(), 1u);
    EXPECT_EQ(wlan.kordalDeletes[0].DispenserNummer, "12");
}

TEST_F(OrderLists, DebugDumpOnlyWithItsCheckBox)
{
    AddPosition({});
    form.ListViewUser.add("4711", {"1"});
    form.DebugListViews();
    EXPECT_TRUE(log.lines.isEmpty());

    form.CheckBoxDebugListView->setChecked(true);
    form.DebugListViews();
    EXPECT_EQ(log.lines,
              (QStringList{"ListView_RVL___0=Pos 1=QOVTXOM 2=Result 3=Status 4=SollMenge 5=IstMenge:", "Order=4711:",
                           "  sub0=1", "  sub1=QOVTXOM010", "  sub2=", "  sub3=N", "  sub4=4,000", "  sub5=0,000",
                           "ListView_User________________________________________", "Order=4711:", "  sub0=1",
                           "ListView______________________________________ende."}));
}

}  // namespace
