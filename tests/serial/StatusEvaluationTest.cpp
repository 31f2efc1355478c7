// The status evaluation and the receive handler, fed with packets directly (no port).
#include "SerialLinkFakes.h"

#include "serial/DvxTelegram.h"
#include "serial/F_FormVerbindung.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// One idle four-point block: status '0', an 11-digit order of zeros, a 5-digit quantity and a
// 3-character operator, 20 characters in all, the same layout that Block builds.
const std::string kIdleBlock = "0" + std::string(11, '0') + "00000" + "000";

// Joins the fields without checking widths, so each caller must supply exact widths or every later
// field shifts.
std::string Block(char status, const std::string& order, const std::string& qty, const std::string& op)
{
    return std::string(1, status) + order + qty + op;
}

// Address character, "t", four blocks, date 131226, time 1430.
std::string FourPoint(char address, const std::string& b1, const std::string& b2 = kIdleBlock,
                      const std::string& b3 = kIdleBlock, const std::string& b4 = kIdleBlock)
{
    return std::string{address, 't'} + b1 + b2 + b3 + b4 + "131226" + "1430";
}

std::string Record(char point, char status, const std::string& order, const std::string& pos, const std::string& qty,
                   const std::string& op)
{
    // One list record: point, status, 11-digit order, 4-digit position, 6-digit quantity and
    // 4-digit operator, 27 characters.
    return std::string{point, status} + order + pos + qty + op;
}

std::string List(char address, const std::vector<std::string>& records)
{
    // The record count is a single character, so more than nine records would not give a digit.
    std::string body{address, 'i', static_cast<char>('0' + records.size())};
    for (const auto& r : records)
        body += r;
    return body + "131226" + "1430";
}

// Each test gets a link over its own temporary ini file, with the fake heart attached in the
// constructor so the evaluation has somewhere to report.
class StatusEvaluationTest : public testing::Test {
protected:
    StatusEvaluationTest() { link.SetOrderHeart(&heart); }

    void Receive(const std::string& body)
    {
        // Framed and followed by CR LF like line traffic, and passed without the simulated flag.
        link.DataPacketStringPacket(QByteArray::fromStdString(dvx::FrameTelegram(body) + "\r\n"));
    }
    QStringList Queued() const
    {
        QStringList bodies;
        // Drops the first character of each send-list entry, so only the telegram body is
        // compared.
        for (const QString& e : link.SENDELISTE().entries())
            bodies << e.mid(1);
        return bodies;
    }
    bool Logged(const QString& text) const { return host.log.join('\n').contains(text); }

    QTemporaryDir dir;
    FakeSerialHost host;
    FakeOrderHeart heart;
    // Declared after dir, host and heart because members initialise in declaration order, and the
    // link's constructor already uses all three.
    TFormVerbindung link{host, dir.filePath("Korvel.ini")};
};

}  // namespace

TEST_F(StatusEvaluationTest, FourPointRequestGoesToTheOrderHeartOnce)
{
    // A request (status '1') in the second block, that is point 2.
    const std::string body = FourPoint('0', kIdleBlock, Block('1', "00000012345", "05000", "007"));
    Receive(body);
    // The second copy adds no call because DVX()[0][1] already holds status 1.
    Receive(body);  // repeated: the matrix already holds the request
    ASSERT_EQ(heart.count("ABFRAGE"), 1);
    const HeartCall& call = heart.calls[0];
    // The fake's order is order, terminal, point, quality, user, position, KOMM; address '0' gives
    // terminal "1", operator "007" gives user "Name7", and the four-point form has no position.
    EXPECT_EQ(call.args, (QStringList{"00000012345", "1", "2", "007", "Name7", "", "485"}));
    // "05000" is read with three decimals: 5000 / 1000 = 5.0 litres.
    EXPECT_DOUBLE_EQ(call.quantity, 5.0);
    // Row 0 for address '0' and column 1 for point 2: the matrix indexes points from zero.
    EXPECT_EQ(link.DVX()[0][1], 1);
    EXPECT_TRUE(host.status.contains("ADR [0][2] = Order request: 00000012345 / Quality[007] / 5.000 ltr"));
    EXPECT_EQ(link.OnlineState(1), 0);
}

