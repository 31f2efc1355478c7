// TFormUDP's main-thread steps with a fake main form and a recording order heart: unit
// registry, requests by mode, dispensing data with its acknowledgement, expiry, drops.
#include "WlanFixture.h"

#include <QFile>

using namespace wlantest;

namespace {

// The host, heart, unit, clock and message helpers come from WlanTest; answers counts AnswerDone
// signals, so a test can show that nothing was sent to a unit.
class FormUdp : public WlanTest {
protected:
    int answers = 0;
    FormUdp()
    {
        QObject::connect(form.get(), &TFormUDP::AnswerDone, [this] { ++answers; });
    }
    const ListItem& orderRow(int row = 0) { return host.orders.item(row); }
};

}  // namespace

// The registry already holds unit 0815 with ID 4, so the announcing unit lands in row 1 and gets
// ID 5; its row takes firmware, sender IP, WLAN value and receive time.
TEST_F(FormUdp, AnnouncementRegistersTheUnitAndGetsTypeOneAnswer)
{
    host.registry.add(QStringLiteral("0815"), {"Kordal", "4", "013", "V1", "127.0.0.5", "-50", "x"});
    announce();
    ASSERT_TRUE(unit.waitFor(1));
    const QString body = QStringLiteral("1 192.0.2.10 4711 101226 150405 0 ");
    EXPECT_EQ(unit.lines()[0], body + CRC16Hex(body) + "\r\n");
    EXPECT_EQ(unit.sent()[0].host, "127.0.0.1") << "to the sender";
    EXPECT_EQ(unit.sent()[0].port, "40001") << "at its UDP source port";

    const int row = host.registry.findCaption(QStringLiteral("4711"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(host.registry.item(row).subItems(),
              QStringList({"Kordal", "5", "011", "V1.2", "127.0.0.1", "-60", "10.12.2026 15:04:05"}));

    // A second announcement: firmware, IP, WLAN and time change; ID and quality stay.
    host.registry.setSubItem(row, KordalColumn::QUALITY, QStringLiteral("017"));
    // Moving the clock by a minute shows in the last column, so the row's time comes from the
    // fixture's clock.
    now = now.addSecs(60);
    receive(message({"DVXNG", "1", "3", "4711", "0", "V2.0", "3F", "-40", "11"}));
    ASSERT_TRUE(unit.waitFor(2));
    // Still two rows: a known works number updates its row in place.
    EXPECT_EQ(host.registry.count(), 2);
    EXPECT_EQ(host.registry.item(row).subItems(),
              QStringList({"Kordal", "5", "017", "V2.0", "127.0.0.1", "-40", "10.12.2026 15:05:05"}));

    // Written to "Kordal.stm" (shortly after, once for both announcements) and read back.
    korvel::ListView restored;
    QString error;
    // The state file is written some time after the changes, so this polls until the loaded copy
    // has both rows and the second firmware; an earlier copy could still show the first one.
    ASSERT_TRUE(pumpUntil([&] {
        return LoadKordalRegistry(restored, form->StateFilePath(), &error) && restored.count() == 2 &&
               restored.item(1).subItem(KordalColumn::FIRMWARE) == "V2.0";
    })) << error.toStdString();
    ASSERT_EQ(restored.count(), 2);
    EXPECT_EQ(restored.item(1).subItems(), host.registry.item(1).subItems());
}

TEST_F(FormUdp, RejectedMessagesChangeNothingAndAreCounted)
{
    const QByteArray good = message({"DVXNG", "1", "3", "4711", "0", "V1", "3F", "-60", "11"});
    QByteArray badCrc = good;
    // Swapping the last digit between 0 and 1 breaks the checksum whatever that digit was.
    badCrc[badCrc.size() - 1] = badCrc.back() == '0' ? '1' : '0';
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"garbage", QByteArray("hello gateway"), "kein DVXNG"},
        {"oversize", QByteArray("DVXNG") + QByteArray(2000, '@'), "zu lang"},
        {"bad checksum", badCrc, "CRC falsch"},
        {"unit type 5", message({"DVXNG", "1", "5", "4711", "0", "V1", "3F", "-60", "11"}), "unbekannter Gerätetyp"},
        {"data without date and time", message({"DVXNG", "2", "3", "4711", "1", "4712", "1", "900", "17"}),
         "Felder fehlen"},
    };
    // Each datagram is counted once under its own reason, even though one fixture receives them
    // all in a row.
    for (const auto& c : cases) {
        receive(c.bytes);
        EXPECT_EQ(form->Drops.total(QString::fromUtf8(c.reason)), 1) << c.name;
    }
    settle();
    EXPECT_EQ(host.registry.count(), 0);
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(host.logged(QStringLiteral("UDP-DROP:kein DVXNG")));

    // A full registry takes no new unit; known units go on.
    for (int i = 0; i < TFormUDP::MaxKordalUnits; ++i)
        host.registry.add(QStringLiteral("U%1").arg(i), {"Kordal", QString::number(i + 1), "011"});
    // 4711 is not among the filled rows, so it is refused; U7 is one of them.
    announce(QStringLiteral("4711"));
    EXPECT_EQ(form->Drops.total(QStringLiteral("Geräteliste voll")), 1);
    EXPECT_EQ(host.registry.count(), TFormUDP::MaxKordalUnits);
    announce(QStringLiteral("U7"));
    EXPECT_TRUE(unit.waitFor(1)) << "a known unit is still answered";
    // Emptied so the next check shows that the own-address datagram registers nothing.
    host.registry.clear();

    // The gateway's own datagrams are not even counted.
    form->ReceiveDatagram(good, QHostAddress(QStringLiteral("192.0.2.10")), 1000);
    settle();
    EXPECT_EQ(host.registry.count(), 0);
}

