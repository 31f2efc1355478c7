// kordal-peer's unit against TFormUDP over real loopback sockets: the two codecs, written
// apart, agree; the peer's checks catch lines a unit would reject; the link's own port.
#include "FreePort.h"
#include "WlanFixture.h"

#include "KordalUnit.h"
#include "wlan/DvxngAnswer.h"

#include <QUdpSocket>

using namespace wlantest;
namespace kp = korvel::kordalpeer;

TEST(KordalPeerChecks, AnswerLineRules)
{
    // Pins the checksum routine to a fixed value for this digit string, so a change to its
    // algorithm or to the case of its hex output fails here first.
    EXPECT_EQ(kp::Checksum("123456789"), "BB3D");
    // A well-formed type 9 answer for unit 4711 with code 2, ending in CR LF as a unit reads it;
    // the cases below change one part of it at a time.
    const QByteArray good = BuildAnswerType9("10.0.0.1", "4711", 2, "4712", "1").toLatin1() + "\r\n";
    QByteArray lower = good;
    // The last six bytes are the four checksum characters followed by CR LF, so only the checksum
    // is lower-cased.
    lower.replace(lower.size() - 6, 4, lower.mid(lower.size() - 6, 4).toLower());
    const struct {
        const char* name;
        QByteArray line;
        bool ok;
    } cases[] = {
        {"gateway's type 9", good, true},
        {"gateway's type 1", BuildAnswerType1("10.0.0.1", "4711", QDateTime::currentDateTime()).toLatin1() + "\r\n",
         true},
        {"no CR LF", good.left(good.size() - 2), false},
        {"lower-case checksum", lower, false},
        {"other unit", BuildAnswerType9("10.0.0.1", "4712", 2, "4712", "1").toLatin1() + "\r\n", false},
        {"code 4", BuildAnswerType9("10.0.0.1", "4711", 4, "4712", "1").toLatin1() + "\r\n", false},
        {"empty line", "\r\n", false},
    };
    // Every line is checked as unit 4711 would check it, so the line addressed to 4712 must fail
    // even though its framing is sound.
    for (const auto& c : cases)
        EXPECT_EQ(kp::CheckAnswer(c.line, "4711").ok(), c.ok) << c.name;
}

TEST(KordalPeerChecks, PeerMessagesDecodeInTheGatewaysCodec)
{
    kp::UnitIdentity id;
    kp::Dispensing d;
    d.status = 1;
    d.order = "4712";
    d.quantityMl = 5250;
    d.product = 7;
    d.point = 2;
    d.when = QDateTime(QDate(2026, 12, 10), QTime(15, 4, 5));
    // Each message must decode in the gateway's own codec with the blank flag both off and on.
    for (bool blank : {false, true}) {
        const DvxngDecoded m = DecodeDvxngMessage(QString::fromLatin1(kp::RequestOrData(id, d, blank)));
        ASSERT_TRUE(m.ok()) << blank;
        EXPECT_EQ(m.message.number, 3);
        // The dispensing's time 15:04:05 travels as hhmmss, hence "150405".
        EXPECT_EQ(m.message.time, "150405");
        EXPECT_DOUBLE_EQ(m.message.quantityMl, 5250);
        EXPECT_TRUE(DecodeDvxngMessage(QString::fromLatin1(kp::Announcement(id, blank))).ok());
    }
}