TEST_F(StatusEvaluationTest, RunningDispensingReportsEveryPollAndSaysActiveOnce)
{
    // A running dispensing (status '2') reports its amount on every poll, while the "Order activ"
    // status text appears only once.
    for (const char* qty : {"00100", "00200", "00300"})
        Receive(FourPoint('0', kIdleBlock, Block('2', "00000012345", qty, "007")));
    ASSERT_EQ(heart.count("AMOUNT"), 3);
    EXPECT_EQ(heart.calls[2].args, (QStringList{"1", "2", "00300"}));
    EXPECT_EQ(host.status.filter("Order activ").size(), 1);
}

TEST_F(StatusEvaluationTest, FourPointEndIsReportedAndClearedWithPositionZero)
{
    // Address 'A' becomes terminal "11" and row 10, point 3 becomes column 2, and operator "0_7"
    // is reported as "0".
    heart.returnedPosition = "0002";  // not used in the four-point form
    Receive(FourPoint('A', kIdleBlock, kIdleBlock, Block('4', "00000012345", "01250", "0_7")));
    ASSERT_EQ(heart.count("MESSAGE"), 1);
    EXPECT_EQ(heart.calls[0].args, (QStringList{"11", "3", "4", "00000012345", "0", "131226", "1430"}));
    EXPECT_DOUBLE_EQ(heart.calls[0].quantity, 1.25);
    // The clear telegram is address, 'L', order, "0" and a zero position, whatever position the
    // heart returned.
    EXPECT_EQ(Queued(), QStringList{"AL00000012345"
                                    "0"
                                    "0000"});
    // Status 4 is an end with error.
    EXPECT_TRUE(Logged("STATUSAUSWERTUNG:Abgabe mit Fehler beendet"));
    EXPECT_EQ(link.DVX()[10][2], 4);
}

