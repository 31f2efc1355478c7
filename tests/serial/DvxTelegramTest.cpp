/*
 * Checks the framing and field helpers of the DVX telegram layer. FrameTelegram wraps a body as
 * '>', body, '<' and two hexadecimal checksum digits, and TelegramChecksumOk validates such
 * frames. Addresses 1..36 and points 1..10 map to single characters and back. LeftFill pads
 * without cutting, and the release, clear and poll builders refuse values outside their ranges.
 */
#include "serial/DvxTelegram.h"

#include <gtest/gtest.h>

using namespace korvel::dvx;

TEST(DvxTelegram, FramesTheDocumentedExamples)
{
    struct Case {
        std::string body;
        const char* frame;
    };
    const Case cases[] = {
        {BuildPollBody(1), ">0T<FE"},
        {BuildPollBody(2), ">1T<FF"},
        {BuildPollBody(11), ">AT<0F"},
        {BuildReleaseBody("1", "12345", "1", "1"), ">0F      1234510001<A1"},
        {BuildClearBody(1, "00000012345", "0"), ">0L0000001234500000<05"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrameTelegram(c.body), c.frame);
        EXPECT_TRUE(TelegramChecksumOk(c.frame)) << c.frame;
    }
}

TEST(DvxTelegram, ChecksumCheckAcceptsOnlyWellFormedMatchingFrames)
{
    struct Case {
        std::string_view text;
        bool ok;
    };
    const Case cases[] = {
        {">0T<FE\r\n", true},
        {">0T<fe", true},               // lower-case digits
        {"\x13noise>0T<FE\r\n", true},  // noise before ">"
        {">0T<FEanything\r\n", true},   // after the digits: ignored
        {">0T<FF", false},              // wrong sum
        {">0T<F", false},               // one digit only
        {">0T<", false},
        {">0TFE", false},   // no "<"
        {">0T<G0", false},  // not hexadecimal
        {"0T<FE", false},   // no ">"
        {"", false},
        {">", false},
        {">0T<FE<00", true},  // the first "<" counts
    };
    for (const Case& c : cases)
        EXPECT_EQ(TelegramChecksumOk(c.text), c.ok) << c.text;
    // Sums wrap: a long body still checks.
    const std::string longBody(5000, 'Z');
    // FrameTelegram and the check must reduce the sum the same way, or this 5000-character frame
    // would fail.
    EXPECT_TRUE(TelegramChecksumOk(FrameTelegram(longBody)));
}

TEST(DvxTelegram, AddressAndPointCharacters)
{
    // Round trip over every valid address; AddressFromChar gives 0 for an invalid character and
    // AddressToChar gives '\0' for an invalid address.
    for (int a = 1; a <= kMaxAddress; ++a)
        EXPECT_EQ(AddressFromChar(AddressToChar(a)), a);
    EXPECT_EQ(AddressToChar(1), '0');
    EXPECT_EQ(AddressToChar(10), '9');
    EXPECT_EQ(AddressToChar(11), 'A');
    // Addresses run '0'..'9' then 'A'..'Z': 1 -> '0', 10 -> '9', 11 -> 'A', 36 -> 'Z'.
    EXPECT_EQ(AddressToChar(36), 'Z');
    for (int a : {0, -1, 37})
        EXPECT_EQ(AddressToChar(a), '\0') << a;
    for (char c : {'a', 'z', '#', ' ', '\0', '>'})
        EXPECT_EQ(AddressFromChar(c), 0) << int(c);

    for (int p = 1; p <= kMaxPoints; ++p)
        EXPECT_EQ(PointFromChar(PointToChar(p)), p);
    // Point 10 is 'A'; '0', 'B' and lower case lie outside and read as 0.
    EXPECT_EQ(PointToChar(10), 'A');
    for (int p : {0, 11})
        EXPECT_EQ(PointToChar(p), '\0');
    for (char c : {'0', 'B', 'a', '\0'})
        EXPECT_EQ(PointFromChar(c), 0) << int(c);
}

TEST(DvxTelegram, LeftFillAndPrintableForm)
{
    EXPECT_EQ(LeftFill("12", 4, '0'), "0012");
    EXPECT_EQ(LeftFill("1234", 4, '0'), "1234");
    EXPECT_EQ(LeftFill("123456", 4, '0'), "123456");  // never shortened
    EXPECT_EQ(LeftFill("", 3, ' '), "   ");
    // CR, LF and bytes below space are dropped while the trailing space stays.
    EXPECT_EQ(PrintableTelegram(std::string(">0T<FE\r\n\x01\x1f ", 11)), ">0T<FE ");
}

TEST(DvxTelegram, ReleaseBodiesKeepOverlongFieldsAndRequestCharacters)
{
    // Callers keep to the widths; longer texts go out unchanged, never cut.
    EXPECT_EQ(BuildReleaseBody("36", "123456789012", "1", "12345"), "ZF123456789012112345");
    // A refusal for a missing network repeats the request's characters as they came.
    EXPECT_EQ(BuildReleaseBody("2", "00000012345", "0", "0000"), "1F0000001234500000");
    EXPECT_EQ(BuildReleaseBody("2", "      12345", "0", "0007"), "1F      1234500007");
    for (const char* bad : {"0", "37", "x", "", "1 ", "+1"})
        EXPECT_EQ(BuildReleaseBody(bad, "1", "1", "1"), "") << bad;
    EXPECT_EQ(BuildClearBody(0, "1", "1"), "");
    EXPECT_EQ(BuildPollBody(37), "");
}
