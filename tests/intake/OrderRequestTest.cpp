// A dispenser's release request: the request row, the query, and zero-padded order numbers.
#include "IntakeFixture.h"

using namespace intaketest;
namespace Col = korvel::RequestColumn;

TEST_F(IntakeTest, RequestIsEnteredAndItsOrderQueriedWithPositionOrAll)
{
    // The record carries KOMM 485 into the request.
    korvel::TOrderClass record;
    record.KOMM = QStringLiteral("485");
    // The arguments map to the log line: order, amount, dispenser, place, quality, user, an empty
    // position, then KOMM.
    form.AUFTRAGSABFRAGE(QStringLiteral("4711"), 2.5, QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("013"),
                         QStringLiteral("Meier"), QStringLiteral(""), QStringLiteral("485"), record);
    ASSERT_EQ(form.ListViewOrderRequest.count(), 1);
    const korvel::ListItem& row = form.ListViewOrderRequest.item(0);
    EXPECT_EQ(row.caption(), "4711");
    // The row starts with the current time in the form's locale, then the amount with three
    // decimals (2.5 becomes "2,500"). The remaining columns are passed through.
    EXPECT_EQ(row.subItems(),
              QStringList({korvel::LocalDateTimeText(now, form.Locale), "2,500", "3", "2", "013", "Meier", "", "485"}));
    // The request timer starts so that the release check still runs if no answer arrives.
    EXPECT_TRUE(form.TimerOrderRequest.Enabled());
    EXPECT_TRUE(log.contains("AUFTRAGSABFRAGE:Auftrag=4711 Pos= Abgabemenge=2,500 DispenserNummer=3 Stelle=2 "
                             "Quality=013 Username=Meier KOMM=485"));
    EXPECT_TRUE(log.contains("AUFTRAGSABFRAGE in ListViewOrderRequest eintragen..."));

    form.AUFTRAGSABFRAGE(QStringLiteral("4711"), 1, QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("013"),
                         QStringLiteral("Meier"), QStringLiteral("3"), QStringLiteral("UDP"), record);
    // An empty position queries all positions (-5). Position "3" queries position 3 of the same
    // order.
    EXPECT_EQ(services.queries, (std::vector<Query>{{u'5', "4711", -2, -5}, {u'5', "4711", -2, 3}}));
}

// Controllers send eleven characters and may pad with zeros or blanks; the network knows
// the order without them. Row, query and the release check must agree on one text.
TEST_F(IntakeTest, ZeroOrBlankPaddedOrderNumbersQueryAndMatchTheNetworkOrder)
{
    // Three spellings of order 12345: zero-padded, blank-padded and bare.
    const QString forms[] = {QStringLiteral("00000012345"), QStringLiteral("      12345"), QStringLiteral("12345")};
    for (const QString& sent : forms) {
        SCOPED_TRACE(sent.toStdString());
        // The form is reused across spellings, so everything one pass records is cleared first.
        services.queries.clear();
        services.sent.clear();
        serial.releases.clear();
        form.ListViewRVL.clear();
        AddPosition(At("12345", 1, "QOVTXOM013").Soll(4));
        form.AUFTRAGSABFRAGE(sent, 2, QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("013"),
                             QStringLiteral("Meier"), QString(), QStringLiteral("485"), {});
        // The row shows the padding stripped, so it matches the network position added above.
        EXPECT_EQ(form.ListViewOrderRequest.item(0).caption(), "12345");
        EXPECT_EQ(services.queries, (std::vector<Query>{{u'5', "12345", -2, -5}}));
        // Nominal 4 covers the requested 2, so the check releases (decision "1") and sends state
        // 'A' for the position.
        form.AuftragsfreigabePruefen();
        ASSERT_EQ(serial.releases.size(), 1u);
        EXPECT_EQ(serial.releases[0].decision, "1") << "released, not refused as not found";
        ASSERT_EQ(services.sent.size(), 1u);
        EXPECT_EQ(services.sent[0].state, u'A');
        // Clears the active orders so the next spelling starts without this pass's release.
        form.ListViewActiveOrders.clear();
    }
    // All zeros normalises to "0", not to an empty text.
    EXPECT_EQ(korvel::TFormMain::NormaliseOrderNumber(QStringLiteral("00000000000")), "0");
}

TEST_F(IntakeTest, RequestWithoutOrderNumberIsNotAQueryForEveryOrder)
{
    // Neither a blank order nor "*" may be queried, since "*" would fetch every order.
    form.AUFTRAGSABFRAGE(QStringLiteral("           "), 2, QStringLiteral("3"), QStringLiteral("2"),
                         QStringLiteral("013"), QStringLiteral("Meier"), QString(), QStringLiteral("485"), {});
    form.AUFTRAGSABFRAGE(QStringLiteral("*"), 2, QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("013"),
                         QStringLiteral("Meier"), QString(), QStringLiteral("485"), {});
    EXPECT_TRUE(services.queries.empty());
    // Both rows stay for the release check.
    EXPECT_EQ(form.ListViewOrderRequest.count(), 2) << "left to the release check, which refuses them";
    form.AuftragsfreigabePruefen();
    ASSERT_EQ(serial.releases.size(), 2u);
    // The blank order is refused with decision "0".
    EXPECT_EQ(serial.releases[0].decision, "0");
}

TEST_F(IntakeTest, UpdateEndOfTheAnswerReleasesAndWithoutAnswerTheTimerDoes)
{
    AddPosition(At("4711", 1, "QOVTXOM013").Soll(4));
    form.AUFTRAGSABFRAGE(QStringLiteral("4711"), 2, QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("013"),
                         QStringLiteral("Meier"), QString(), QStringLiteral("485"), {});
    // The update end for order 4711 answers the request. The release check runs at once and the
    // timer stops.
    services.orderRecords = {MakeRecord(u'E', u'5', "4711", -5)};
    form.WmQov(QOV_DATA_WAITING, 0);
    ASSERT_EQ(serial.releases.size(), 1u);
    EXPECT_EQ(serial.releases[0].decision, "1");
    EXPECT_FALSE(form.TimerOrderRequest.Enabled());

    // No answer: the request timer runs the check (fired here instead of waiting 15 s).
    form.AUFTRAGSABFRAGE(QStringLiteral("4711"), 1, QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("013"),
                         QStringLiteral("Meier"), QString(), QStringLiteral("485"), {});
    // A second request with no answer restarts the 15000 ms timer. Firing it runs the check and
    // empties the request list.
    EXPECT_TRUE(form.TimerOrderRequest.Enabled());
    EXPECT_EQ(form.TimerOrderRequest.Interval(), 15000);
    form.TimerOrderRequest.fire();
    EXPECT_EQ(serial.releases.size(), 2u);
    EXPECT_EQ(form.ListViewOrderRequest.count(), 0);
}
