// The release check: matching rules, tie-breaks, reason texts, the order update to the
// network, the active row and the decision to the device.

#include "OrderFixture.h"

using namespace korvel;
using namespace ordertest;

namespace {

// One row of the table: the positions put into the network list, the request the device sends, and
// the expected outcome. releasedPos alone decides whether the row expects a release or a refusal.
struct ReleaseCase {
    const char* name;
    std::vector<Position> positions;
    QString quality;   // requested quality
    QString quantity;  // requested litres, "1,000" when empty
    QString position;  // requested position, empty for none
    // Selects the link. "485" expects a serial answer and "UDP" a WLAN record, and the address
    // shown in the refusal text depends on it as well.
    QString komm = QStringLiteral("485");
    int releasedPos = -1;  // POS of the position released, -1 for a refusal
    QString reasonSuffix;  // after "ADR [..][2] = Order 4711" for a refusal
    // Lets googletest print the case name, rather than the raw bytes of the struct, when a
    // parameterized test fails.
    friend void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.name; }
};

// Builds a position that differs from the fixture's default only in POS, device id and state, so
// each case sets just what it is about.
Position at(int pos, const char* deviceId, char16_t state = u' ')
{
    Position p;
    p.pos = pos;
    p.deviceId = QString::fromLatin1(deviceId);
    p.state = state;
    return p;
}

// Sets only SOLL and IST. The case names give SOLL 4 and IST 3 a free amount of 1.005 litres,
// which is 0.005 above the plain difference, and give SOLL 0 a limit of 1000 litres.
Position amounts(double soll, double ist)
{
    Position p;
    p.soll = soll;
    p.ist = ist;
    return p;
}

// Gives the position a different order number, so a request for 4711 finds nothing when this is
// the only row and is refused with " not found".
Position withOrder(const char* order)
{
    Position p;
    p.order = QString::fromLatin1(order);
    return p;
}

// The outcomes pin the matching rules. A device quality ending in 0 serves requested qualities in
// the same tens, so 010 serves 013 and 015 but not 023, and 000 serves nothing. An exact match
// beats a category row even when it comes later, and among equal matches the first row wins.
// Quantities are written with a decimal comma, so "1,004" is 1.004 litres.
const std::vector<ReleaseCase> Cases = {
    {"category 010 releases 013", {at(1, "QOVTXOM010")}, "013", {}, {}, "485", 1, {}},
    {"category 010 does not serve 023", {at(1, "QOVTXOM010")}, "023", {}, {}, "485", -1, " Quality not available"},
    {"exact 010", {at(1, "QOVTXOM010")}, "010", {}, {}, "485", 1, {}},
    {"015: only 010 lies below", {at(1, "QOVTXOM010"), at(2, "QOVTXOM020")}, "015", {}, {}, "485", 1, {}},
    {"025: only 020 shares the tens", {at(1, "QOVTXOM010"), at(2, "QOVTXOM020")}, "025", {}, {}, "485", 2, {}},
    {"000 is no category", {at(1, "QOVTXOM000")}, "005", {}, {}, "485", -1, " Quality not available"},
    {"exact 013 after category 010", {at(1, "QOVTXOM010"), at(2, "QOVTXOM013")}, "013", {}, {}, "485", 2, {}},
    {"exact 013 before category 010", {at(1, "QOVTXOM013"), at(2, "QOVTXOM010")}, "013", {}, {}, "485", 1, {}},
    {"first exact wins", {at(1, "QOVTXOM013"), at(2, "QOVTXOM013")}, "013", {}, {}, "485", 1, {}},
    {"equal categories: first wins", {at(1, "QOVTXOM010"), at(2, "QOVTXOM010")}, "013", {}, {}, "485", 1, {}},
    {"free 1.005 covers 1.004", {amounts(4, 3)}, "010", "1,004", {}, "485", 1, {}},
    {"free 1.005 misses 1.006", {amounts(4, 3)}, "010", "1,006", {}, "485", -1, " Quantity not available"},
    {"SOLL 0 allows 1000 litres", {amounts(0, 0)}, "010", "1000,000", {}, "485", 1, {}},
    {"SOLL 0 refuses more than 1000", {amounts(0, 0)}, "010", "1000,001", {}, "485", -1, " Quantity not available"},
    {"STATUS F", {at(1, "QOVTXOM010", u'F')}, "010", {}, {}, "485", -1, " activ or finished"},
    {"STATUS A", {at(1, "QOVTXOM010", u'A')}, "010", {}, {}, "485", -1, " activ or finished"},
    {"STATUS I: interrupted order released again", {at(1, "QOVTXOM010", u'I')}, "010", {}, {}, "485", 1, {}},
    {"state U shows D and is released", {at(1, "QOVTXOM010", u'U')}, "010", {}, {}, "485", 1, {}},
    {"state T qualifies, network refuses",
     {at(1, "QOVTXOM010", u'T')},
     "010",
     {},
     {},
     "485",
     -1,
     " Quality not available"},
    {"position 007 is POS 7", {at(7, "QOVTXOM010")}, "010", {}, "007", "485", 7, {}},
    {"position 3 is not POS 7", {at(7, "QOVTXOM010")}, "010", {}, "3", "485", -1, " / Position [3] not available"},
    {"position picks among exact rows", {at(1, "QOVTXOM010"), at(2, "QOVTXOM010")}, "010", {}, "2", "485", 2, {}},
    {"position within a category", {at(7, "QOVTXOM010")}, "013", {}, "8", "485", -1, " / Position [8] not available"},
    {"position text that is no number",
     {at(7, "QOVTXOM010")},
     "010",
     {},
     "x",
     "485",
     -1,
     " / Position [0] not available"},
    {"unknown order", {withOrder("4712")}, "010", {}, {}, "485", -1, " not found"},
    {"WLAN meter", {at(1, "QOVTXOM010")}, "023", {}, {}, "UDP", -1, " Quality not available"},
};

