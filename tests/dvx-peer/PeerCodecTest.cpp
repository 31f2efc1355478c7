// The peer's own codec against the telegrams written out in the line format.
#include "PeerCodec.h"

#include <gtest/gtest.h>

using namespace korvel::dvxpeer;

// A frame is '>' followed by the body, '<' and two upper-case hex checksum digits. CheckedBody
// finds the frame after leading noise and returns the body it holds.
TEST(PeerCodec, FramesAndChecksAsTheLineFormatWritesThem)
{
    struct Case {
        const char* body;
        const char* frame;
    };
    for (const Case& c :
         {Case{"0T", ">0T<FE"}, Case{"1T", ">1T<FF"}, Case{"AT", ">AT<0F"},
          Case{"0F      1234510001", ">0F      1234510001<A1"}, Case{"0L0000001234500000", ">0L0000001234500000<05"}}) {
        EXPECT_EQ(Frame(c.body), c.frame);
        EXPECT_EQ(CheckedBody(std::string("noise") + c.frame + "\r\n"), c.body);
    }
    // Unlike the gateway checker, the codec accepts lower-case checksum digits without comment.
    EXPECT_EQ(CheckedBody(">0T<fe\r\n"), "0T");
    // A wrong checksum, a missing '<', a missing line end, a non-hex digit or empty input all give
    // no body.
    for (const char* bad : {">0T<FF\r\n", ">0T\r\n", ">0T<F", ">0T<GE", ""})
        EXPECT_FALSE(CheckedBody(bad)) << bad;
}

TEST(PeerCodec, StatusBodiesKeepTheirFieldPositions)
{
    const std::string four = FourPointStatusBody(
        1, {{.point = 2, .status = kReleaseRequest, .order = "00000012345", .quantityMl = 5000, .operatorField = "7"}},
        "131226", "1430");
    // ">" is position 1 on the line, so body index = position - 2.
    ASSERT_EQ(four.size(), 92u);
    // The record for point 2 starts at index 22: status, an 11-digit order, 5-digit millilitres
    // and a 3-digit operator field.
    EXPECT_EQ(four.substr(22, 20), "1"
                                   "00000012345"
                                   "05000"
                                   "007");
    EXPECT_EQ(four.substr(82, 10), "1312261430");

    std::vector<PointState> three(3);
    for (int k = 0; k < 3; ++k)
        three[static_cast<size_t>(k)] = {.point = k + 8,
                                         .status = kFinished,
                                         .order = "42",
                                         .position = "2",
                                         .quantityMl = 1500,
                                         .operatorField = "3"};
    const std::string list = ListStatusBody(2, three, "131226", "1430");
    // The address character '1' stands for address 2, followed by type 'i' and the entry count.
    EXPECT_EQ(list.substr(0, 3), "1i3");
    EXPECT_EQ(list.substr(84, 6), "131226");  // date at line position 86
    EXPECT_EQ(list.substr(90, 4), "1430");    // time at line position 92
    // Entries are 27 characters from index 3, so the third starts at 3 + 2 × 27 = 57. Point 10 is
    // written 'A', and the order is right-aligned in 11 characters.
    EXPECT_EQ(list.substr(57, 27), "A3"
                                   "         42"
                                   "0002"
                                   "001500"
                                   "0003");
    // With no entries the count is '0', and date and time follow at once.
    EXPECT_EQ(ListStatusBody(2, {}, "131226", "1430"), "1i01312261430");

    // A point outside 1 to 4 gives an empty body, and so does 100000 ml, which does not fit five
    // digits.
    EXPECT_TRUE(FourPointStatusBody(1, {{.point = 5}}, "131226", "1430").empty());
    EXPECT_TRUE(FourPointStatusBody(1, {{.point = 1, .quantityMl = 100000}}, "131226", "1430").empty());
    // Address 36 is written 'Z', and the order is right-aligned in 11 characters.
    EXPECT_EQ(AcknowledgeBody(36, 'f', "12345"), "Zf      12345");
}

TEST(PeerCodec, SplitterCutsFromStartToLineFeedAndDropsRunaways)
{
    TelegramSplitter splitter;
    // Junk before '>' is skipped, and a partial frame waits until a line feed arrives.
    EXPECT_TRUE(splitter.feed("xx>0T<F").empty());
    EXPECT_EQ(splitter.feed("E\r\n>1T<FF\r\n"), (std::vector<std::string>{">0T<FE\r\n", ">1T<FF\r\n"}));
    // A 600-character packet is discarded rather than returned, and the drop is counted.
    EXPECT_TRUE(splitter.feed(">" + std::string(600, 'x') + "\n").empty());
    EXPECT_EQ(splitter.dropped(), 1u);
}
