// The gateway's results document: built node by node, saved, compared with the text written by
// hand, read back and checked by an independent XML tool.
#include "qovx_fixture.h"
#include "results_builder.h"

#include <cstdlib>
#include <string>

namespace {

// Written by hand; '@' stands for the byte 0xD6 ("Ö"), lines end in CR LF in the file.
const char* const kExpected = R"(<?xml version="1.0" encoding="ISO-8859-1" standalone="no" ?>
<!DOCTYPE RESULTS SYSTEM "qovres.dtd">
<!-- Created <time> with QOVX32.dll Version 1.6.0 Build 0 -->

<RESULTS VERSION="3.0">
    <RESULTSHEADER>
        <COUNTRY>
            <REGULATION>GERMAN</REGULATION>
            <LANGUAGE>GERMAN</LANGUAGE>
        </COUNTRY>
        <VEHICLE>
            <IDENT>
                <REGISTRATION>B-KV 123</REGISTRATION>
            </IDENT>
            <DATA>
                <ODOMETER>45678</ODOMETER>
            </DATA>
        </VEHICLE>
    </RESULTSHEADER>
    <RESULT OBJECT="OIL_MANAGEMENT">
        <TITLE>@lmanagement</TITLE>
        <HEADER>
            <EQUIPMENT TYPE="OIL_MANAGEMENT">
                <TITLE>@lmanagement</TITLE>
                <MANUFACTURER>Deutsche Braxwell</MANUFACTURER>
                <MODEL>DVX II</MODEL>
                <VERSION>3.55.55</VERSION>
            </EQUIPMENT>
            <EQUIPMENT TYPE="INTERFACE">
                <TITLE>Schnittstelle</TITLE>
                <MANUFACTURER>Deutsche Braxwell</MANUFACTURER>
                <MODEL>Korvel</MODEL>
                <VERSION>1.0.0</VERSION>
            </EQUIPMENT>
            <START_TEST>12.12.2026 10:00:00</START_TEST>
            <END_TEST>12.12.2026 10:05:00</END_TEST>
            <OPERATOR>
                <NAME>Meier</NAME>
            </OPERATOR>
            <ORDER>A123456</ORDER>
        </HEADER>
        <SECTION OBJECT="OIL">
            <TITLE>@labgabe</TITLE>
            <MEAS OBJECT="TANK">
                <TITLE>Tank</TITLE>
                <VALUE>1</VALUE>
            </MEAS>
            <MEAS OBJECT="HOSE">
                <TITLE>Zapfstelle</TITLE>
                <VALUE>2</VALUE>
            </MEAS>
            <MEAS OBJECT="PRODUCT">
                <TITLE>@lsorte</TITLE>
                <VALUE>5W-30</VALUE>
            </MEAS>
            <MEAS OBJECT="IDENTNUMBER">
                <TITLE>Teilenummer</TITLE>
                <VALUE>0815</VALUE>
            </MEAS>
            <MEAS OBJECT="DISPENSE">
                <TITLE>Abgabe</TITLE>
                <VALUE TYPE="DISP" RESULT="1" UNIT="l" CALIBRATED="1">4.5</VALUE>
                <VALUE RESULT="1" UNIT="m3" CALIBRATED="1">4.5E-3</VALUE>
            </MEAS>
        </SECTION>
    </RESULT>
</RESULTS>
)";

// Each LF becomes CR LF, so the comparison also checks the line endings byte for byte.
std::string expectedFileText()
{
    std::string text;
    for (char c : std::string(kExpected)) {
        if (c == '@')
            text.push_back('\xD6');
        else if (c == '\n')
            text += "\r\n";
        else
            text.push_back(c);
    }
    return text;
}

class ResultsDocument : public QovxTest {};

TEST_F(ResultsDocument, IsWrittenInTheFixedLayout)
{
    CQovPars* parser = newParser();
    // Besides a zero count, the empty message list below shows that no rule reported anything.
    EXPECT_EQ(buildResults(parser, Dispensing{}), 0) << "a vocabulary rule refused an element";
    EXPECT_TRUE(messages.empty());
    const auto path = tempFile("xml.txt");
    ASSERT_EQ(parser->SaveToFile(path.string().c_str()), 0);
    // The stamp time changes on every run, so it is masked before comparing with the hand-written
    // text.
    EXPECT_EQ(withoutStampTime(readFile(path)), expectedFileText());
}

TEST_F(ResultsDocument, RoundTripKeepsEveryByteButTheStampTime)
{
    CQovPars* writer = newParser();
    buildResults(writer, Dispensing{});
    const auto first = tempFile("first.xml");
    const auto second = tempFile("second.xml");
    ASSERT_EQ(writer->SaveToFile(first.string().c_str()), 0);

    CQovPars* reader = newParser();
    ASSERT_EQ(reader->LoadFromFile(first.string().c_str(), 0), 0) << reader->GetLastErrorText();
    // The built document has 46 elements and 17 attributes, counting the root and its VERSION
    // attribute.
    EXPECT_EQ(reader->GetElementsRead(), 46);
    EXPECT_EQ(reader->GetAttributesRead(), 17);
    // Occurrences are zero-based per name: MEAS(4) is the DISPENSE measurement and VALUE(1) its
    // second value.
    EXPECT_STREQ(reader->GetRoot()->FindPath("RESULT.SECTION.MEAS(4).VALUE(1)")->GetText(0), "4.5E-3");
    ASSERT_EQ(reader->SaveToFile(second.string().c_str()), 0);
    // Loading and saving again reproduces the first file exactly apart from the stamp time.
    EXPECT_EQ(withoutStampTime(readFile(second)), withoutStampTime(readFile(first)));
}

TEST_F(ResultsDocument, IsWellFormedForAnIndependentReader)
{
    // A non-zero status means the shell did not find xmllint, so the test is skipped rather than
    // failed.
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint (libxml2-utils) not installed";
    CQovPars* parser = newParser();
    Dispensing odd;
    odd.plate = "M & <K> \"1\"";  // text needing every escape
    // A byte above 0x7F checks that the written encoding declaration matches the bytes.
    odd.operatorName = "M\xFCller";
    buildResults(parser, odd);
    const auto path = tempFile("xml.txt");
    ASSERT_EQ(parser->SaveToFile(path.string().c_str()), 0);
    // The temporary path contains no quote, so single quotes are enough. xmllint exits with 0 only
    // for a well-formed file.
    const std::string command = "xmllint --noout '" + path.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