// googletest builds a fresh fixture for each table row, so positions and fake records never carry
// over between cases.
class ReleaseTable : public FormTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(ReleaseTable, DecisionReasonActiveRowAndOrderUpdate)
{
    const ReleaseCase& c = GetParam();
    // Positions are added in table order, which is the order the tie-break cases rely on.
    for (const Position& p : c.positions)
        AddPosition(p);
    // Refusal reasons reach status.lines only with DEBUG on, and the refusal branch below checks
    // them there.
    form.DEBUG = true;
    // An empty quantity stands for 1 litre written with a decimal comma. "5" and "2" are the
    // device number and the point, which come back in the serial answer and in the reason text.
    AddRequest(QStringLiteral("4711"), c.quantity.isEmpty() ? QStringLiteral("1,000") : c.quantity, QStringLiteral("5"),
               QStringLiteral("2"), c.quality, c.position, c.komm);

    form.AuftragsfreigabePruefen();

    const bool released = c.releasedPos >= 0;
    // On the serial link the reason shows the device number minus one, so device 5 becomes ADR
    // [4]. Over UDP it shows the number as sent, ADR [5]. The other tests bear this out: device 2
    // gives [1] and device 12 over UDP gives [12].
    const QString address = c.komm == QLatin1String("485") ? QStringLiteral("4") : QStringLiteral("5");
    // The serial answer carries the requested position as a plain number. "007" becomes "7", and
    // both a missing position and text that is no number, such as "x", become "0".
    const QString position = c.position.isEmpty() ? QStringLiteral("0") : QString::number(c.position.toInt());
    if (c.komm == QLatin1String("485")) {
        // Each request is answered exactly once on its own link, with decision "1" for a release
        // and "0" for a refusal.
        ASSERT_EQ(serial.releases.size(), 1u);
        EXPECT_EQ(serial.releases[0], (SerialRelease{QStringLiteral("5"), QStringLiteral("4711"),
                                                     released ? QStringLiteral("1") : QStringLiteral("0"), position}));
    } else {
        ASSERT_EQ(wlan.releases.size(), 1u);
        // The WLAN record codes the decision differently: 2 for a release, 1 for a refusal.
        EXPECT_EQ(wlan.releases[0].Freigabe, released ? 2 : 1);
    }
    // The request leaves the request list whichever way it was decided.
    EXPECT_TRUE(form.ListViewOrderRequest.isEmpty());

