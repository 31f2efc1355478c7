/*
 * Table checks of the result-code helpers. They cover the code chosen by link, status and litres,
 * order state and total from nominal and actual amounts, the sent text per code, recovering the
 * point from an active-order key, and cubic-metre text.
 */
#include "order/ResultCodes.h"

#include <gtest/gtest.h>

#include <QString>

using namespace korvel;

TEST(ResultCodes, ByLinkStatusAndAmount)
{
    struct Case {
        const char* link;
        int status;
        double litres;
        bool found;
        char code;
    };
    // On "485", statuses 3 and 5 give '2' below 0.5 l and '1' from 0.5 l, status 4 gives '3' at
    // any amount, and statuses 6 and 7 give '1' even at 0.1 l. On UDP a found status 1 follows the
    // same threshold, while unfound cases give '3' for status 1 and '1' for status 2.
    const Case cases[] = {
        {"485", 3, 0.4, true, '2'},  {"485", 3, 0.5, true, '1'},  {"485", 5, 0.1, true, '2'},
        {"485", 6, 2.0, true, '1'},  {"485", 4, 9.0, true, '3'},  {"485", 4, 0.1, true, '3'},
        {"485", 7, 0.1, true, '1'},  {"UDP", 1, 0.4, true, '2'},  {"UDP", 1, 0.5, true, '1'},
        {"UDP", 1, 3.0, false, '3'}, {"UDP", 2, 0.1, false, '1'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.link) + " status " + std::to_string(c.status) + " " + std::to_string(c.litres));
        const QChar code = QString::fromLatin1(c.link) == u"485" ? ResultCode485(c.status, c.litres)
                                                                 : ResultCodeUdp(c.status, c.litres, c.found);
        EXPECT_EQ(code, QChar(c.code));
    }
    // The threshold is inclusive: 0.49 gives '2' and 0.5 gives '1'.
    EXPECT_EQ(ResultCodeByAmount(0.49), QChar(u'2'));
    EXPECT_EQ(ResultCodeByAmount(0.5), QChar(u'1'));
}

TEST(ResultCodes, OrderStateAndTotalFromSollAndIst)
{
    struct Case {
        double soll, ist, litres;
        char state;
        double total;
    };
    // total is ist plus litres. State is F once a nonzero soll is reached or exceeded, so 2+3
    // against 5 gives F, 2+2.9 gives I, and 0+6 against 4 gives F; a soll of 0 always gives I.
    const Case cases[] = {
        {5, 2, 3, 'F', 5}, {5, 2, 2.9, 'I', 4.9}, {0, 2, 3, 'I', 5}, {0, 0, 0, 'I', 0}, {4, 0, 6, 'F', 6}};
    for (const Case& c : cases) {
        const OrderOutcome outcome = OrderOutcomeFor(c.soll, c.ist, c.litres);
        EXPECT_EQ(outcome.state, QChar(c.state)) << c.soll << "/" << c.ist << "/" << c.litres;
        EXPECT_DOUBLE_EQ(outcome.total, c.total);
    }
}

TEST(ResultCodes, SentTextsAndTheOrdersCode)
{
    EXPECT_EQ(ResultCodeSendText(u'1'), "OK");
    EXPECT_EQ(ResultCodeSendText(u'2'), "Warning");
    EXPECT_EQ(ResultCodeSendText(u'3'), "Bad");
    // Codes outside '1' to '3' get an empty text, and OrderResultCode turns unknown codes such as
    // '7' into '0'.
    EXPECT_EQ(ResultCodeSendText(u'4'), "");
    EXPECT_EQ(OrderResultCode(u'3'), QChar(u'3'));
    EXPECT_EQ(OrderResultCode(u'7'), QChar(u'0'));
}

TEST(ResultCodes, ThePointIsTheKeyWithoutItsDevice)
{
    struct Case {
        const char* key;
        const char* device;
        const char* point;
    };
    // The key is the point followed by the device, and the device's length decides the split:
    // "111" gives point "1" with device "11" but "11" with device "1". An empty device leaves the
    // first character.
    const Case cases[] = {{"111", "11", "1"},       {"111", "1", "11"}, {"1011", "11", "10"}, {"25", "5", "2"},
                          {"112345", "12345", "1"}, {"75", "", "7"} /* no device column: the first character */};
    for (const Case& c : cases)
        EXPECT_EQ(PointOfActiveKey(QString::fromLatin1(c.key), QString::fromLatin1(c.device)),
                  QString::fromLatin1(c.point))
            << c.key << " " << c.device;
}

TEST(ResultCodes, CubicMetresAlwaysWithAPoint)
{
    // A comma or a point both come out as a point, and "E-3" is appended; whole numbers gain no
    // decimal point.
    EXPECT_EQ(CubicMetreText("4,5"), "4.5E-3");
    EXPECT_EQ(CubicMetreText("4.5"), "4.5E-3");
    EXPECT_EQ(CubicMetreText("12"), "12E-3");
}
