/*
 * Checks DecodeReceivedTelegram on bodies made by the controller-side builders and framed with
 * FrameTelegram. It covers the four-point 't' form with fixed 20-character blocks and the 'i' list
 * form, whose date and time shift with the record count. It also covers acknowledgements and short
 * answers, and rejection of bad addresses, checksums, types and truncated packets. The last test
 * checks that the builders return an empty string when a field does not fit.
 */
#include "serial/DvxControllerTelegram.h"
#include "serial/DvxReceivedTelegram.h"
#include "serial/DvxTelegram.h"

#include <gtest/gtest.h>

using namespace korvel::dvx;

namespace {

// The packet stays alive beside the result that points into it.
struct Decoded {
    // Members initialise in declaration order, so packet is moved in before result decodes it;
    // swapping the two fields would decode a moved-from string.
    explicit Decoded(std::string p)
        : packet(std::move(p))
        , result(DecodeReceivedTelegram(packet))
    {
    }
    // A copy would leave its result referring to the source's packet; Decode still returns by
    // value through guaranteed elision of the prvalue.
    Decoded(const Decoded&) = delete;
    // Lets tests write r->ok() and r->telegram as if r were the DecodeResult itself.
    const DecodeResult* operator->() const { return &result; }
    std::string packet;
    DecodeResult result;
};

Decoded Decode(const std::string& body)
{
    // CR LF is appended as the line carries it, so decoding sees a whole packet.
    return Decoded(FrameTelegram(body) + "\r\n");
}

// A list record written out by hand: point, status, order, position, quantity, operator.
std::string Record(char point, char status, const char* order = "00000012345", const char* pos = "0002",
                   const char* qty = "001500", const char* op = "0007")
{
    // Each record is 1+1+11+4+6+4 = 27 characters, which fixes where date and time land after the
    // records.
    return std::string(1, point) + status + order + pos + qty + op;
}

}  // namespace

TEST(DvxReceivedTelegram, FourPointFormDecodesEveryBlock)
{
    const std::string body = BuildFourPointStatusBody(
        1,
        {{.point = 2, .status = 1, .order = "00000012345", .quantityMl = 5000, .operatorField = "007"},
         {.point = 4, .status = 3, .order = "      4711", .quantityMl = 12345, .operatorField = "120"}},
        "121226", "1430");
    // Two characters for address and type, four blocks of 20 and ten for date and time give 92.
    ASSERT_EQ(body.size(), 2u + 80 + 10);
    const Decoded r = Decode(body);
    ASSERT_TRUE(r->ok()) << r->errorText();
    const ReceivedTelegram& t = r->telegram;
    EXPECT_EQ(t.type, 't');
    EXPECT_EQ(t.address, 1);
    // Address 1 travels as the character '0'.
    EXPECT_EQ(t.addressChar, '0');
    EXPECT_EQ(t.date, "121226");
    EXPECT_EQ(t.time, "1430");
    ASSERT_EQ(t.points().size(), 4u);
    const PointReport& p2 = t.points()[1];
    EXPECT_EQ(p2.point, 2);
    EXPECT_EQ(p2.status, kReleaseRequest);
    EXPECT_EQ(p2.order(), "00000012345");
    // 5000 ml is carried as five digits, "05000".
    EXPECT_EQ(p2.quantity(), "05000");
    EXPECT_EQ(p2.quantityMl(), 5000);
    EXPECT_EQ(p2.operatorField(), "007");
    EXPECT_EQ(p2.operatorNumber(), 7);
    // block() is the 19 characters after the status: order, quantity and operator.
    EXPECT_EQ(p2.block(), "0000001234505000007");
    // The four-point form has no position field, so position() is empty.
    EXPECT_EQ(p2.position(), "");
    // The 10-character order is left-filled with one more space to 11.
    EXPECT_EQ(t.points()[3].order(), "       4711");
    // Point 1 was not given to the builder and reads as idle.
    EXPECT_EQ(t.points()[0].status, kIdle);
}

TEST(DvxReceivedTelegram, FourPointOperatorRules)
{
    struct Case {
        const char* field;
        int64_t number;
    };
    // Only an all-digit field yields its value; an underscore, letter or space anywhere gives 0.
    for (Case c : {Case{"007", 7}, {"120", 120}, {"000", 0}, {"0_7", 0}, {"___", 0}, {"abc", 0}, {" 12", 0}})
        EXPECT_EQ(FourPointOperatorNumber(c.field), c.number) << c.field;
}