    if (released) {
        // Only a release sends an order update to the network: operation U, state A, this gateway
        // as the real location and the requesting operator as the real worker.
        ASSERT_EQ(orderService.sent.size(), 1u);
        const SentOrder& update = orderService.sent[0];
        EXPECT_EQ(update.pos, c.releasedPos);
        EXPECT_EQ(update.operation, QChar(u'U'));
        EXPECT_EQ(update.state, QChar(u'A'));
        EXPECT_EQ(update.realLocation, QStringLiteral("BRAX-00002"));
        EXPECT_EQ(update.realWorker, QStringLiteral("Meier"));
        EXPECT_FALSE(update.useHeader);
        // The released order also gets exactly one active row. Its sub-items repeat the request,
        // with the quality padded to three digits, so "13" would show as "013".
        ASSERT_EQ(form.ListViewActiveOrders.count(), 1);
        const ListItem& row = form.ListViewActiveOrders.item(0);
        EXPECT_EQ(row.caption(), QStringLiteral("25"));
        EXPECT_EQ(row.subItems(), (QStringList{"4711", "12.12.2026 10:00:00", "0",
                                               QString::number(c.quality.toInt()).rightJustified(3, '0'),
                                               QString::number(c.releasedPos), "Meier", "A", "5", "3", c.komm}));
        // A release writes nothing to the status lines, even with DEBUG on.
        EXPECT_TRUE(status.lines.isEmpty());
    } else {
        // The suffix is appended with nothing in between, so each suffix in the table starts with
        // its own space or " / " separator.
        const QString reason = QStringLiteral("ADR [") + address + QStringLiteral("][2] = Order 4711") + c.reasonSuffix;
        // A refusal neither updates the network nor adds an active row.
        EXPECT_TRUE(orderService.sent.empty());
        EXPECT_TRUE(form.ListViewActiveOrders.isEmpty());
        EXPECT_EQ(status.lines, QStringList{reason});
        if (c.komm == QLatin1String("UDP")) {
            EXPECT_EQ(wlan.releases[0].FreigabeGrund, reason);
        }
    }
}

