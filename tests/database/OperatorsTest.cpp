/*
 * Tests operator name lookups with their log lines, renaming by label number, listing the operator
 * numbers found in dispensing data, and the three-digit number stepper. The lookups receive a
 * callback that collects each log line into a list.
 */
#include "DatabaseFixture.h"

#include "database/DispensingRecords.h"
#include "database/Operators.h"

using Operators = InstalledDatabase;

TEST_F(Operators, NamesByNumberWithTheirLogLines)
{
    exec("UPDATE T_USER SET Username = 'Hans Müller' WHERE Usernumber = '7'");
    QStringList log;
    const auto logTo = [&](const QString& line) { log << line; };
    EXPECT_EQ(korvel::GetUsername(db, "7", logTo), "Hans Müller");
    EXPECT_EQ(log.last(), "GetUsername:Bediener=7 Name=Hans Müller");
    // GetUsername uses the number as given, and an unknown number yields an empty name.
    EXPECT_EQ(korvel::GetUsername(db, "1000", logTo), "");
    // ShowUserNameNumber drops leading zeros, so "007" looks up 7 and logs UserNo=7.
    EXPECT_EQ(korvel::ShowUserNameNumber(db, "007", logTo), "Hans Müller");
    EXPECT_EQ(log.last(), "ShowUserNameNumber:UserNo=7 Username=Hans Müller");
    EXPECT_EQ(korvel::ShowUserNameNumber(db, "0", logTo), "0");
    EXPECT_EQ(log.last(), "ShowUserNameNumber:UserNo=0 Username=0");
    EXPECT_EQ(korvel::ShowUserNameNumber(db, "000", logTo), "0");  // operator 000 is number 0
    EXPECT_EQ(log.last(), "ShowUserNameNumber:UserNo=0 Username=0");
}

TEST_F(Operators, SavesANameByTheLabelNumber)
{
    // The label form "042" is stored under the number "42".
    ASSERT_TRUE(korvel::saveUsername(db, "042", "Ölwechsel-Team"));
    EXPECT_EQ(scalar("SELECT Username FROM T_USER WHERE Usernumber = '42'"), "Ölwechsel-Team");
    EXPECT_EQ(scalar("SELECT count(*) FROM T_USER WHERE Username = 'Ölwechsel-Team'"), "1");
}

TEST_F(Operators, ListsTheNumbersThatDispensed)
{
    EXPECT_TRUE(korvel::dispensingOperatorNumbers(db).isEmpty());
    // Includes a duplicate 12, operator 0 and an empty number.
    for (const char* number : {"12", "0", "3", "12", ""}) {
        korvel::DispensingRow row;
        row.usernumber = number;
        ASSERT_TRUE(korvel::insertDispensingRow(db, row));
    }
    // Duplicates, 0 and the empty number are left out. The rest are ordered as text, so 12 comes
    // before 3.
    EXPECT_EQ(korvel::dispensingOperatorNumbers(db), (QStringList{"12", "3"}));
}

TEST(OperatorNumber, StepsWrapThroughThreeDigits)
{
    struct Case {
        const char* from;
        int delta;
        const char* to;
    };
    // Results are padded to three digits. Stepping down from 001 or 000 wraps to 999, and up from
    // 999 wraps to 001. Non-numeric input steps up to 001.
    for (Case c : {Case{"001", -1, "999"},
                   {"999", 1, "001"},
                   {"041", 1, "042"},
                   {"000", -1, "999"},
                   {"010", -1, "009"},
                   {"abc", 1, "001"}})
        EXPECT_EQ(korvel::stepOperatorNumber(c.from, c.delta), c.to) << c.from << " " << c.delta;
}