TEST(DvxReceivedTelegram, FourPointBadBlockIsReportedAndTheOthersStillDecode)
{
    std::string body = BuildFourPointStatusBody(1, {{.point = 3, .status = 2, .quantityMl = 700}}, "121226", "1430");
    // Offset 2 skips address and type; block 3 begins 40 characters later with its status
    // character.
    body[2 + 2 * 20] = 'x';            // status of point 3
    // Twelve characters into block 1, past status and order, start its five quantity digits.
    body.replace(2 + 12, 5, "12a45");  // quantity of point 1
    const Decoded r = Decode(body);
    // One bad block fails the result, yet all four points are filled: the bad status reads -1, the
    // non-numeric quantity has no value, and untouched point 4 stays idle.
    EXPECT_EQ(r->errorText(), "wrong telegram data");
    ASSERT_EQ(r->telegram.points().size(), 4u);
    EXPECT_EQ(r->telegram.points()[2].status, -1);
    EXPECT_EQ(r->telegram.points()[0].quantityMl(), std::nullopt);
    EXPECT_EQ(r->telegram.points()[3].status, kIdle);
}

TEST(DvxReceivedTelegram, FourPointLayoutTooShortIsRejected)
{
    // A body one character short of 92, and one with only address and type, are both rejected.
    const std::string body = BuildFourPointStatusBody(5, {}, "121226", "1430");
    for (const std::string& wrong : {body.substr(0, body.size() - 1), std::string("4t")})
        EXPECT_EQ(Decode(wrong)->errorText(), "wrong telegram data") << wrong;
}

// A "t" telegram with a fifth block is read by the four-point positions.
TEST(DvxReceivedTelegram, LongerFourPointTelegramKeepsItsFourPoints)
{
    const std::string body = BuildFourPointStatusBody(
        5, {{.point = 2, .status = kReleaseRequest, .order = "12345", .quantityMl = 800, .operatorField = "7"}},
        "121226", "1430");
    // The extra 21 characters follow date and time; those are still read at their fixed positions
    // and only four points result.
    const auto r = Decode(body + "100000012345008000070");
    ASSERT_TRUE(r->ok()) << r->errorText();
    ASSERT_EQ(r->telegram.points().size(), 4u);
    EXPECT_EQ(r->telegram.points()[1].status, kReleaseRequest);
    EXPECT_EQ(r->telegram.points()[1].quantityMl(), 800);
    EXPECT_EQ(r->telegram.date, "121226");
    EXPECT_EQ(r->telegram.time, "1430");
}

TEST(DvxReceivedTelegram, ListFormPositionsFollowTheRecordCount)
{
    // Count 0: the date starts at position 5.
    const std::string empty = FrameTelegram("Zi0"
                                            "121226"
                                            "1430");
    EXPECT_EQ(empty.substr(4, 6), "121226");
    DecodeResult r = DecodeReceivedTelegram(empty);
    ASSERT_TRUE(r.ok()) << r.errorText();
    // Address character 'Z' decodes to 36.
    EXPECT_EQ(r.telegram.address, 36);
    EXPECT_TRUE(r.telegram.points().empty());
    EXPECT_EQ(r.telegram.date, "121226");

    // Count 3: date at position 86, time at 92.
    const std::string three =
        FrameTelegram("0i3" + Record('1', '1') + Record('A', '3', "      47110", "0000", "000000", "0000") +
                      Record('5', '6') + "311226" + "2359");
    EXPECT_EQ(three.substr(85, 6), "311226");
    EXPECT_EQ(three.substr(91, 4), "2359");
    r = DecodeReceivedTelegram(three);
    ASSERT_TRUE(r.ok()) << r.errorText();
    ASSERT_EQ(r.telegram.points().size(), 3u);
    EXPECT_EQ(r.telegram.date, "311226");
    EXPECT_EQ(r.telegram.time, "2359");
    const PointReport& first = r.telegram.points()[0];
    EXPECT_EQ(first.point, 1);
    EXPECT_EQ(first.status, kReleaseRequest);
    EXPECT_EQ(first.order(), "00000012345");
    EXPECT_EQ(first.position(), "0002");
    EXPECT_EQ(first.quantityMl(), 1500);
    EXPECT_EQ(first.operatorNumber(), 7);
    // Point character 'A' is point 10.
    EXPECT_EQ(r.telegram.points()[1].point, 10);
    EXPECT_EQ(r.telegram.points()[1].order(), "      47110");
    EXPECT_EQ(r.telegram.points()[2].status, kFromMemory);
}

