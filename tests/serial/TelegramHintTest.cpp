// The monitor's telegram decoder: a memo line explained field by field.
#include "serial/TelegramHint.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace korvel;

namespace {

QStringList hintLines(const QString& line)
{
    // The hint separates its lines with "\n\r", so splitting on that sequence gives one entry per
    // line.
    return TelegramHint(line).split("\n\r");
}

// The 66-dash line that the hint puts before each block and before date and time.
const QString kSeparator(66, '-');

}  // namespace

TEST(TelegramHint, LinesWithoutStartCharacterGiveNoHint)
{
    // With no '>' there is no telegram to explain, and an empty line gives an empty hint.
    EXPECT_TRUE(TelegramHint("12:00:00:000 # COM geöffnet").isEmpty());
    EXPECT_TRUE(TelegramHint("").isEmpty());
}

TEST(TelegramHint, OrderTelegramsByKind)
{
    struct Case {
        QString line;
        QStringList expected;
    };
    // The telegram runs from '>' to the two characters after '<'. Text before and after it,
    // including a trailing "\r", is dropped. Fields are cut at fixed offsets even when the body is
    // short, so "Freigabe: <" and "Auftragsnummer: <12" show whatever characters fall there.
    const Case cases[] = {
        {"10:00:00:123 # >0T<FE\r", {">0T<FE", "Adresse: 0", "Telegramm: T"}},
        {"tx >0F      1234510001<A1 trailing",
         {">0F      1234510001<A1", "Adresse: 0", "Telegramm: F", "Auftragsnummer:       12345", "Freigabe: 1",
          "Positionsnummer: 0001"}},
        {">0f      12345<xx",
         {">0f      12345<xx", "Adresse: 0", "Telegramm: f", "Auftragsnummer:       12345", "Freigabe: <"}},
        {">0L0000001234500000<05",
         {">0L0000001234500000<05", "Adresse: 0", "Telegramm: L", "Auftragsnummer: 00000012345",
          "Status Zapfauftrag: 0", "Positionsnummer: 0000"}},
        {">Al<12", {">Al<12", "Adresse: A", "Telegramm: l", "Auftragsnummer: <12", "Status Zapfauftrag: "}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hintLines(c.line), c.expected) << c.line.toStdString();
}

TEST(TelegramHint, FourPointStatusShowsFourBlocksThenDateAndTime)
{
    QString body = ">0t";
    for (int point = 1; point <= 4; ++point)
        body += QString::number(point) + QString("%1").arg(point, 11, 10, QChar('0')) + "01500" + "007";
    body += "170524"
            "0930"
            "<3C";
    const QStringList lines = hintLines(body);
    // Three header lines, five lines per block (separator and four fields), then separator, date
    // and time: 3 + 20 + 3 = 26.
    ASSERT_EQ(lines.size(), 3 + 4 * 5 + 3);
    EXPECT_EQ(lines.mid(3, 5), QStringList({kSeparator, "Status Zapfstelle 1: 1", "Auftragsnummer: 00000000001",
                                            "Vorwahlmenge: 01500", "Bediener: 007"}));
    // The fourth block starts at 3 + 3 * 5 = 18 with its separator, so index 19 is its status.
    EXPECT_EQ(lines[19], "Status Zapfstelle 4: 4");
    EXPECT_EQ(lines.mid(23), QStringList({kSeparator, "Datum: 170524", "Uhrzeit: 0930"}));
}

TEST(TelegramHint, ListStatusShowsEachRecordAndSurvivesAnOverstatedCount)
{
    const QString record = "1"
                           "3"
                           "00000012345"
                           "0001"
                           "001500"
                           "0007";
    const QStringList lines = hintLines(">0i1" + record +
                                        "170524"
                                        "0930"
                                        "<3C");
    // After the header, the list form shows the announced record count, then a separator and six
    // fields per record.
    EXPECT_EQ(lines.mid(3), QStringList({"Datensätze: 1", kSeparator, "Abgabestelle: 1", "Status: 3",
                                         "Auftragsnummer: 00000012345", "Position: 0001", "Vorwahlmenge: 001500",
                                         "Bediener: 0007", kSeparator, "Datum: 170524", "Uhrzeit: 0930"}));
    // Nine records announced, none there: no fault, only what the text holds.
    EXPECT_EQ(hintLines(">0i9<12").mid(3), QStringList({"Datensätze: 9", kSeparator, "Datum: <12", "Uhrzeit: "}));
}
