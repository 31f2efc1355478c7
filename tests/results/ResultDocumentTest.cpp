/*
 * Builds result documents from fixed values with BuildResultDocument and checks the bytes. The
 * litre value follows the locale's decimal separator, while the cubic-metre value always uses a
 * point. Elements and attributes come in one fixed order, text is written as single Latin-1 bytes,
 * and CALIBRATED is 1 only for result code 1. values() fills every field but total and code, and
 * body() cuts off everything before <RESULTS.
 */
#include "order/ResultDocument.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QLocale>
#include <QStringList>

using namespace korvel;

namespace {

// Every field is fixed so that only the amount and the result code vary between tests.
ResultDocumentValues values(double total, QChar code)
{
    ResultDocumentValues v;
    v.registration = QStringLiteral("KS-AB 123");
    v.odometer = QStringLiteral("123456");
    v.startTest = QStringLiteral("12.12.2026 09:55:00");
    v.endTest = QStringLiteral("12.12.2026 10:00:00");
    v.operatorName = QStringLiteral("Meier");
    v.order = QStringLiteral("4711");
    v.account = QStringLiteral("A1");
    v.tankNumber = QStringLiteral("T2");
    v.qualityName = QStringLiteral("Motoröl 5W30");
    v.itemNumber = QStringLiteral("0815");
    v.total = total;
    v.code = code;
    return v;
}

// The document without its creation comment (it carries the library's build stamp).
QByteArray body(const QByteArray& document)
{
    // With no <RESULTS the result is empty, which the callers' ASSERT_FALSE(isEmpty) catches.
    const int from = document.indexOf("<RESULTS");
    return from < 0 ? QByteArray() : document.mid(from);
}

}  // namespace

TEST(ResultDocument, FourAndAHalfLitresInAGermanAndACLocale)
{
    const QByteArray german = BuildResultDocument(values(4.5, u'1'), QLocale(QLocale::German, QLocale::Germany));
    const QByteArray c = BuildResultDocument(values(4.5, u'1'), QLocale::c());
    ASSERT_FALSE(german.isEmpty());
    // Only the litre value is localized: 4,5 in German and 4.5 in C, while the m3 value is 4.5E-3
    // in both.
    EXPECT_TRUE(german.contains(">4,5<")) << german.toStdString();
    EXPECT_TRUE(c.contains(">4.5<"));
    EXPECT_TRUE(german.contains(">4.5E-3<"));
    EXPECT_TRUE(c.contains(">4.5E-3<"));
    QByteArray germanAsC = german;
    germanAsC.replace(">4,5<", ">4.5<");
    // After swapping the one localized value the two documents must match byte for byte, creation
    // comment included, so the locale changes nothing else.
    EXPECT_EQ(germanAsC, c);
}

TEST(ResultDocument, EveryElementAndAttributeInOrderAsLatin1)
{
    const QByteArray doc = body(BuildResultDocument(values(2.25, u'1'), QLocale::c()));
    ASSERT_FALSE(doc.isEmpty());
    // Non-ASCII letters are expected as single bytes, such as the ö of the quality name, which
    // proves Latin-1 rather than UTF-8 output. The litre value and the m3 value 2.25E-3 carry the
    // same RESULT code.
    const QList<QByteArray> inOrder = {"<RESULTS VERSION=\"3.0\">",
                                       "<RESULTSHEADER>",
                                       "<COUNTRY>",
                                       "<REGULATION>GERMAN</REGULATION>",
                                       "<LANGUAGE>GERMAN</LANGUAGE>",
                                       "<VEHICLE>",
                                       "<IDENT>",
                                       "<REGISTRATION>KS-AB 123</REGISTRATION>",
                                       "<DATA>",
                                       "<ODOMETER>123456</ODOMETER>",
                                       "<RESULT OBJECT=\"OIL_MANAGEMENT\">",
                                       "<TITLE>\xD6lmanagement</TITLE>",
                                       "<HEADER>",
                                       "<EQUIPMENT TYPE=\"OIL_MANAGEMENT\">",
                                       "<MANUFACTURER>Deutsche Braxwell</MANUFACTURER>",
                                       "<MODEL>DVX II</MODEL>",
                                       "<VERSION>3.55.55</VERSION>",
                                       "<EQUIPMENT TYPE=\"INTERFACE\">",
                                       "<TITLE>Schnittstelle</TITLE>",
                                       "<MODEL>Korvel</MODEL>",
                                       "<VERSION>1.0.0</VERSION>",
                                       "<START_TEST>12.12.2026 09:55:00</START_TEST>",
                                       "<END_TEST>12.12.2026 10:00:00</END_TEST>",
                                       "<OPERATOR>",
                                       "<NAME>Meier</NAME>",
                                       "<ORDER>4711</ORDER>",
                                       "<SECTION OBJECT=\"OIL\">",
                                       "<TITLE>\xD6labgabe</TITLE>",
                                       "<MEAS OBJECT=\"TANK\">",
                                       "<TITLE>Tank</TITLE>",
                                       "<VALUE>A1</VALUE>",
                                       "<MEAS OBJECT=\"HOSE\">",
                                       "<TITLE>Zapfstelle</TITLE>",
                                       "<VALUE>T2</VALUE>",
                                       "<MEAS OBJECT=\"PRODUCT\">",
                                       "<TITLE>\xD6lsorte</TITLE>",
                                       "<VALUE>Motor\xF6l 5W30</VALUE>",
                                       "<MEAS OBJECT=\"IDENTNUMBER\">",
                                       "<TITLE>Teilenummer</TITLE>",
                                       "<VALUE>0815</VALUE>",
                                       "<MEAS OBJECT=\"DISPENSE\">",
                                       "<TITLE>Abgabe</TITLE>",
                                       "<VALUE TYPE=\"DISP\" RESULT=\"1\" UNIT=\"l\" CALIBRATED=\"1\">2.25</VALUE>",
                                       "<VALUE RESULT=\"1\" UNIT=\"m3\" CALIBRATED=\"1\">2.25E-3</VALUE>"};
    qsizetype at = 0;
    for (const QByteArray& part : inOrder) {
        // Each search starts just past the previous match, so the parts must appear in this order,
        // though other text may lie between them.
        const qsizetype found = doc.indexOf(part, at);
        ASSERT_GE(found, 0) << "missing after " << at << ": " << part.toStdString() << "\n" << doc.toStdString();
        // Moving past the whole match stops a repeated tag such as <TITLE> from matching the same
        // place twice.
        at = found + part.size();
    }
}

TEST(ResultDocument, CalibratedOnlyForCodeOne)
{
    // Codes '2' and '3' must show CALIBRATED="0" with RESULT echoing the code, and no
    // "CALIBRATED=\"1\"" may appear anywhere, so the m3 value is uncalibrated too.
    for (const QChar code : {QChar(u'2'), QChar(u'3')}) {
        const QByteArray doc = BuildResultDocument(values(0.4, code), QLocale::c());
        EXPECT_TRUE(
            doc.contains(QByteArray("RESULT=\"") + char(code.toLatin1()) + "\" UNIT=\"l\" CALIBRATED=\"0\">0.4<"))
            << doc.toStdString();
        EXPECT_FALSE(doc.contains("CALIBRATED=\"1\""));
    }
}