TEST(DvxReceivedTelegram, ListFormRejectsBadCountsLengthsAndPoints)
{
    const std::string dt = "121226"
                           "1430";
    struct Case {
        std::string body;
        size_t pointsKept;
    };
    const Case cases[] = {
        {"0ix" + dt, 0},                                        // count not a digit
        {"0i2" + Record('1', '1') + dt, 0},                     // fewer records than counted
        {"0i1" + Record('1', '1') + Record('2', '1') + dt, 0},  // more records than counted
        {"0i2" + Record('1', '1') + Record('B', '2') + dt, 0},  // point outside 1..10: whole telegram
        {"0i2" + Record('0', '1') + Record('2', '2') + dt, 0},
        {"0i3" + Record('1', '2') + Record('2', 'x') + Record('3', '2') + dt, 1},  // bad status ends the list
        {"0i", 0},
    };
    for (const Case& c : cases) {
        const Decoded r = Decode(c.body);
        // Every list-form rejection starts with "[DVXIII/01] "; rfind at 0 tests only the start.
        EXPECT_EQ(r->errorText().rfind("[DVXIII/01] ", 0), 0u) << c.body << " -> " << r->errorText();
        // pointsKept is how many records survive the error: one before a bad status, none when a
        // point lies outside the range.
        EXPECT_EQ(r->telegram.points().size(), c.pointsKept) << c.body;
    }
    // Non-numeric operator or quantity is left to the evaluation, which knows the status.
    const Decoded r = Decode("0i1" + Record('1', '3', "00000012345", "0000", "00a000", "00x7") + dt);
    ASSERT_TRUE(r->ok()) << r->errorText();
    // Letters in quantity or operator leave them without a number, yet the telegram decodes and
    // operatorField keeps the raw text.
    EXPECT_EQ(r->telegram.points()[0].quantityMl(), std::nullopt);
    EXPECT_EQ(r->telegram.points()[0].operatorNumber(), std::nullopt);
    EXPECT_EQ(r->telegram.points()[0].operatorField(), "00x7");
}

TEST(DvxReceivedTelegram, TypesAddressesAndChecksums)
{
    struct Case {
        std::string packet;
        std::string error;
        char type;
    };
    // An empty error means accepted. type stays 0 when decoding fails before the type is read, as
    // on checksum, address or too-short bodies.
    const Case cases[] = {
        {FrameTelegram(BuildAcknowledgeBody(3, 'f', "12345")) + "\r\n", "", 'f'},
        {FrameTelegram("2l"), "", 'l'},
        {FrameTelegram("2v"), "", 'v'},
        {FrameTelegram("2X"), "wrong Protocol [X]", 'X'},
        {FrameTelegram("2T"), "wrong Protocol [T]", 'T'},  // our own poll is not an answer
        {">0T<00\r\n", "wrong checksum (XX)", 0},
        {">0T\r\n", "wrong checksum (XX)", 0},
        {FrameTelegram("at"), "wrong address [a]", 0},  // outside the 36 addresses
        {FrameTelegram("#l"), "wrong address [#]", 0},
        {FrameTelegram("0"), "wrong telegram data", 0},
        {FrameTelegram(""), "wrong telegram data", 0},
    };
    for (const Case& c : cases) {
        const DecodeResult r = DecodeReceivedTelegram(c.packet);
        EXPECT_EQ(r.errorText(), c.error) << c.packet;
        EXPECT_EQ(r.telegram.type, c.type) << c.packet;
    }
    const std::string ack = FrameTelegram(BuildAcknowledgeBody(3, 'f', "12345"));
    const DecodeResult f = DecodeReceivedTelegram(ack);
    EXPECT_EQ(f.telegram.releasedOrder, "12345");
    EXPECT_EQ(f.telegram.address, 3);
    // A short 'f' body takes whatever order text follows address and type, here "12".
    EXPECT_EQ(Decode("0f12")->telegram.releasedOrder, "12");
}

TEST(DvxReceivedTelegram, NoPrefixOfAStatusTelegramDecodes)
{
    const std::string full = FrameTelegram(BuildListStatusBody(
        7, {{.point = 2, .status = 2, .order = "4711", .position = "1", .quantityMl = 250}}, "121226", "1430"));
    ASSERT_TRUE(DecodeReceivedTelegram(full).ok());
    // Every proper prefix of the framed list telegram, from empty up to one character short, must
    // be rejected, so no truncation passes as a shorter valid telegram.
    for (size_t n = 0; n < full.size(); ++n)
        EXPECT_FALSE(DecodeReceivedTelegram(std::string_view(full).substr(0, n)).ok()) << n;
}

TEST(DvxReceivedTelegram, ControllerBodiesRefuseFieldsThatDoNotFit)
{
    const PointState ok{.point = 1, .status = 1, .order = "1", .quantityMl = 1};
    EXPECT_NE(BuildListStatusBody(1, {ok}, "121226", "1430"), "");
    // Refused here: ten list records, point 5 in the four-point form, a six-digit quantity, a
    // twelve-character order, address 37, a four-character date and an unknown acknowledgement
    // type.
    EXPECT_EQ(BuildListStatusBody(1, std::vector<PointState>(10, ok), "121226", "1430"), "");
    EXPECT_EQ(BuildFourPointStatusBody(1, {{.point = 5}}, "121226", "1430"), "");
    EXPECT_EQ(BuildFourPointStatusBody(1, {{.point = 1, .quantityMl = 100000}}, "121226", "1430"), "");
    EXPECT_EQ(BuildListStatusBody(1, {{.point = 1, .order = "123456789012"}}, "121226", "1430"), "");
    EXPECT_EQ(BuildListStatusBody(37, {}, "121226", "1430"), "");
    EXPECT_EQ(BuildListStatusBody(1, {}, "1212", "1430"), "");
    EXPECT_EQ(BuildAcknowledgeBody(1, 'x'), "");
}