// The list form: what is called and what is queued, record by record.
TEST_F(StatusEvaluationTest, ListFormCases)
{
    // Every case uses a fresh link and heart, so the matrix state of one case cannot suppress a
    // call in the next.
    struct Case {
        const char* name;
        std::vector<std::string> telegrams;
        QString returned;
        QStringList calls;   // what of each call, in order
        QStringList queued;  // bodies
    };
    // The body is "1L" + order + "0" + position: the heart's position for list ends, or "0000"
    // when the record had none. Requests queue nothing. After the "00x2" operator the second
    // record also makes no call.
    const std::vector<Case> cases{
        {"end with a position takes the returned one",
         {List('1', {Record('3', '3', "00000012345", "0002", "001500", "0007")})},
         "0003",
         {"MESSAGE"},
         {"1L0000001234500003"}},
        {"end without a position clears with 0000",
         {List('1', {Record('3', '3', "00000012345", "0000", "001500", "0007")})},
         "0003",
         {"MESSAGE"},
         {"1L0000001234500000"}},
        {"stored dispensing from memory is reported too",
         {List('1', {Record('A', '6', "00000000815", "0002", "001500", "0003")})},
         "0002",
         {"MESSAGE"},
         {"1L0000000081500002"}},
        {"request with a position passes it on",
         {List('1', {Record('1', '1', "00000004711", "0001", "002000", "0012")})},
         "0000",
         {"ABFRAGE"},
         {}},
        {"count 0 clears the row, so the same end is reported again",
         {List('1', {Record('2', '3', "00000004711", "0001", "000100", "0012")}), List('1', {}),
          List('1', {Record('2', '3', "00000004711", "0001", "000100", "0012")})},
         "0001",
         {"MESSAGE", "MESSAGE"},
         {"1L0000000471100001", "1L0000000471100001"}},
        {"operator that is no number drops the rest",
         {List('1', {Record('1', '1', "00000004711", "0001", "002000", "00x2"),
                     Record('2', '1', "00000004712", "0001", "002000", "0012")})},
         "0000",
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeOrderHeart fresh;
        fresh.returnedPosition = c.returned;
        TFormVerbindung caseLink{host, dir.filePath("case.ini")};
        caseLink.SetOrderHeart(&fresh);
        for (const auto& t : c.telegrams)
            caseLink.DataPacketStringPacket(QByteArray::fromStdString(dvx::FrameTelegram(t) + "\r\n"));
        QStringList calls, queued;
        for (const auto& call : fresh.calls)
            calls << call.what;
        for (const QString& e : caseLink.SENDELISTE().entries())
            queued << e.mid(1);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(queued, c.queued);
    }
}

// The position the heart returns goes into the clear telegram's four-digit field; one
// that does not fit must not shift the telegram.
TEST_F(StatusEvaluationTest, ClearTelegramPositionField)
{
    struct Case {
        QString returned;
        const char* field;
        bool logged;
    };
    // Positions of up to four digits are zero-padded ("2" to "0002"), and an empty one gives
    // "0000". Anything else, including "00012" with five characters, is replaced by "0000" and
    // logged.
    const std::vector<Case> cases{
        {"2", "0002", false}, {"12", "0012", false},   {"0003", "0003", false}, {"9999", "9999", false},
        {"", "0000", false},  {"12345", "0000", true}, {"x1", "0000", true},    {"00012", "0000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.returned.toStdString());
        FakeOrderHeart fresh;
        fresh.returnedPosition = c.returned;
        host.log.clear();
        TFormVerbindung caseLink{host, dir.filePath("case.ini")};
        caseLink.SetOrderHeart(&fresh);
        caseLink.DataPacketStringPacket(QByteArray::fromStdString(
            dvx::FrameTelegram(List('1', {Record('3', '3', "00000012345", "0002", "001500", "0007")})) + "\r\n"));
        ASSERT_EQ(caseLink.SENDELISTE().size(), 1);
        // Only the last four characters vary; the prefix is address, 'L', the order and "0".
        EXPECT_EQ(caseLink.SENDELISTE().entries()[0].mid(1), QStringLiteral("1L000000123450") + c.field);
        EXPECT_EQ(Logged("passt nicht ins Telegramm"), c.logged);
    }
}

TEST_F(StatusEvaluationTest, ListRequestGivesOrderPositionAndNameToTheHeart)
{
    // Point 'A' reaches the heart as point "10", address '1' as terminal "2", and "002000" as 2.0
    // litres. The status text strips leading zeros from order and position.
    Receive(List('1', {Record('A', '1', "00000004711", "0001", "002000", "0012")}));
    ASSERT_EQ(heart.count("ABFRAGE"), 1);
    EXPECT_EQ(heart.calls[0].args, (QStringList{"00000004711", "2", "10", "007", "Name12", "0001", "485"}));
    EXPECT_TRUE(host.status.contains("ADR [1][A] = Order request: 4711 / Position: 1 / Quality[007] / 2.000 ltr"));
}

// The repeat finds the same status in the matrix, makes no call, and still writes the "no Error"
// log and monitor lines.
TEST_F(StatusEvaluationTest, UnchangedListStatusRunsTheErrorEpilogueWithoutACall)
{
    const std::string body = List('1', {Record('2', '3', "00000012345", "0000", "001500", "0007")});
    Receive(body);
    host.log.clear();
    Receive(body);
    EXPECT_EQ(heart.count("MESSAGE"), 1);
    EXPECT_TRUE(Logged("DataPacketStringPacket:no Error"));
    EXPECT_TRUE(Logged("DataPacketStringPacket:Ser-RX:no Error Data:>1i"));
    EXPECT_TRUE(host.monitor.contains("ERROR -> no Error"));
}

TEST_F(StatusEvaluationTest, RequestsAreRefusedWhileTheNetworkIsAway)
{
    // With no network, each request is answered with an 'F' telegram: address, order as received,
    // "0", then "0000" for the four-point form or the record's position for the list form. Each
    // repeat is answered again.
    host.network = false;
    const std::string four = FourPoint('0', kIdleBlock, Block('1', "  000012345", "05000", "007"));
    Receive(four);
    Receive(four);  // evaluated and refused again while the controller keeps asking
    Receive(List('1', {Record('3', '1', "00000004711", "0007", "002000", "0012")}));
    EXPECT_EQ(heart.count("ABFRAGE"), 0);
    EXPECT_EQ(Queued(), (QStringList{"0F  00001234500000", "0F  00001234500000", "1F0000000471100007"}));
    EXPECT_TRUE(host.status.contains("ADR [0][2] = No RVL network connection"));
}

TEST_F(StatusEvaluationTest, RequestWithoutOrderNumberIsOnlyNoted)
{
    // An order of all zeros gives only a status note: no heart call and no telegram.
    Receive(FourPoint('0', Block('1', "00000000000", "05000", "007")));
    EXPECT_TRUE(heart.calls.empty());
    EXPECT_TRUE(Queued().isEmpty());
    EXPECT_TRUE(host.status.contains("ADR [0][1] = RVL Network request"));
}

// A kill between the report and the durable row must leave the controller reporting.
TEST_F(StatusEvaluationTest, ClearTelegramWaitsUntilTheDispensingIsStored)
{
    // The clear telegram must wait for the store callback. Until then the queue stays empty, so a
    // controller whose dispensing was not yet stored keeps reporting it.
    heart.storeAtOnce = false;
    heart.returnedPosition = "0002";
    Receive(List('1', {Record('3', '3', "00000012345", "0002", "001500", "0007")}));
    EXPECT_EQ(heart.count("MESSAGE"), 1);
    EXPECT_TRUE(Queued().isEmpty());
    ASSERT_EQ(heart.pendingStores.size(), 1u);
    heart.pendingStores[0]();
    EXPECT_EQ(Queued(), QStringList{"1L0000001234500002"});
}

TEST_F(StatusEvaluationTest, BadTelegramsAreDroppedWithTheirErrorText)
{
    struct Case {
        std::string packet;
        const char* error;
    };
    const std::vector<Case> cases{
        {">0T<00\r\n", "wrong checksum (XX)"},
        {dvx::FrameTelegram("0x") + "\r\n", "wrong Protocol [x]"},
        {dvx::FrameTelegram("0t0") + "\r\n", "wrong telegram data"},
        {dvx::FrameTelegram("1iZ") + "\r\n", "[DVXIII/01]"},
    };
    for (const Case& c : cases) {
        host.log.clear();
        link.DataPacketStringPacket(QByteArray::fromStdString(c.packet));
        EXPECT_TRUE(Logged(QStringLiteral("DataPacketStringPacket:Ser-RX:") + c.error)) << c.packet;
    }
    EXPECT_TRUE(heart.calls.empty());
}

TEST_F(StatusEvaluationTest, LongerFourPointTelegramIsEvaluatedByItsFourPoints)
{
    // The extra block after date and time is outside the four fixed blocks, so its request at
    // order 99999 produces no call.
    Receive(FourPoint('0', kIdleBlock, Block('1', "00000012345", "05000", "007")) +
            Block('1', "00000099999", "01000", "001"));
    EXPECT_EQ(heart.count("ABFRAGE"), 1);
}

TEST_F(StatusEvaluationTest, ClearedMatrixLetsTheSameStatusBeEvaluatedAgain)
{
    const std::string body = FourPoint('0', kIdleBlock, Block('1', "00000012345", "05000", "007"));
    Receive(body);
    // Zeroing the matrix makes the identical status new again, so the second receive produces a
    // second request.
    link.Clr_DVX_Abgabe_Status_Matrix();
    EXPECT_EQ(link.DVX()[0][1], 0);
    Receive(body);
    EXPECT_EQ(heart.count("ABFRAGE"), 2);
    EXPECT_TRUE(Logged("Clr_DVX_Abgabe_Status_Matrix..."));
}