TEST_F(WlanTest, PeerUnitTalksToTheLinkOverSockets)
{
    const quint16 port = korvel::testing::portFreeForUdpAndTcp();
    form->SetDefaultPort(port);
    // Replaces the fixture's recorder with real TCP lines, so the link's answers reach the peer's
    // listener.
    form->SetAnswerSender(
        [](const QString& h, const QString& p, const QString& line) { return SendTCPLine(h, p, line); });
    ASSERT_TRUE(form->UDPAktivieren(true));
    host.mode = 1;
    // RVL_ORDER_MESSAGE then runs the store callback at once, so a report counts as stored without
    // a further step from the test.
    heart.storeAtOnce = true;

    kp::UnitConfig config;
    config.gatewayPort = port;
    kp::KordalUnit peer(config);
    QString error;
    ASSERT_TRUE(peer.start(&error)) << error.toStdString();
    // answers(n) keeps pumping events until the peer holds at least n answers, or pumpUntil gives
    // up.
    auto answers = [&](size_t n) { return pumpUntil([&] { return peer.answers().size() >= n; }); };

    peer.sendAnnouncement();
    ASSERT_TRUE(answers(1));
    EXPECT_EQ(peer.answers()[0].type, 1);
    EXPECT_EQ(host.registry.item(0).subItem(KordalColumn::IP), "127.0.0.2");

    kp::Dispensing d;
    d.order = "4712";
    d.quantityMl = 2000;
    d.when = QDateTime::currentDateTime();
    peer.send(d);
    ASSERT_TRUE(answers(2));
    EXPECT_EQ(peer.answers()[1].code, 2);

    d.status = 1;
    peer.send(d);
    ASSERT_TRUE(answers(3));
    // With status 1, the same dispensing is answered with code 3 instead of the request's code 2.
    EXPECT_EQ(peer.answers()[2].code, 3);
    // Now in the database: the unit's repeat is recognised by the dispensing's identity.
    host.stored.insert(
        DispensingIdentity{"4711", "0", "4712", d.when.toString("ddMMyy"), d.when.toString("hhmmss"), 2000}.key());
    // The repeat carries the same unit, order, day, time and 2000 ml, so its key equals the one
    // just inserted and DispensingStored finds it.
    peer.repeat();
    ASSERT_TRUE(answers(4));
    EXPECT_EQ(peer.answers()[3].code, 3);
    EXPECT_EQ(heart.reports.size(), 1u) << "the repeat is only acknowledged";
    EXPECT_TRUE(peer.violations().isEmpty()) << peer.violations().join("; ").toStdString();
}

TEST_F(WlanTest, PortHeldByAnotherProgramIsLoggedAndTheLinkStaysOff)
{
    QUdpSocket other;
    // Port 0 lets the system choose a free port, which this socket then holds for the rest of the
    // test.
    ASSERT_TRUE(other.bind(QHostAddress::AnyIPv4, 0));
    form->SetDefaultPort(other.localPort());
    // Binding must fail, and the link must stay inactive with its request timer off and the
    // exception logged.
    EXPECT_FALSE(form->UDPAktivieren(true));
    EXPECT_FALSE(form->Active());
    EXPECT_FALSE(form->TimerDeleteKordalRequest.Enabled());
    EXPECT_TRUE(host.logged(QStringLiteral("UDP-EXCEPTION: ")));
}

TEST_F(WlanTest, OversizeDatagramOnTheSocketIsDiscardedAndTheNextOneRead)
{
    const quint16 port = korvel::testing::portFreeForUdpAndTcp();
    form->SetDefaultPort(port);
    ASSERT_TRUE(form->UDPAktivieren(true));
    QUdpSocket sender;
    ASSERT_TRUE(sender.bind(QHostAddress::LocalHost, 0));
    // These 5 + 4000 bytes must be counted as a single "zu lang" drop and must not stop the
    // announcement sent after them.
    sender.writeDatagram(QByteArray("DVXNG") + QByteArray(4000, '@'), QHostAddress::LocalHost, port);
    sender.writeDatagram(message({"DVXNG", "1", "3", "4711", "0", "V1.2", "3F", "-60", "11"}), QHostAddress::LocalHost,
                         port);
    ASSERT_TRUE(unit.waitFor(1)) << "the announcement after the oversize datagram";
    EXPECT_EQ(form->Drops.total(QStringLiteral("zu lang")), 1);
    EXPECT_EQ(host.registry.count(), 1);
}
