/*
 * Tests the quality lookups against the installed database after each test edits a few of its rows
 * with exec(). Every lookup is checked for both a hit and the fallback it returns on a miss, which
 * is either an empty string or the key it was given. The products-tab helpers are then exercised
 * by writing through savePoint and saveQualityDesignation and reading back both through the API
 * and with raw SQL. The steppers and category helpers need no database and run as a plain test.
 */
#include "DatabaseFixture.h"

#include "database/Qualities.h"

#include <algorithm>

using Qualities = InstalledDatabase;

TEST_F(Qualities, LookupsAndTheirFallbacks)
{
    // Gives 013 a name and item, blanks 014's name and item, and deletes the name row for 015, so
    // the fallbacks below have something to fall back from.
    exec("UPDATE T_QUALITYNAME SET Qualityname = 'Motoröl 5W-30', Itemnumber = 'A-4711' WHERE Quality = '013';"
         "UPDATE T_QUALITYNAME SET Qualityname = '  ', Itemnumber = '' WHERE Quality = '014';"
         "DELETE FROM T_QUALITYNAME WHERE Quality = '015';"
         "UPDATE T_QUALITY SET POINT = '10' WHERE DVX = '1' AND POINT = '8';");
    EXPECT_EQ(korvel::GetQualityNumber(db, 1, 3), "013");
    // Address 41 has no T_QUALITY rows (savePoint below cannot create one), so the lookup yields
    // an empty string.
    EXPECT_EQ(korvel::GetQualityNumber(db, 41, 1), "");
    EXPECT_EQ(korvel::GetQualityPoint(db, "013"), "3");
    EXPECT_EQ(korvel::GetQualityPoint(db, "077"), "");
    EXPECT_EQ(korvel::SQL_Qualityname(db, "013"), "Motoröl 5W-30");
    // With its name row deleted, 015 falls back to its own number as the name.
    EXPECT_EQ(korvel::SQL_Qualityname(db, "015"), "015");
    EXPECT_EQ(korvel::SQL_Quality(db, "Motoröl 5W-30"), "013");
    // An unknown name comes back unchanged instead of as an empty string.
    EXPECT_EQ(korvel::SQL_Quality(db, "Unbekannt"), "Unbekannt");

    struct Case {
        const char* quality;
        const char* name;
        const char* item;
    };
    // A blank or empty name or item counts as missing, just as a deleted row does, and both fields
    // fall back to the quality number.
    for (Case c : {Case{"013", "Motoröl 5W-30", "A-4711"}, {"014", "014", "014"}, {"015", "015", "015"}}) {
        const korvel::QualityDesignation d = korvel::ProduktQualityBezeichnung(db, c.quality);
        EXPECT_EQ(d.qualityname, c.name) << c.quality;
        EXPECT_EQ(d.itemnumber, c.item) << c.quality;
    }
    // The expected list is exact and ascending for the database as edited above.
    EXPECT_EQ(korvel::qualityList(db), (QStringList{"011", "012", "013", "014", "015"}));
}

TEST_F(Qualities, AbgabestelleDatenJoinsTheNameAndLogsIt)
{
    exec("UPDATE T_QUALITYNAME SET Qualityname = 'Getriebeöl', Itemnumber = 'G-1' WHERE Quality = '012'");
    QStringList log;
    // The callback receives one line per successful lookup, and the line holds every field it
    // joined.
    const korvel::PointData d = korvel::AbgabestelleDaten(db, 36, 7, [&](const QString& l) { log << l; });
    EXPECT_EQ(d.quality, "012");
    EXPECT_EQ(d.account, "357");
    EXPECT_EQ(d.tanknumber, "357");
    EXPECT_EQ(d.qualityname, "Getriebeöl");
    EXPECT_EQ(d.itemnumber, "G-1");
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0], "AbgabestelleDaten aus T_QUALITY:ADR=36 POINT=7 Quality=012 Account=357 TankNo=357 "
                      "Qualityname=Getriebeöl Itemnumber=G-1");
    // Address 50 has no row, and passing an empty callback must not fail: every field of the
    // result stays empty.
    const korvel::PointData none = korvel::AbgabestelleDaten(db, 50, 1, {});
    EXPECT_TRUE(none.quality.isEmpty() && none.qualityname.isEmpty());
}

TEST_F(Qualities, ProductsTabReadsAndSavesPointsAndNames)
{
    // Address characters 0 to 9 and then A to Z map to 1 to 36, so "Z" is the last address.
    ASSERT_EQ(korvel::addressIndex("0"), 1);
    ASSERT_EQ(korvel::addressIndex("Z"), 36);
    const int z = korvel::addressIndex("Z");
    // The fields are point, quality, account and tank number, in the order the checks below read
    // them.
    ASSERT_TRUE(korvel::savePoint(db, z, {4, "021", "12", "34"}));
    const std::vector<korvel::PointRow> points = korvel::controllerPoints(db, z);
    // Every point of the address is listed, not just the one saved.
    ASSERT_EQ(points.size(), 10u);
    const auto four = std::find_if(points.begin(), points.end(), [](const auto& p) { return p.point == 4; });
    ASSERT_NE(four, points.end());
    EXPECT_EQ(four->quality, "021");
    EXPECT_EQ(four->account, "12");
    EXPECT_EQ(four->tanknumber, "34");
    // The address is stored as its index in text form ('36'), not as the character.
    EXPECT_EQ(scalar("SELECT Quality FROM T_QUALITY WHERE DVX = '36' AND POINT = '4'"), "021");

    // A point without a row stays absent.
    ASSERT_TRUE(korvel::savePoint(db, 41, {1, "011", "1", "1"}));
    EXPECT_EQ(scalar("SELECT count(*) FROM T_QUALITY WHERE DVX = '41'"), "0");

    ASSERT_TRUE(korvel::saveQualityDesignation(db, "021", {"ATF Dexron", "T-9"}));
    const auto stored = korvel::qualityDesignation(db, "021");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->qualityname, "ATF Dexron");
    EXPECT_EQ(stored->itemnumber, "T-9");
    // The installed names run from 000 to 099, so 100 has no designation.
    EXPECT_FALSE(korvel::qualityDesignation(db, "100").has_value());
}

TEST(QualitySteppers, WrapAndClassify)
{
    // Both steppers wrap around, and quality numbers skip 000: stepping 099 forward gives 001, and
    // stepping 001 back gives 099.
    EXPECT_EQ(korvel::stepAddressCharacter("Z", 1), "0");
    EXPECT_EQ(korvel::stepAddressCharacter("0", -1), "Z");
    EXPECT_EQ(korvel::stepAddressCharacter("9", 1), "A");
    EXPECT_EQ(korvel::stepQualityNumber("099", 1), "001");
    EXPECT_EQ(korvel::stepQualityNumber("001", -1), "099");
    EXPECT_EQ(korvel::stepQualityNumber("019", 1), "020");
    EXPECT_TRUE(korvel::isCategoryQuality("020"));
    EXPECT_FALSE(korvel::isCategoryQuality("013"));
    // A quality's category is its tens with the units zeroed, so 075 gives 070.
    EXPECT_EQ(korvel::categoryOf("013"), "010");
    EXPECT_EQ(korvel::categoryOf("075"), "070");
    EXPECT_EQ(korvel::categoryText(10), "Öl-, Fett- und Flüssigkeitsmanagement");
    EXPECT_EQ(korvel::categoryText(90), "allgemein");
}
