// The DVXNG messages and answer lines: checksum, separators, field layouts, answers.
#include "wlan/DvxngAnswer.h"
#include "wlan/DvxngCrc.h"
#include "wlan/DvxngMessage.h"

#include <gtest/gtest.h>

using namespace korvel;

namespace {

// A message as a unit builds it: fields joined by sep, the CRC over everything before it.
QString withCrc(const QStringList& fields, QChar sep)
{
    // The separator also ends the body, so the checksum covers the last separator and directly
    // follows it as hex digits.
    const QString body = fields.join(sep) + sep;
    return body + CRC16Hex(body);
}

// The widespread MODBUS flavour of CRC-16: same polynomial, but starts at 0xFFFF.
quint16 modbusCrc(QByteArrayView bytes)
{
    quint16 crc = 0xFFFF;
    for (char c : bytes) {
        crc ^= static_cast<quint8>(c);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

// A type-3 message in field order, counting the prefix as field 0: the decoder takes status 1 from
// field 4, the order from field 5, position 2 from field 6, product 7 from field 8, point 2 from
// field 9 and operator 42 from field 10.
const QStringList Message3 = {"DVXNG", "3", "3", "4711", "1",      "00000012345", "2",
                              "5250",  "7", "2", "42",   "101226", "150405"};

}  // namespace

// The same nine digits give BB3D from CRC16Hex and 4B37 from the MODBUS routine, so CRC16Hex must
// not take the MODBUS start value. An empty body still yields four zero-padded digits.
TEST(DvxngCrc, IsCrc16ArcNotModbus)
{
    EXPECT_EQ(CRC16Hex(QStringLiteral("123456789")), QStringLiteral("BB3D"));
    EXPECT_EQ(modbusCrc("123456789"), 0x4B37);
    EXPECT_NE(CRC16Hex(QStringLiteral("123456789")), QStringLiteral("4B37"));
    EXPECT_EQ(CRC16Hex(QString()), QStringLiteral("0000"));  // four digits, also when small
}

TEST(DvxngMessage, ValidityTable)
{
    const QString good = withCrc(Message3, u'@');
    // The lower-case copy must fail, so the checksum is compared as upper-case hex exactly; the
    // wrong copy swaps the last digit between 0 and 1, so it differs whatever that digit was.
    QString lower = good;
    lower.replace(lower.size() - 4, 4, lower.right(4).toLower());
    QString wrongCrc = good;
    wrongCrc[wrongCrc.size() - 1] = wrongCrc.back() == u'0' ? u'1' : u'0';
    // The table shows the order of checks: a lone prefix fails on the checksum before any field
    // count, an empty text fails on the prefix, and a correct checksum does not excuse a wrong
    // prefix, unit type, message number, short field list or empty works number.
    const struct {
        const char* name;
        QString text;
        DvxngError error;
    } cases[] = {
        {"@ form", good, DvxngError::None},
        {"blank form", withCrc(Message3, u' '), DvxngError::None},
        {"lower-case CRC", lower, DvxngError::BadChecksum},
        {"wrong CRC", wrongCrc, DvxngError::BadChecksum},
        {"no prefix", withCrc({"DVXNX", "1", "3", "4711", "0", "fw", "cb", "5", "11"}, u'@'), DvxngError::NoPrefix},
        {"prefix only", QStringLiteral("DVXNG"), DvxngError::BadChecksum},
        {"empty", QString(), DvxngError::NoPrefix},
        {"unit type 5", withCrc({"DVXNG", "1", "5", "4711", "0", "fw", "cb", "5", "11"}, u'@'),
         DvxngError::UnknownUnitType},
        {"message 4", withCrc({"DVXNG", "4", "3", "4711", "0", "fw", "cb", "5", "11"}, u'@'),
         DvxngError::UnknownMessage},
        {"message 2 short", withCrc({"DVXNG", "2", "3", "4711", "0", "123"}, u'@'), DvxngError::MissingFields},
        {"no works number", withCrc({"DVXNG", "1", "3", "", "0", "fw", "cb", "5", "11"}, u'@'),
         DvxngError::NoWorksNumber},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeDvxngMessage(c.text).error, c.error) << c.name << ": " << c.text.toStdString();
}

TEST(DvxngMessage, BothSeparatorFormsGiveTheSameFields)
{
    const QStringList at = SplitDvxngFields(withCrc(Message3, u'@'));
    const QStringList blank = SplitDvxngFields(withCrc(Message3, u' '));
    // The same fields; only the checksums (over different separators) differ.
    ASSERT_EQ(at.size(), Message3.size() + 1);
    EXPECT_EQ(at.mid(0, Message3.size()), blank.mid(0, Message3.size()));
    EXPECT_EQ(at.mid(0, Message3.size()), Message3);
    // In the "@" form blanks separate too.
    EXPECT_EQ(SplitDvxngFields(QStringLiteral("DVXNG@1 3@x")), QStringList({"DVXNG", "1", "3", "x"}));
}

TEST(DvxngMessage, DecodesTheThreeLayouts)
{
    // Layout 1 keeps firmware and configuration byte as text, reads the WLAN value as a signed
    // integer and finds the product number in the last field before the checksum.
    const DvxngDecoded one =
        DecodeDvxngMessage(withCrc({"DVXNG", "1", "4", "4711", "9", "V1.2", "0x3F", "-61", "11"}, u'@'));
    ASSERT_TRUE(one.ok());
    EXPECT_EQ(one.message.unitType, 4);
    EXPECT_EQ(one.message.firmware, "V1.2");
    EXPECT_EQ(one.message.configurationByte, "0x3F");
    EXPECT_EQ(one.message.wlan, -61);
    EXPECT_TRUE(one.message.hasProductNumber);
    EXPECT_EQ(one.message.productNumber, 11);

    // Layout 2 in the blank form: the quantity is parsed as a floating number, 1.5e3 giving 1500,
    // while date and time stay text.
    const DvxngDecoded two = DecodeDvxngMessage(
        withCrc({"DVXNG", "2", "3", "4711", "0", "4712", "x", "1.5e3", "17", "101226", "150405"}, u' '));
    ASSERT_TRUE(two.ok());
    EXPECT_EQ(two.message.status, 0);
    EXPECT_EQ(two.message.order, "4712");
    EXPECT_EQ(two.message.position, 0) << "not an integer counts as 0";
    EXPECT_DOUBLE_EQ(two.message.quantityMl, 1500);
    EXPECT_EQ(two.message.operatorNumber, 17);
    EXPECT_EQ(two.message.date, "101226");
    EXPECT_EQ(two.message.time, "150405");

    const DvxngDecoded three = DecodeDvxngMessage(withCrc(Message3, u'@'));
    ASSERT_TRUE(three.ok());
    EXPECT_EQ(three.message.status, 1);
    EXPECT_EQ(three.message.productNumber, 7);
    EXPECT_EQ(DvxngQuality(three.message.productNumber), "007");
    EXPECT_EQ(three.message.point, 2);
    EXPECT_EQ(three.message.operatorNumber, 42);
    EXPECT_EQ(three.message.position, 2);
}

TEST(DvxngMessage, OptionalTrailingFieldsCountedWithTheChecksum)
{
    // Eight fields plus checksum: the WLAN value is the last field, so the product number is
    // absent rather than an error.
    const DvxngDecoded noProduct = DecodeDvxngMessage(withCrc({"DVXNG", "1", "3", "4711", "0", "fw", "cb", "x"}, u'@'));
    ASSERT_TRUE(noProduct.ok());
    EXPECT_FALSE(noProduct.message.hasProductNumber);
    EXPECT_EQ(noProduct.message.wlan, 0) << "not an integer counts as 0";
    // Type 3 with eleven fields: without date and time the operator is still read from field 10.
    const DvxngDecoded noDate =
        DecodeDvxngMessage(withCrc({"DVXNG", "3", "3", "4711", "1", "4712", "0", "900", "11", "1", "5"}, u'@'));
    ASSERT_TRUE(noDate.ok());
    EXPECT_TRUE(noDate.message.date.isEmpty());
    EXPECT_EQ(noDate.message.operatorNumber, 5);
}

TEST(DvxngMessage, NumbersThatAreNoNumbersCountAsZero)
{
    // Blanks around a number are allowed; infinity, NaN and an overflowing 1e999 all give 0, so
    // only finite values pass.
    const struct {
        const char* field;
        double ml;
    } cases[] = {{"1500", 1500}, {" 400 ", 400}, {"abc", 0}, {"inf", 0}, {"nan", 0}, {"1e999", 0}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(DvxngNumber(QString::fromLatin1(c.field)), c.ml) << c.field;
}

TEST(DvxngDatagram, CandidatesAreShortAndStartWithThePrefix)
{
    // The padded case has an explicit length of 16, so its trailing NUL is part of the datagram;
    // padding around the prefix is accepted, but a byte before it is not. The limit is inclusive:
    // 5 + 1495 = 1500 bytes pass, 1501 fail.
    const struct {
        const char* name;
        QByteArray bytes;
        bool candidate;
    } cases[] = {
        {"padded", QByteArray("\r\n  DVXNG@1@x\r\n\0", 16), true},
        {"garbage", QByteArray("hello"), false},
        {"prefix later", QByteArray("xDVXNG"), false},
        {"1500 bytes", QByteArray("DVXNG") + QByteArray(1495, 'a'), true},
        {"1501 bytes", QByteArray("DVXNG") + QByteArray(1496, 'a'), false},
        {"empty", QByteArray(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDvxngCandidate(c.bytes), c.candidate) << c.name;
    // Trimming strips blanks, tabs and control bytes such as 0x01 and 0x7F from both ends, but
    // keeps the blank inside.
    EXPECT_EQ(TrimDatagram(QByteArray("\t DVXNG x \x01\x7f")), QByteArray("DVXNG x"));
}

TEST(DvxngAnswer, TypeOneAsTheUnitExpectsIt)
{
    const QDateTime when(QDate(2026, 12, 10), QTime(15, 4, 5));
    // Fields: answer type 1, the address argument, the works number, the date as ddMMyy and the
    // time as hhmmss, then 0, each followed by a blank that the checksum covers.
    const QString body = QStringLiteral("1 192.168.2.10 4711 101226 150405 0 ");
    EXPECT_EQ(BuildAnswerType1(QStringLiteral("192.168.2.10"), QStringLiteral("4711"), when), body + CRC16Hex(body));
}

TEST(DvxngAnswer, TypeNineCarriesCodeOrderAndPosition)
{
    const QString line = BuildAnswerType9(QStringLiteral("10.0.0.1"), QStringLiteral("4711"), DvxngCode::DataSaved,
                                          QStringLiteral("00000012345"), QStringLiteral("2"));
    const QString body = QStringLiteral("9 10.0.0.1 4711 3 00000012345 2 ");
    EXPECT_EQ(line, body + CRC16Hex(body));
    EXPECT_EQ(line.size(), body.size() + 4);
}
