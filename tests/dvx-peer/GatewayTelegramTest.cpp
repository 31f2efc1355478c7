/*
 * Tests the gateway-telegram checker on telegrams built by the gateway's own builders and on a
 * table of malformed packets. Each check returns the parsed telegram, a list of named violations
 * and a usable flag. Formatting lapses such as the line ending, lower-case checksum digits or
 * leading junk are reported but still leave the telegram usable. Checksum, length, flag, position,
 * address and type errors make it unusable.
 */
#include "GatewayTelegram.h"

#include "serial/DvxTelegram.h"

#include <gtest/gtest.h>

using namespace korvel::dvxpeer;
using korvel::dvx::FrameTelegram;

namespace {

// Frames the body and adds CR LF, the line ending the checker requires.
std::string Line(const std::string& body)
{
    return FrameTelegram(body) + "\r\n";
}

}  // namespace

TEST(GatewayTelegram, AcceptsWhatTheGatewayFunctionsBuild)
{
    // The order is right-aligned with spaces in 11 characters, and the position is zero-padded to
    // 4 digits.
    const std::string release = Line(korvel::dvx::BuildReleaseBody("11", "12345", "1", "2"));
    const GatewayCheck f = CheckGatewayTelegram(release);
    EXPECT_TRUE(f.usable);
    EXPECT_TRUE(f.violations.empty());
    EXPECT_EQ(f.telegram.type, 'F');
    EXPECT_EQ(f.telegram.address, 11);
    EXPECT_EQ(f.telegram.order, "      12345");
    EXPECT_EQ(f.telegram.flag, '1');
    EXPECT_EQ(f.telegram.position, "0002");

    const GatewayCheck l = CheckGatewayTelegram(Line(korvel::dvx::BuildClearBody(36, "00000012345", "0")));
    EXPECT_TRUE(l.usable);
    EXPECT_EQ(l.telegram.type, 'L');
    EXPECT_EQ(l.telegram.flag, '0');

    // The address character '0' stands for address 1.
    const GatewayCheck t = CheckGatewayTelegram(">0T<FE\r\n");
    EXPECT_TRUE(t.usable && t.violations.empty());
    EXPECT_EQ(t.telegram.address, 1);
}

TEST(GatewayTelegram, NamesEveryViolation)
{
    // An F body needs 18 characters; dropping one position digit leaves 17.
    const std::string f17 = "0F      123451000";  // one position digit short
    struct Case {
        std::string packet;
        std::string violation;
        bool usable;
    };
    const Case cases[] = {
        {">0T<FE", "not ended by exactly CR LF after the checksum", true},
        {">0T<FE\n", "not ended by exactly CR LF after the checksum", true},
        {">0T<FE \r\n", "not ended by exactly CR LF after the checksum", true},
        {">0T<fe\r\n", "checksum digits not upper-case hexadecimal", true},
        {">0T<00\r\n", "wrong checksum", false},
        {"x>0T<FE\r\n", "does not start with '>'", true},
        {">0T\r\n", "no '<' end of body", false},
        {">0T<F\r\n", "wrong checksum", false},
        {Line("0TT"), "T body has 3 characters, not 2", false},
        {Line(f17), "F body has 17 characters, not 18", false},
        {Line("0F      1234520001"), "flag '2' not allowed in F", false},
        {Line("0L0000001234510000"), "flag '1' not allowed in L", false},
        {Line("0F      123451000x"), "position '000x' is not 4 digits", false},
        {Line("aT"), "address character 'a' outside 1..36", false},
        {Line("0X"), "unknown type 'X'", false},
        {Line("0"), "body shorter than address and type", false},
    };
    // Each packet may carry several violations; only the named one must be among them.
    for (const Case& c : cases) {
        const GatewayCheck check = CheckGatewayTelegram(c.packet);
        EXPECT_NE(std::find(check.violations.begin(), check.violations.end(), c.violation), check.violations.end())
            << c.packet << " lacks: " << c.violation;
        EXPECT_EQ(check.usable, c.usable) << c.packet;
    }
}
