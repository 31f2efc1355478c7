/*
 * Tests the conversion between time values and the 14-character yyyymmddhhmmss field under Berlin
 * local time: its special values, refusals and overflow, the display text, the month-based query
 * time and the split and make helpers that pass a QOVTM. Each fixture test writes into or reads
 * from the fixture's own 14-character field.
 */
#include <climits>
#include <cstring>

#include "nettime.h"
#include "qov3.h"
#include "testutil.h"

using namespace qovtest;
namespace nt = qov::nettime;

namespace {

class NetTime : public ::testing::Test {
protected:
    static void SetUpTestSuite() { useBerlinTime(); }

    // Fourteen 'x', so a refused write is visible as an untouched field.
    std::u16string field = u"xxxxxxxxxxxxxx";
    char16_t* f() { return field.data(); }
};

constexpr int64_t k20240315_1000 = 1710493200;  // 2024-03-15 10:00:00 CET

}  // namespace

TEST_F(NetTime, WritesSpecialValuesAndRefusesOtherNegatives)
{
    // 0, -1 and -2 write all '1's, all blanks and all '*'; -4 and -5 return -1 and leave the x's;
    // real times are local, UTC+1 in March and UTC+2 in July.
    const struct {
        int64_t t;
        int32_t rc;
        std::string text;
    } cases[] = {
        {0, 0, "11111111111111"},          {-1, 0, "              "},  {-2, 0, "**************"},
        {-4, -1, "xxxxxxxxxxxxxx"},        {-5, -1, "xxxxxxxxxxxxxx"}, {k20240315_1000, 0, "20240315100000"},
        {1719828000, 0, "20240701120000"},  // summer time: UTC+2
    };
    for (const auto& c : cases) {
        field = u"xxxxxxxxxxxxxx";
        EXPECT_EQ(QovSetNetTime(f(), c.t), c.rc) << c.t;
        EXPECT_EQ(ascii(field), c.text) << c.t;
    }
}

TEST_F(NetTime, NowIsWrittenAsTheCurrentTime)
{
    const int64_t before = nt::now();
    // -3 is "now": the field gets the current time, so reading it back must lie between the two
    // clock readings around the call.
    ASSERT_EQ(QovSetNetTime(f(), -3), 0);
    const int64_t read = QovGetNetTime(f());
    EXPECT_GE(read, before);
    EXPECT_LE(read, nt::now());
}

TEST_F(NetTime, YearsBeyondFourDigitsWriteBlanksNotAWiderText)
{
    char16_t guarded[16];
    std::fill(guarded, guarded + 16, u'#');
    // 253402300800 is the first second of year 10000; the field becomes 14 blanks and guarded[14]
    // stays '#', so nothing is written past the field.
    EXPECT_EQ(QovSetNetTime(guarded, 253402300800LL), 0);  // year 10000
    EXPECT_EQ(ascii(std::u16string(guarded, 14)), std::string(14, ' '));
    EXPECT_EQ(guarded[14], u'#');
}

TEST_F(NetTime, ReadsSpecialValuesDatesAndRejectsNull)
{
    // Reading reverses the special values; a date-only field gives local midnight, 10 hours before
    // 10:00; day 32 rolls into the next month and a non-numeric digit counts as 0.
    const struct {
        std::string text;
        int64_t t;
    } cases[] = {
        {"11111111111111", 0},
        {"              ", -1},
        {"**************", -2},
        {"20240315100000", k20240315_1000},
        {"20240315      ", k20240315_1000 - 10 * 3600},  // date only: midnight
        {"20240701120000", 1719828000},
        // March 32 rolls into April 1, 10:00 CEST; a non-numeric second counts as 0.
        {"2024033210000x", 1711958400},
    };
    for (const auto& c : cases) {
        field = u16(c.text);
        EXPECT_EQ(QovGetNetTime(f()), c.t) << c.text;
    }
    // A null field gives error -39 rather than a time.
    EXPECT_EQ(QovGetNetTime(nullptr), -39);
}

TEST_F(NetTime, DisplayTextFormatsTheFieldWithoutConversion)
{
    // Digits are rearranged to dd.mm.yyyy hh:mm:ss as stored; '*' stays, blanks give empty text,
    // and the partial "2024031" shows as 01.03.2024 00:00:00.
    const struct {
        std::string text, shown;
    } cases[] = {
        {"11111111111111", "11.11.1111 11:11:11"}, {"20240315100503", "15.03.2024 10:05:03"},
        {"**************", "**************"},      {"              ", ""},
        {"2024031       ", "01.03.2024 00:00:00"},
    };
    for (const auto& c : cases) {
        field = u16(c.text);
        EXPECT_EQ(ascii(nt::displayText(f())), c.shown) << c.text;
    }
}

TEST_F(NetTime, QueryTimeSubtractsCalendarMonths)
{
    // Months are taken off the calendar date, keeping the time of day: 2024-03-31 minus one gives
    // "02-31", which rolls to March 2; 0 gives -2, -1 gives -1, and -2 moves two months forward.
    const struct {
        int64_t now;
        int32_t months;
        int64_t expected;
    } cases[] = {
        {k20240315_1000, 12, 1678870800},  // 2023-03-15 10:00
        {1706691600, 3, 1698742800},       // 2024-01-31 -> 2023-10-31 10:00
        {1711872000, 1, 1709370000},       // 2024-03-31 -> "02-31" = 2024-03-02 10:00
        {k20240315_1000, 0, -2},          {k20240315_1000, -1, -1},
        {k20240315_1000, -2, 1715760000},  // two months ahead: 2024-05-15 10:00 CEST
    };
    for (const auto& c : cases)
        EXPECT_EQ(nt::queryTimeAt(c.now, c.months), c.expected) << c.months;
    // Extreme counts must not overflow the month arithmetic (the sanitizer build checks).
    EXPECT_GT(nt::queryTimeAt(k20240315_1000, INT_MIN), k20240315_1000);
    EXPECT_LT(nt::queryTimeAt(k20240315_1000, INT_MAX), k20240315_1000);
    // This goes through the current time and must not return the "any" value -2.
    EXPECT_NE(QovMakeQueryTime(1), -2);
}

TEST_F(NetTime, SplitAndMakeExchangeExactlyNineIntegers)
{
    // The canary words after the QOVTM detect writes past the struct: all must still be 0x5A5A5A5A
    // afterwards.
    struct Guarded {
        QOVTM tm;
        int32_t canary[8];
    } g;
    std::memset(&g, 0x5A, sizeof g);
    const QOVTM* split = QovSplitTime(k20240315_1000);
    ASSERT_NE(split, nullptr);
    // tm_year counts from 1900 and tm_mon from 0, and 15 March 2024 is a Friday, so tm_wday is 5.
    EXPECT_EQ(split->tm_year, 124);
    EXPECT_EQ(split->tm_mon, 2);
    EXPECT_EQ(split->tm_mday, 15);
    EXPECT_EQ(split->tm_hour, 10);
    EXPECT_EQ(split->tm_wday, 5);
    g.tm = *split;
    g.tm.tm_mon = 12;  // normalised into January of the next year
    g.tm.tm_isdst = -1;
    const int64_t t = QovMakeTime(&g.tm);
    EXPECT_EQ(g.tm.tm_year, 125);
    EXPECT_EQ(g.tm.tm_mon, 0);
    EXPECT_EQ(t, 1736931600);  // 2025-01-15 10:00 CET
    for (int32_t c : g.canary)
        EXPECT_EQ(c, 0x5A5A5A5A);
    // A null QOVTM gives -1.
    EXPECT_EQ(QovMakeTime(nullptr), -1);
}
