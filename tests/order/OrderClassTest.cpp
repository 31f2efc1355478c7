// The record's log line and the local number and date formats of the list cells.

#include "order/LocalFormat.h"
#include "order/OrderClass.h"

#include <gtest/gtest.h>

using namespace korvel;

namespace {

const QLocale German(QLocale::German, QLocale::Germany);
const QLocale English(QLocale::English, QLocale::UnitedStates);

TOrderClass fullRecord()
{
    TOrderClass r;
    r.Job = "RVL_ORDER_MESSAGE";
    r.Auftragsnummer = "4711";
    r.DispenserNummer = "5";
    r.DispenserTyp = 3;
    r.DispenserPosition = "0002";
    r.DispenserPoint = "2";
    r.DispenserAdresse = '4';
    r.DispenserMatrix = "1100";
    r.DispenserProtokoll = "2";
    r.DispenserFirmware = "V1.2";
    r.DispenserKonfigurationsbyte = "7";
    r.DispenserWLAN = "55";
    r.Quality = "013";
    r.QualityName = "5W30";
    r.QualityItem = "A-13";
    r.Status = "R";
    r.Freigabe = 1;
    r.FreigabeStatus = "freigegeben";
    r.FreigabeGrund = "Auftrag freigegeben";
    r.BedienerNummer = "12";
    r.BedienerName = "Meier";
    r.Telegramm = 9;
    r.AuftragsMenge = 4;
    r.AbgabeMenge = 3.25;
    r.Datum = "12.12.2026";
    r.Zeit = "10:00:00";
    r.KOMM = "UDP";
    r.ServerIP = "192.168.2.10";
    r.ServerPort = "64936";
    r.ClientIP = "192.168.2.50";
    r.ClientPort = "5000";
    r.Simulation = true;
    r.Debug = true;
    r.Daten = "DVXNG;1";
    return r;
}

TEST(OrderRecordLog, EveryFieldInOrder)
{
    EXPECT_EQ(OrderRecordLogText("Ende", fullRecord(), German),
              "RVL_ORDER_MESSAGE:Ende: Auftragsnummer=4711 DispenserNummer=5 DispenserTyp=3 DispenserPosition=0002 "
              "DispenserPoint=2 DispenserAdresse=4 DispenserMatrix=1100 DispenserProtokoll=2 DispenserFirmware=V1.2 "
              "DispenserKonfig=7 DispenserWLAN=55 Quality=013 QualityName=5W30 QualityItem=A-13 Status=R Freigabe=1 "
              "FreigabeStatus=freigegeben FreigabeGrund=\"Auftrag freigegeben\" BedienerNummer=12 BedienerName=Meier "
              "Telegramm=9 AuftragsMenge=4 AbgabeMenge=3,25 Datum=12.12.2026 Zeit=10:00:00 KOMM=UDP "
              "ServerIP=192.168.2.10 ServerPort=64936 ClientIP=192.168.2.50 ClientPort=5000 Simulation Debug "
              "Daten=DVXNG;1.");
}

TEST(OrderRecordLog, FieldsLeftOutWhenTheyCarryNothing)
{
    TOrderClass r = fullRecord();
    r.DispenserTyp = 0;
    r.DispenserAdresse = ' ';
    r.DispenserMatrix = " ";  // blanks only: not after " "
    r.DispenserProtokoll = "";
    r.DispenserKonfigurationsbyte = "!";  // '!' sorts after the blank
    r.Freigabe = -1;
    r.Telegramm = 0;
    r.KOMM = "485";  // the WLAN addresses belong to "UDP" records only
    r.Simulation = r.Debug = false;
    r.Daten.clear();
    r.AbgabeMenge = 12.345;
    EXPECT_EQ(OrderRecordLogText({}, r, English),
              "RVL_ORDER_MESSAGE: Auftragsnummer=4711 DispenserNummer=5 DispenserPosition=0002 DispenserPoint=2 "
              "DispenserFirmware=V1.2 DispenserKonfig=! DispenserWLAN=55 Quality=013 QualityName=5W30 QualityItem=A-13 "
              "Status=R FreigabeStatus=freigegeben FreigabeGrund=\"Auftrag freigegeben\" BedienerNummer=12 "
              "BedienerName=Meier AuftragsMenge=4 AbgabeMenge=12.345 Datum=12.12.2026 Zeit=10:00:00 KOMM=485.");
    EXPECT_EQ(OrderRecordLogText({}, TOrderClass{}, German), ": Freigabe=0 AuftragsMenge=0 AbgabeMenge=0.");
}

TEST(LocalFormat, QuantitiesInBothLocales)
{
    struct Case {
        double value;
        const char* german;
        const char* english;
        const char* shortestGerman;
    };
    for (const Case& c : {Case{0, "0,000", "0.000", "0"}, Case{1.5, "1,500", "1.500", "1,5"},
                          Case{1234.5678, "1234,568", "1234.568", "1234,5678"},
                          Case{0.1 + 0.2, "0,300", "0.300", "0,30000000000000004"}}) {
        EXPECT_EQ(FormatQuantity(c.value, German), c.german);
        EXPECT_EQ(FormatQuantity(c.value, English), c.english);
        EXPECT_EQ(ShortestFloatText(c.value, German), c.shortestGerman);
        EXPECT_EQ(ParseLocalFloat(c.german, German), std::stod(c.english));
        EXPECT_EQ(ParseLocalFloat(c.english, English), std::stod(c.english));
    }
}

TEST(LocalFormat, TextsThatAreNoNumbers)
{
    for (const char* text : {"", "abc", "1,5x", "nan", "inf"})
        EXPECT_FALSE(ParseLocalFloat(text, German).has_value()) << text;
    // Cells carry no group separators, so a separator is no number rather than a thousand.
    EXPECT_FALSE(ParseLocalFloat("1.500", German).has_value());
    EXPECT_FALSE(ParseLocalFloat("1,500", English).has_value());
    EXPECT_EQ(ParseLocalFloat(" 2,5 ", German), 2.5);
}

TEST(LocalFormat, DateAndTimeReadBack)
{
    const QDateTime when(QDate(2026, 1, 2), QTime(13, 4, 5));
    EXPECT_EQ(LocalDateTimeText(when, German), "02.01.2026 13:04:05");
    for (const QLocale& locale : {German, English})
        EXPECT_EQ(ParseLocalDateTime(LocalDateTimeText(when, locale), locale), when) << locale.name().toStdString();
    EXPECT_FALSE(ParseLocalDateTime("gestern", German).isValid());
}

}  // namespace