TEST_F(FormUdp, RequestsByMode)
{
    // Each row sets mode and network, then expects an immediate answer code (1 refuses, 2 allows),
    // whether an order row with status R stays, and how many requests reach the order heart; mode
    // 0 without a network refuses at once yet keeps the row.
    const struct {
        const char* name;
        int mode;
        bool network;
        int code;  // 0: no answer now
        bool row;
        int heartCalls;
    } cases[] = {
        {"refuse all", 2, true, 1, false, 0},
        {"allow all", 1, false, 2, true, 0},
        {"check, no network", 0, false, 1, true, 0},
        {"check through network", 0, true, 0, true, 1},
    };
    // The fixture lives through all cases, so orders, heart requests, unit lines and the answer
    // count are reset before each.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.mode = c.mode;
        host.network = c.network;
        host.orders.clear();
        heart.requests.clear();
        unit.clear();
        answers = 0;
        announce();
        ASSERT_TRUE(unit.waitFor(1));
        receive(request(QStringLiteral("4712")));
        settle();
        if (c.code) {
            ASSERT_TRUE(unit.waitFor(2));
            EXPECT_EQ(unit.lines()[1], answer9(c.code, QStringLiteral("4712")));
        } else {
            EXPECT_EQ(answers, 1) << "only the announcement's answer";
        }
        EXPECT_EQ(host.orders.count(), c.row ? 1 : 0);
        if (c.row) {
            EXPECT_EQ(orderRow().subItem(KordalOrderColumn::STATUS), "R");
        }
        ASSERT_EQ(int(heart.requests.size()), c.heartCalls);
    }
    // The checked request went to the order heart as a "UDP" request with the unit's quality.
    const auto& r = heart.requests.back();
    EXPECT_EQ(r.order, "4712");
    EXPECT_EQ(r.terminal, "4711");
    EXPECT_EQ(r.point, "0");
    EXPECT_EQ(r.quality, "011");
    EXPECT_EQ(r.user, "Name17");
    EXPECT_EQ(r.position, "1");
    EXPECT_EQ(r.komm, "UDP");
    EXPECT_DOUBLE_EQ(r.amount, 5.0);
}

// The unit sent the order with leading zeros and the decision comes back without them and without
// a client IP, yet the code-2 answer still reaches the unit: the address is looked up by dispenser
// number among registered units.
TEST_F(FormUdp, ReleaseFromTheOrderHeartGoesToTheUnitsRegisteredAddress)
{
    host.network = true;
    announce();
    ASSERT_TRUE(unit.waitFor(1));
    receive(request(QStringLiteral("00000004712")));
    ASSERT_EQ(heart.requests.size(), 1u);
    TOrderClass decision = heart.requests[0].record;
    decision.Auftragsnummer = QStringLiteral("4712");  // the order heart drops leading zeros
    decision.Freigabe = 2;
    decision.ClientIP.clear();
    form->AUFTRAGSFREIGABE(decision);
    ASSERT_TRUE(unit.waitFor(2));
    EXPECT_EQ(unit.lines()[1], answer9(2, QStringLiteral("4712")));

    // A refusal deletes the order row, whatever zeros the unit sent.
    ASSERT_EQ(host.orders.count(), 1);
    form->ListViewKordalOrderDelete(decision);
    EXPECT_EQ(host.orders.count(), 0);

    // A unit nobody knows has no address: the answer fails and is logged.
    decision.DispenserNummer = QStringLiteral("9999");
    form->AUFTRAGSFREIGABE(decision);
    settle();
    EXPECT_TRUE(host.logged(QStringLiteral("SendTCP.Execute.Exception:Auftragsnummer=4712")));
}