// googletest accepts only letters, digits and underscores in parameter names, so every other
// character becomes '_'. For example, "015: only 010 lies below" becomes
// "015__only_010_lies_below". Names must stay distinct after this mapping, or the instantiation
// fails.
INSTANTIATE_TEST_SUITE_P(Cases, ReleaseTable, ::testing::ValuesIn(Cases), [](const auto& info) {
    std::string name;
    // The cast keeps std::isalnum away from negative char values, for which it is undefined.
    for (char ch : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

using ReleaseCheck = FormTest;

// Over UDP the whole request comes back in the WLAN record. Quality "13" is padded to "013",
// "2,500" is read as 2.5 litres, and requested position 3 matches POS 3. The serial link stays
// silent.
TEST_F(ReleaseCheck, WlanRecordCarriesTheRequestAndTheReleaseDetails)
{
    AddPosition(at(3, "QOVTXOM010"));
    AddRequest(QStringLiteral("4711"), QStringLiteral("2,500"), QStringLiteral("5"), QStringLiteral("2"),
               QStringLiteral("13"), QStringLiteral("3"), QStringLiteral("UDP"), QStringLiteral("Huber"));

    form.AuftragsfreigabePruefen();

    ASSERT_EQ(wlan.releases.size(), 1u);
    const TOrderClass& r = wlan.releases[0];
    EXPECT_EQ(r.Freigabe, 2);
    EXPECT_EQ(r.FreigabeStatus, QStringLiteral("freigegeben"));
    EXPECT_EQ(r.FreigabeGrund, QStringLiteral("Auftrag freigegeben"));
    EXPECT_EQ(r.Job, QStringLiteral("AuftragsfreigabeFreigeben"));
    EXPECT_EQ(r.Auftragsnummer, QStringLiteral("4711"));
    EXPECT_EQ(r.DispenserNummer, QStringLiteral("5"));
    EXPECT_EQ(r.DispenserPoint, QStringLiteral("2"));
    EXPECT_EQ(r.DispenserPosition, QStringLiteral("3"));
    EXPECT_EQ(r.Quality, QStringLiteral("013"));
    EXPECT_EQ(r.BedienerNummer, QStringLiteral("Huber"));
    EXPECT_DOUBLE_EQ(r.AbgabeMenge, 2.5);
    EXPECT_EQ(r.ServerIP, QStringLiteral("192.168.2.10"));
    EXPECT_EQ(r.ClientPort, QStringLiteral("64936"));
    EXPECT_EQ(r.Status, QStringLiteral("A"));
    EXPECT_EQ(r.Datum, QStringLiteral("12.12.2026"));
    EXPECT_EQ(r.Zeit, QStringLiteral("10:00:00"));
    EXPECT_TRUE(serial.releases.empty());
}

// With no positions at all the order is not found. The refused WLAN order is also deleted through
// the link, and bSaveLOG writes the reason to the serial log instead of the status lines.
TEST_F(ReleaseCheck, RefusalDeletesTheWlanOrderAndWritesTheSerialLog)
{
    form.bSaveLOG = true;
    AddRequest(QStringLiteral("4711"), QStringLiteral("1,000"), QStringLiteral("12"), QStringLiteral("1"),
               QStringLiteral("010"), {}, QStringLiteral("UDP"));

    form.AuftragsfreigabePruefen();

    ASSERT_EQ(wlan.kordalDeletes.size(), 1u);
    EXPECT_EQ(wlan.kordalDeletes[0].Auftragsnummer, QStringLiteral("4711"));
    EXPECT_EQ(wlan.kordalDeletes[0].Freigabe, 0);  // the link's own copy is not incremented
    EXPECT_EQ(wlan.releases[0].Freigabe, 1);
    EXPECT_EQ(wlan.releases[0].FreigabeStatus, QStringLiteral("ablehnen"));
    EXPECT_EQ(serial.localData, QStringList{"ADR [12][1] = Order 4711 not found"});
    EXPECT_TRUE(status.lines.isEmpty());  // DEBUG is off
}

// Released once, the send object holds 'A' at this gateway while the row still shows "N"
// until the network's update arrives: a second request for it is released again.
TEST_F(ReleaseCheck, OrderActiveAtOwnLocationIsReleasedAgain)
{
    AddPosition(at(1, "QOVTXOM010"));
    AddRequest(QStringLiteral("4711"), QStringLiteral("1,000"), QStringLiteral("5"), QStringLiteral("2"),
               QStringLiteral("010"));
    form.AuftragsfreigabePruefen();
    AddRequest(QStringLiteral("4711"), QStringLiteral("1,000"), QStringLiteral("5"), QStringLiteral("2"),
               QStringLiteral("010"));
    // The second check finds the order already active at this gateway and releases it again rather
    // than refusing it.
    form.AuftragsfreigabePruefen();

    ASSERT_EQ(serial.releases.size(), 2u);
    EXPECT_EQ(serial.releases[1].decision, QStringLiteral("1"));
    ASSERT_EQ(orderService.sent.size(), 2u);
    EXPECT_EQ(form.ListViewActiveOrders.count(), 1);  // the same point and device: replaced
    EXPECT_EQ(wlan.kordalDeletes.size(), 1u);         // the replaced row's WLAN entry
}

TEST_F(ReleaseCheck, OrderActiveAtAnotherLocationIsRefused)
{
    // The row must show the position as new while its send object holds state A at another
    // location, so the two are built from different positions.
    Position shown = at(1, "QOVTXOM010");
    Position network = shown;
    network.state = u'A';
    network.realLocation = QStringLiteral("BRAX-00009");
    // The row still shows the position as new; its send object already holds the other
    // gateway's activation.
    IQovSend* send = MakeOrderSend(network);
    IQovSend* asShown = MakeOrderSend(shown);
    IQovOrder* shownOrder = OrderOf(asShown);
    // The row takes its send object from the network copy and its order from the shown copy. Only
    // the shown pair is deleted afterwards; send is not.
    form.RvlRowFill(-1, send, shownOrder);
    shownOrder->Delete();
    asShown->Delete();
    form.DEBUG = true;
    AddRequest(QStringLiteral("4711"), QStringLiteral("1,000"), QStringLiteral("5"), QStringLiteral("2"),
               QStringLiteral("010"));

    form.AuftragsfreigabePruefen();

    // An order active at another gateway is refused with the same text as a missing quality, and
    // nothing is sent or listed.
    EXPECT_EQ(serial.releases.at(0).decision, QStringLiteral("0"));
    EXPECT_TRUE(orderService.sent.empty());
    EXPECT_EQ(status.lines, QStringList{"ADR [4][2] = Order 4711 Quality not available"});
    EXPECT_TRUE(form.ListViewActiveOrders.isEmpty());
}

TEST_F(ReleaseCheck, PollingTimerRestoredAndOffDuringTheCheck)
{
    // Runs once with polling on and once with it off. The serial fake is reset each time, so its
    // recorded values start empty. With no position the answer is a refusal, and the rule holds
    // for it too.
    for (bool pollingBefore : {true, false}) {
        serial = FakeSerialLink();
        serial.polling = pollingBefore;
        AddRequest(QStringLiteral("4711"), QStringLiteral("1,000"), QStringLiteral("5"), QStringLiteral("2"),
                   QStringLiteral("010"));
        form.AuftragsfreigabePruefen();
        // Polling was off at the one moment of answering, and afterwards it is back to what it was
        // before.
        EXPECT_EQ(serial.pollingAtRelease, std::vector<bool>{false});
        EXPECT_EQ(serial.polling, pollingBefore);
        EXPECT_FALSE(serial.timeout);
    }
}

// Three requests: order 1000 has a SOLL cell of "x", order 2000 asks for "viel" litres, and order
// 3000 is clean.
TEST_F(ReleaseCheck, CellsThatAreNoNumbersDoNotStopTheCheck)
{
    form.DEBUG = true;
    Position broken = withOrder("1000");
    AddPosition(broken);
    // Overwrites the SOLL cell of row 1000 after the row is added, so the position itself is valid
    // but its displayed text is not.
    form.ListViewRVL.setSubItem(form.ListViewRVL.findCaption("1000"), RvlColumn::SOLL, QStringLiteral("x"));
    AddPosition(withOrder("2000"));
    AddPosition(withOrder("3000"));
    AddRequest(QStringLiteral("1000"), QStringLiteral("1,000"), QStringLiteral("1"), QStringLiteral("1"),
               QStringLiteral("010"));
    AddRequest(QStringLiteral("2000"), QStringLiteral("viel"), QStringLiteral("2"), QStringLiteral("1"),
               QStringLiteral("010"));
    AddRequest(QStringLiteral("3000"), QStringLiteral("1,000"), QStringLiteral("3"), QStringLiteral("1"),
               QStringLiteral("010"));

    form.AuftragsfreigabePruefen();

    // Last row first; each request answered once.
    ASSERT_EQ(serial.releases.size(), 3u);
    // Requests are handled from the last row up. 3000 is released, then 2000 and 1000 are refused
    // for quantity, so a bad cell refuses only its own request and the check goes on. ADR [1] and
    // [0] are devices 2 and 1 on the serial link.
    EXPECT_EQ(serial.releases[0].decision, QStringLiteral("1"));
    EXPECT_EQ(serial.releases[1].decision, QStringLiteral("0"));
    EXPECT_EQ(serial.releases[2].decision, QStringLiteral("0"));
    EXPECT_EQ(status.lines, (QStringList{"ADR [1][1] = Order 2000 Quantity not available",
                                         "ADR [0][1] = Order 1000 Quantity not available"}));
    EXPECT_TRUE(serial.polling);
    EXPECT_TRUE(form.ListViewOrderRequest.isEmpty());
}

TEST_F(ReleaseCheck, EnglishLocaleReadsDecimalPoints)
{
    // In the English locale "1.004" is read as 1.004 litres, which fits the free 1.005 of SOLL 4
    // and IST 3, while "1,004" is not read as that amount. The SOLL cell is shown with a decimal
    // point, as "4.000".
    form.Locale = QLocale(QLocale::English, QLocale::UnitedStates);
    AddPosition(amounts(4, 3));
    AddRequest(QStringLiteral("4711"), QStringLiteral("1.004"), QStringLiteral("1"), QStringLiteral("1"),
               QStringLiteral("010"));
    AddRequest(QStringLiteral("4711"), QStringLiteral("1,004"), QStringLiteral("2"), QStringLiteral("1"),
               QStringLiteral("010"));
    EXPECT_EQ(form.ListViewRVL.item(0).subItem(RvlColumn::SOLL), QStringLiteral("4.000"));

    form.AuftragsfreigabePruefen();

    ASSERT_EQ(serial.releases.size(), 2u);
    // Only device 1's request, the one written with a decimal point, is released.
    for (const SerialRelease& r : serial.releases)
        EXPECT_EQ(r.decision, r.address == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0"));
}

// A request that comes in while the check runs is left for the next check, unless it has
// waited longer than 15 seconds.
TEST_F(ReleaseCheck, RequestsAddedDuringTheCheck)
{
    AddRequest(QStringLiteral("4711"), QStringLiteral("1,000"), QStringLiteral("5"), QStringLiteral("2"),
               QStringLiteral("010"));
    // The hook runs while the check answers 4711, and now is 10:00:00. Order 5000, dated 09:59:44,
    // has waited 16 seconds, so it is answered in this same check and refused for lack of a
    // position. Order 6000, dated 09:59:50, has waited 10 seconds and stays in the list.
    serial.onRelease = [this] {
        form.ListViewOrderRequest.add(QStringLiteral("5000"),
                                      {"12.12.2026 09:59:44", "1,000", "7", "1", "010", "Meier", "7", "485"});
        form.ListViewOrderRequest.add(QStringLiteral("6000"),
                                      {"12.12.2026 09:59:50", "1,000", "8", "1", "010", "Meier", "", "485"});
    };

    form.AuftragsfreigabePruefen();

    ASSERT_EQ(serial.releases.size(), 2u);
    // The position text "7" is sent as "0007", and the same text appears in the refusal log line.
    EXPECT_EQ(serial.releases[1], (SerialRelease{"7", "5000", "0", "0007"}));
    ASSERT_EQ(form.ListViewOrderRequest.count(), 1);
    EXPECT_EQ(form.ListViewOrderRequest.item(0).caption(), QStringLiteral("6000"));
    EXPECT_TRUE(log.contains("AuftragsfreigabePruefen:Ablehnen:OrderNumber=5000 DispenserNummer=7 OrderPosition=0007"));
}

// The log lines are compared whole and in order, so adding, dropping or rewording any trace line
// breaks this test. Here 013 is released from the category position 010, with the default free
// amount of 4,005 litres.
TEST_F(ReleaseCheck, TraceOfOneRelease)
{
    AddPosition(at(1, "QOVTXOM010"));
    AddRequest(QStringLiteral("4711"), QStringLiteral("1,000"), QStringLiteral("5"), QStringLiteral("2"),
               QStringLiteral("013"));

    form.AuftragsfreigabePruefen();

    const QStringList expected = {
        "AuftragsfreigabePruefen: Freigabe=0 AuftragsMenge=0 AbgabeMenge=0.",
        "AuftragsfreigabePruefen:in ListViewOrderRequest suchen:count=1",
        "AuftragsfreigabePruefen:ListViewOrderRequest: Auftragsnummer=4711 DispenserNummer=5 DispenserPosition=0 "
        "DispenserPoint=2 Quality=013 BedienerNummer=Meier AuftragsMenge=0 AbgabeMenge=1 Datum=12.12.2026 10:00:00 "
        "KOMM=485.",
        "AuftragsfreigabePruefen:in ListViewRVL suchen=4711 ListViewRVL:Count=1",
        "ViewRVL:4711 Status:N",
        "AuftragsfreigabePruefen=OK:QOVTXOM010 QOVTXOM10 Freimenge=4,005 OrderLiter=1",
        "AuftragsfreigabePruefen:Auftrag im RVL auf ACTIV setzen",
        "AuftragsfreigabePruefen:Start:laufende Abgabe in ListViewActiveOrders loeschen=25",
        "AuftragsfreigabePruefen:AuftragsfreigabePruefen:in ListViewActiveOrders eintragen: Auftragsnummer=4711 "
        "DispenserNummer=5 DispenserPosition=0 DispenserPoint=2 Quality=013 Status=A "
        "FreigabeGrund=\"Auftrag freigegeben\" BedienerNummer=Meier AuftragsMenge=0 AbgabeMenge=1 "
        "Datum=12.12.2026 Zeit=10:00:00 KOMM=485.",
        "AuftragsfreigabeFreigeben: Auftragsnummer=4711 DispenserNummer=5 DispenserPosition=0 DispenserPoint=2 "
        "Quality=013 Status=A Freigabe=1 FreigabeStatus=freigegeben FreigabeGrund=\"Auftrag freigegeben\" "
        "BedienerNummer=Meier AuftragsMenge=0 AbgabeMenge=1 Datum=12.12.2026 Zeit=10:00:00 KOMM=485.",
        "AuftragsfreigabePruefen_________________ende.",
    };
    EXPECT_EQ(log.lines, expected);
}

// A check asked for while one runs comes after it: every request is answered once.
TEST_F(ReleaseCheck, CheckAskedForDuringACheckRunsAfterIt)
{
    // The hook adds order 5000 and asks for a check while the first check is answering. 5000 is
    // younger than 15 seconds, so the first check leaves it and the deferred second check answers
    // it. The two "ende" lines show two separate runs.
    serial.onRelease = [this] {
        AddRequest(QStringLiteral("5000"), QStringLiteral("1,000"), QStringLiteral("7"), QStringLiteral("1"),
                   QStringLiteral("010"));
        form.AuftragsfreigabePruefen();
    };
    AddRequest(QStringLiteral("4711"), QStringLiteral("1,000"), QStringLiteral("5"), QStringLiteral("2"),
               QStringLiteral("010"));
    AddRequest(QStringLiteral("4712"), QStringLiteral("1,000"), QStringLiteral("6"), QStringLiteral("2"),
               QStringLiteral("010"));

    form.AuftragsfreigabePruefen();

    std::vector<QString> answered;
    for (const SerialRelease& r : serial.releases)
        answered.push_back(r.order);
    // 4712 comes before 4711 because the list is worked from the last row up.
    EXPECT_EQ(answered, (std::vector<QString>{"4712", "4711", "5000"}));
    EXPECT_TRUE(form.ListViewOrderRequest.isEmpty());
    EXPECT_EQ(log.lines.count("AuftragsfreigabePruefen_________________ende."), 2);
}

// The request timer runs the check once, which answers the request and saves the lists.
TEST_F(ReleaseCheck, RequestTimerRunsTheCheckAndTheListsAreSaved)
{
    AddPosition(at(1, "QOVTXOM010"));
    AddRequest(QStringLiteral("4711"), QStringLiteral("1,000"), QStringLiteral("5"), QStringLiteral("2"),
               QStringLiteral("010"));
    EXPECT_EQ(form.TimerOrderRequest.Interval(), 15000);
    form.TimerOrderRequest.setEnabled(true);

    // One firing runs the check and leaves the timer disabled, so it does not fire again until
    // something enables it.
    form.TimerOrderRequest.fire();

    EXPECT_FALSE(form.TimerOrderRequest.Enabled());
    EXPECT_EQ(serial.releases.size(), 1u);
    // A new form loading from the same data directory gets the active row back with the same
    // sub-items, so the check saved the lists before returning.
    TFormMain restarted;
    restarted.DirUserData = form.DirUserData;
    restarted.LoadOrderLists();
    ASSERT_EQ(restarted.ListViewActiveOrders.count(), 1);
    EXPECT_EQ(restarted.ListViewActiveOrders.item(0).subItems(), form.ListViewActiveOrders.item(0).subItems());
}

}  // namespace
