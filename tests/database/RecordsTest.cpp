/*
 * Tests three things: the conversion of the device's date and time text into database values, the
 * mapping from end status and amount to a status code, and the duplicate check on saved
 * dispensings. The conversion is given a fixed now so that its fallbacks can be compared exactly.
 * The duplicate check first stores a row with insertDispensingRow, then probes it with variants
 * that differ in one field each and reads the last line of its log.
 */
#include "DatabaseFixture.h"

#include "database/DbDateTime.h"
#include "database/DispensingRecords.h"

using korvel::ConvertToDBDateTime;

namespace {
// A fixed now, so that every fallback in the conversion cases is predictable.
const QDateTime kNow(QDate(2026, 5, 6), QTime(7, 8, 9));
}

// The date is ddmmyy and the time hhmm, and each falls back to now separately; converted is true
// only when both parts parse.
TEST(ConvertToDBDateTime, ConvertsEachPartOrFallsBackToNow)
{
    struct Case {
        const char* datum;
        const char* uhrzeit;
        QDate date;
        QTime time;
        bool converted;
    };
    // The year 00 becomes 2000, and only hours and minutes are taken, so "235959" gives 23:59:00.
    const Case cases[] = {
        {"311224", "0930", {2024, 12, 31}, {9, 30, 0}, true},
        {"3112", "0930", kNow.date(), {9, 30, 0}, false},  // too short: the date is now
        {"311224", "093", {2024, 12, 31}, kNow.time(), false},
        {"310224", "2400", kNow.date(), kNow.time(), false},  // no 31 February, no hour 24
        {"31 224", "09x0", kNow.date(), kNow.time(), false},
        {"010100999", "235959", {2000, 1, 1}, {23, 59, 0}, true},  // characters past the fields are ignored
        {"", "", kNow.date(), kNow.time(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.datum) + "/" + c.uhrzeit);
        const korvel::DbDateTime r = ConvertToDBDateTime(c.datum, c.uhrzeit, kNow);
        EXPECT_EQ(r.date.date(), c.date);
        EXPECT_EQ(r.time.time(), c.time);
        EXPECT_EQ(r.converted, c.converted);
    }
}

// End statuses 3 and 5 warn below 0.5 l (0.49 warns, 0.5 is OK), status 4 is BAD at any amount,
// and the other statuses listed are OK.
TEST(DispensingStatus, FollowsTheEndStatusAndTheAmount)
{
    struct Case {
        int abgabestatus;
        double liter;
        int code;
        const char* text;
    };
    const Case cases[] = {{3, 0.4, 2, "WARNING"}, {3, 0.5, 1, "OK"},   {5, 0.49, 2, "WARNING"}, {5, 12.0, 1, "OK"},
                          {4, 0.1, 3, "BAD"},     {4, 50.0, 3, "BAD"}, {6, 0.0, 1, "OK"},       {0, 0.0, 1, "OK"}};
    for (const Case& c : cases) {
        const korvel::DispensingStatus s = korvel::dispensingStatus(c.abgabestatus, c.liter);
        EXPECT_EQ(s.code, c.code) << c.abgabestatus << " " << c.liter;
        EXPECT_STREQ(s.text, c.text);
    }
}

using DispensingRows = InstalledDatabase;

// The row is stored with order 12345, and each check below differs from it in a single field.
TEST_F(DispensingRows, CheckOrderAlreadySavedMatchesOrderDateAndTimeOnly)
{
    korvel::DispensingRow row;
    row.ordernumber = "12345";
    row.productnumber = "013";
    row.dispensingDate = QDate(2024, 12, 31);
    row.dispensingTime = QTime(9, 30);
    ASSERT_TRUE(korvel::insertDispensingRow(db, row));

    QStringList log;
    const auto check = [&](const char* order, const char* product, const char* datum, const char* zeit) {
        return korvel::CheckOrderAlreadySaved(db, order, product, datum, zeit, kNow,
                                              [&](const QString& line) { log << line; });
    };
    EXPECT_TRUE(check("12345", "099", "311224", "0930"));  // the product is not compared
    EXPECT_EQ(log.last(), "CheckOrderAlreadySaved:Auftrag=12345 Productnumber=099 Datum=311224 Zeit=0930 Saved:True");
    EXPECT_TRUE(check("00012345", "013", "311224", "0930"));  // stored without leading zeros
    // A one-minute difference in the time means no match, as does a different day or a different
    // order number.
    EXPECT_FALSE(check("12345", "013", "311224", "0931"));
    EXPECT_FALSE(check("12345", "013", "301224", "0930"));
    EXPECT_FALSE(check("1234", "013", "311224", "0930"));
    EXPECT_TRUE(log.last().endsWith("Saved:False"));
    // Quote and comment characters in the order number must match no row, as they would if the
    // text were compared only as a value.
    EXPECT_FALSE(check("' OR 1=1 --", "013", "311224", "0930"));
}