TEST_F(FormUdp, DispensingDataAreAcknowledgedOnlyOnceStored)
{
    announce();
    ASSERT_TRUE(unit.waitFor(1));
    receive(data(QStringLiteral("4712"), QStringLiteral("5250")));
    // One report reaches the order heart at once, with 5250 ml turned into 5.25; the answer waits
    // until whenStored is called.
    ASSERT_EQ(heart.reports.size(), 1u);
    const ReportCall& call = heart.reports[0];
    EXPECT_EQ(call.adr, "4711");
    EXPECT_EQ(call.point, "2");
    EXPECT_EQ(call.status, "3");
    EXPECT_DOUBLE_EQ(call.amount, 5.25);
    EXPECT_EQ(call.order, "4712");
    EXPECT_EQ(call.operatorNumber, "17");
    EXPECT_EQ(call.date, "101226");
    EXPECT_EQ(call.time, "150405");
    settle();
    EXPECT_EQ(answers, 1) << "no acknowledgement before the row is durable";

    // The unit repeats before the store: not reported again, acknowledged with the store.
    receive(data(QStringLiteral("4712"), QStringLiteral("5250")));
    EXPECT_EQ(heart.reports.size(), 1u);
    // The repeat was held while the store was pending: whenStored sends code 3 once per received
    // copy, and PendingStores returns to zero.
    heart.reports[0].whenStored();
    ASSERT_TRUE(unit.waitFor(3));
    EXPECT_EQ(unit.lines()[1], answer9(3, QStringLiteral("4712")));
    EXPECT_EQ(unit.lines()[2], unit.lines()[1]);
    EXPECT_EQ(form->PendingStores(), 0);

    // Once the database holds it, a repeat is only acknowledged.
    host.stored.insert(DispensingIdentity{"4711", "2", "4712", "101226", "150405", 5250}.key());
    receive(data(QStringLiteral("4712"), QStringLiteral("5250")));
    ASSERT_TRUE(unit.waitFor(4));
    EXPECT_EQ(heart.reports.size(), 1u);
    EXPECT_EQ(host.refreshes, 3);
    EXPECT_EQ(host.registry.item(0).subItem(KordalColumn::QUALITY), "013") << "message 3's product";
}

// storeAtOnce skips the whenStored step. The two datagrams differ only in the seconds of their
// time and count as separate dispensings, so identity is not rounded to the minute.
TEST_F(FormUdp, TwoDispensingsOfOneOrderInOneMinuteAreTwo)
{
    heart.storeAtOnce = true;
    announce();
    receive(data(QStringLiteral("4712"), QStringLiteral("1000"), QStringLiteral("150405")));
    receive(data(QStringLiteral("4712"), QStringLiteral("1000"), QStringLiteral("150459")));
    EXPECT_EQ(heart.reports.size(), 2u);
    ASSERT_TRUE(unit.waitFor(3));
}

TEST_F(FormUdp, QuantityThresholdAndOrdersOutsideTheActiveList)
{
    heart.storeAtOnce = true;
    announce();
    ASSERT_TRUE(unit.waitFor(1));
    // 400 ml is below the threshold and 500 ml is not: the limit is inclusive at 500.
    receive(data(QStringLiteral("4712"), QStringLiteral("400")));
    settle();
    EXPECT_TRUE(heart.reports.empty()) << "below 0.5 l: not reported";
    EXPECT_TRUE(host.logged(QStringLiteral("AbgabedatenSicherung:Menge<500ml")));
    EXPECT_EQ(answers, 1);

    receive(data(QStringLiteral("4712"), QStringLiteral("500")));
    ASSERT_EQ(heart.reports.size(), 1u) << "0.5 l is reported";
    ASSERT_TRUE(unit.waitFor(2));

    // Not among the active orders: reported and stored, but not acknowledged.
    heart.position = QStringLiteral("0000");
    receive(data(QStringLiteral("4713"), QStringLiteral("900")));
    settle();
    EXPECT_EQ(heart.reports.size(), 2u);
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(form->PendingStores(), 0);
}

TEST_F(FormUdp, OrderRowsExpire)
{
    host.mode = 1;
    announce();
    receive(request(QStringLiteral("4712")));
    receive(request(QStringLiteral("4713")));
    ASSERT_EQ(host.orders.count(), 2);
    heart.storeAtOnce = true;
    receive(data(QStringLiteral("4713"), QStringLiteral("900")));
    const int finished = host.orders.findCaption(QStringLiteral("4711"));
    ASSERT_GE(finished, 0);

    // Order rows expire by age: the finished row is gone after more than 180 s, the open one only
    // after more than 1800 s; each step runs the expiry timer by hand at the new clock time.
    const struct {
        int afterSecs;
        int rowsLeft;
    } steps[] = {{180, 2}, {181, 1}, {1800, 1}, {1801, 0}};
    const QDateTime start = now;
    for (const auto& s : steps) {
        now = start.addSecs(s.afterSecs);
        form->TimerDeleteKordalRequestTimer();
        EXPECT_EQ(host.orders.count(), s.rowsLeft) << s.afterSecs;
        if (s.rowsLeft == 1) {
            EXPECT_EQ(orderRow().subItem(KordalOrderColumn::ORDER), "4712") << "the finished order went first";
        }
    }
    EXPECT_EQ(host.labelCleared, 2);
}
