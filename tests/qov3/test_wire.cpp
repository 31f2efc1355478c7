/*
 * Tests the qov::wire helpers the record classes build on: four-digit number fields and
 * fixed-width text fields, the check function for each record kind, recordBytes, which works out a
 * record's byte length from its id and length field, the UTF-16LE conversion, and the discovery
 * request and answer text. Records are assembled as ASCII through header and sendRecord and
 * widened with u16. Each case changes one field of an otherwise valid record, so the expected code
 * belongs to that field.
 */
#include "errors.h"
#include "testutil.h"
#include "wire.h"

using namespace qovtest;
namespace w = qov::wire;

// -4 and -5 are written as blanks and stars, and getNumber returns those same values for them, so
// they work as markers. Other values outside 0 to 9999 return -1 and leave the field as it was.
TEST(WireNumber, WritesFourDigitsAndRefusesOutOfRange)
{
    const struct {
        int32_t value, rc;
        std::string field;
    } cases[] = {
        {42, 42, "0042"}, {0, 0, "0000"},   {9999, 9999, "9999"}, {10000, -1, "abcd"},
        {-1, -1, "abcd"}, {-4, -4, "    "}, {-5, -5, "****"},     {-38, -1, "abcd"},
    };
    for (const auto& c : cases) {
        std::u16string field = u"abcd";
        EXPECT_EQ(w::putNumber(field.data(), c.value), c.rc) << c.value;
        EXPECT_EQ(ascii(field), c.field) << c.value;
    }
}

TEST(WireNumber, ReadsNumbersBlanksStarsAndRejectsOtherCharacters)
{
    const struct {
        std::string field;
        int32_t value;
    } cases[] = {
        {"0042", 42}, {"    ", -4}, {"****", -5}, {" 12 ", 12}, {"12a4", -38}, {"-001", -38}, {"9999", 9999},
    };
    // getNumber ignores surrounding blanks, so " 12 " gives 12; it returns -38 for any other
    // non-digit, the minus sign included.
    for (const auto& c : cases)
        EXPECT_EQ(w::getNumber(u16(c.field).c_str()), c.value) << c.field;
}

TEST(WireText, PadsCutsAndRefusesNull)
{
    std::u16string field = u"#####";
    EXPECT_EQ(w::putText(field.data(), 5, u"ab"), 0);
    EXPECT_EQ(ascii(field), "ab   ");
    // Text that is too long is reported with -17, but its first five characters are still written.
    EXPECT_EQ(w::putText(field.data(), 5, u"abcdefg"), -17);
    EXPECT_EQ(ascii(field), "abcde");
    EXPECT_EQ(w::putText(field.data(), 5, nullptr), -1);
    EXPECT_EQ(ascii(field), "abcde");

    char16_t out[6];
    std::u16string stored = u"ab \t ";
    // copyText drops trailing blanks and tabs; out needs the width plus a terminator, six here.
    EXPECT_EQ(w::copyText(stored.c_str(), 5, out), 0);
    EXPECT_EQ(ascii(out), "ab");
    EXPECT_EQ(w::copyText(stored.c_str(), 5, nullptr), -1);
}

namespace {

// Builds the 40-character header: id, then version, DId and DLoc padded to 5, 10 and 10, then the
// 14-digit time.
std::u16string header(const std::string& id, const std::string& version, const std::string& dId,
                      const std::string& dLoc)
{
    return u16(id + pad(version, 5) + pad(dId, 10) + pad(dLoc, 10) + "20240315100000");
}

}  // namespace

TEST(WireCheck, HeaderRules)
{
    const struct {
        std::u16string rec;
        int32_t rc;
    } cases[] = {
        {header("S", "02.00", "PLAX_00000", "WS1"), 0},   {header("S", "01.75", "PLAX_00000", "WS1"), 0},
        {header("S", "01.00", "PLAX_00000", "WS1"), 0},   {header("S", "02.01", "PLAX_00000", "WS1"), -52},
        {header("X", "02.00", "PLAX_00000", "WS1"), -49}, {header("S", "02.00", " LAX", "WS1"), -50},
        {header("L", "02.00", "PLAX_00000", ""), -51},
    };
    // Versions 02.00, 01.75 and 01.00 pass but 02.01 does not; a DId starting with a blank fails
    // with -50, and a blank DLoc with -51.
    for (const auto& c : cases)
        EXPECT_EQ(w::checkHeader(c.rec.c_str()), c.rc) << ascii(c.rec);
}

TEST(WireCheck, ReferenceRules)
{
    // id, KbaNr 10, CustNr 10, LicPlate 15, IdentNr 25, Order 10
    const std::string keys = pad("0603 123", 10) + pad("K1", 10) + pad("M AB 123", 15) + pad("", 25) + pad("4711", 10);
    // Reference '5' passes with an order key, '4' needs the IdentNr that is blank here, and '9'
    // needs no keys at all.
    EXPECT_EQ(w::checkReference(u16("5" + keys).c_str()), 0);
    EXPECT_EQ(w::checkReference(u16("4" + keys).c_str()), -53);  // blank IdentNr
    EXPECT_EQ(w::checkReference(u16("7" + keys).c_str()), -48);
    EXPECT_EQ(w::checkReference(u16("9" + std::string(70, ' ')).c_str()), 0);
}

namespace {

std::u16string sendRecord(char op, char type, const std::string& len)
{
    // The reference part is id '5', 60 blank key characters and order 4711. Operation, position
    // 0001, 80 blanks, data type and the four-character length follow, 201 characters in all.
    std::string ref = "5" + std::string(60, ' ') + pad("4711", 10);
    return header("S", "02.00", "PLAX_00000", "WS1") +
           u16(std::string(1, op) + ref + "0001" + std::string(80, ' ') + type + len);
}

}  // namespace

TEST(WireCheck, SendRules)
{
    const struct {
        char op, type;
        std::string len;
        int32_t rc;
    } cases[] = {
        {'Q', 'D', "0000", 0}, {'X', 'D', "0000", -54}, {'I', 'X', "0000", -20},
        {'U', 'D', "1847", 0}, {'U', 'D', "1848", -17}, {'U', 'D', "12x4", -20},
    };
    // 1847 is the largest length checkSend accepts; a non-digit in the length field gives -20,
    // like a bad data type.
    for (const auto& c : cases)
        EXPECT_EQ(w::checkSend(sendRecord(c.op, c.type, c.len).c_str(), true), c.rc) << c.op << c.len;
    std::u16string badHeader = sendRecord('Q', 'D', "0000");
    badHeader[0] = u'Z';
    EXPECT_EQ(w::checkSend(badHeader.c_str(), true), -49);
    // With false the header is not checked, so the bad id 'Z' passes.
    EXPECT_EQ(w::checkSend(badHeader.c_str(), false), 0);
}

TEST(WireCheck, LinkReadyMessageAndBlobRules)
{
    const std::u16string link = header("L", "02.00", "PLAX_00000", "WS1");
    const std::string key = pad("KEY", 20), info = pad("Korvel", 75), reserved(5, ' ');
    // The five flag characters are split: four precede the 20-character key and the fifth follows
    // it. Then come the 14-character time, 75 characters of info and 5 reserved, 159 characters
    // together with the header.
    auto linkRec = [&](const std::string& fields, const std::string& since) {
        return link + u16(fields.substr(0, 4) + key + fields.substr(4) + since + info + reserved);
    };
    EXPECT_EQ(w::checkLink(linkRec("C5120", "11111111111111").c_str()), 0);
    EXPECT_EQ(w::checkLink(linkRec("X5120", "11111111111111").c_str()), -20);
    EXPECT_EQ(w::checkLink(linkRec("C5320", "11111111111111").c_str()), -20);  // DoQual 3
    EXPECT_EQ(w::checkLink(linkRec("C5140", "11111111111111").c_str()), -20);  // DiQual 4
    EXPECT_EQ(w::checkLink(linkRec("C 120", "11111111111111").c_str()), -20);  // priority
    EXPECT_EQ(w::checkLink(linkRec("C5122", "11111111111111").c_str()), -20);  // resend 2, no time
    // With resend 2, the all-ones time is refused and a real time is accepted.
    EXPECT_EQ(w::checkLink(linkRec("C5122", "20240315100000").c_str()), 0);

    const std::u16string ready = header("R", "02.00", "QOVTXOM000", "WS1");
    // Value 1 takes the all-ones time, 2 needs a real time, and 3 is refused.
    EXPECT_EQ(w::checkReady((ready + u"1" + u16("11111111111111")).c_str()), 0);
    EXPECT_EQ(w::checkReady((ready + u"2" + u16("11111111111111")).c_str()), -20);
    EXPECT_EQ(w::checkReady((ready + u"2" + u16("20240315100000")).c_str()), 0);
    EXPECT_EQ(w::checkReady((ready + u"3" + u16("20240315100000")).c_str()), -20);

    const std::u16string msg = header("E", "02.00", "NETMAN", "SRV");
    EXPECT_EQ(w::checkMessage((msg + u16("0012F" + pad("Stop", 80))).c_str(), true), 0);
    // A nonzero number needs text; number 0000 passes with blank text.
    EXPECT_EQ(w::checkMessage((msg + u16("0012F" + pad("", 80))).c_str(), true), -20);
    EXPECT_EQ(w::checkMessage((msg + u16("0000F" + pad("", 80))).c_str(), true), 0);

    const std::u16string blob = header("B", "02.00", "QOVTXOM000", "WS1");
    // Block sizes run up to 4006; 4007 gives -17, and an unknown flag or a blank size gives -20.
    EXPECT_EQ(w::checkBlobHead((blob + u"N4006").c_str()), 0);
    EXPECT_EQ(w::checkBlobHead((blob + u"E4007").c_str()), -17);
    EXPECT_EQ(w::checkBlobHead((blob + u"X0010").c_str()), -20);
    EXPECT_EQ(w::checkBlobHead((blob + u"E    ").c_str()), -20);
}

TEST(WireFraming, RecordLengthFollowsIdAndLengthField)
{
    // Converts through toWire, so the expected lengths are bytes, twice the character count.
    auto bytesOf = [](const std::u16string& rec) {
        std::vector<uint8_t> out(rec.size() * 2);
        w::toWire(rec.data(), rec.size(), out.data());
        return out;
    };
    const struct {
        std::u16string fixed;
        // SEND is 201 characters plus its data length: 402 bytes for 0000 and 4096 for 1847. LINK
        // is 40 + 119 characters (318 bytes), READY 40 + 15 (110) and message 40 + 85 (250). A
        // blob is its 90-byte head plus up to 4006 block bytes (4096). The unknown id 'Q' gives
        // -20.
        int bytes;
    } cases[] = {
        {sendRecord('I', 'D', "0000"), 402},
        {sendRecord('I', 'D', "1847"), 4096},
        {sendRecord('I', 'D', "1848"), -17},
        {sendRecord('I', 'D', "ab12"), -20},
        {header("L", "02.00", "A", "B") + std::u16string(119, u' '), 318},
        {header("R", "02.00", "A", "B") + std::u16string(15, u' '), 110},
        {header("E", "02.00", "A", "B") + std::u16string(85, u' '), 250},
        {header("B", "02.00", "A", "B") + u"N4006", 4096},
        {header("B", "02.00", "A", "B") + u"N4007", -17},
        {header("Q", "02.00", "A", "B") + std::u16string(85, u' '), -20},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = bytesOf(c.fixed);
        EXPECT_EQ(w::recordBytes(bytes.data(), bytes.size()), c.bytes) << ascii(c.fixed.substr(0, 1));
    }
    // 100 characters fall short of the 201 needed to reach the SEND length field, so the result is
    // -20.
    const std::vector<uint8_t> shortSend = bytesOf(sendRecord('I', 'D', "0000").substr(0, 100));
    EXPECT_EQ(w::recordBytes(shortSend.data(), shortSend.size()), -20);
}

TEST(WireByteOrder, IsLittleEndianWhateverTheHost)
{
    // Each unit has distinct high and low bytes, so a byte swap would show.
    const char16_t units[] = {u'S', 0x20AC, 0x0102};
    uint8_t bytes[6];
    w::toWire(units, 3, bytes);
    // The low byte comes first whatever the host order.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 6), hex("53 00 AC 20 02 01"));
    char16_t back[3];
    w::fromWire(bytes, 3, back);
    EXPECT_EQ(std::u16string(back, 3), std::u16string(units, 3));
}

TEST(Discovery, RequestAndAnswerRules)
{
    EXPECT_EQ(w::discoveryRequest("qov3_32w Dec 12 2026"), "QOV-REQUEST from qov3_32w Dec 12 2026");
    const struct {
        std::string text;
        bool valid, outdated;
        std::string proxy, version;
    } cases[] = {
        {"QOV-NETMAN", true, false, "", ""},
        {"QOV-NETMAN V 2.5", true, true, "", "2.5"},
        {"QOV-NETMAN V 3.0", true, false, "", "3.0"},
        {"QOV-NETMAN host P 10.0.0.5 V 3.1 extra", true, false, "10.0.0.5", "3.1"},
        {"QOV-NETMAN P not-an-ip", true, false, "", ""},
        {"QOV-NETMAN V ", true, false, "", ""},
        {"HELLO QOV-NETMAN", false, false, "", ""},
        {"", false, false, "", ""},
    };
    // An answer is valid only if it starts with QOV-NETMAN. A V token sets the version: 2.5 is
    // outdated, while 3.0 and 3.1 are not. A P token sets the proxy only when what follows parses
    // as an address. A token with no value leaves its field empty.
    for (const auto& c : cases) {
        const w::DiscoveryAnswer a = w::parseDiscoveryAnswer(c.text.data(), c.text.size());
        EXPECT_EQ(a.valid, c.valid) << c.text;
        EXPECT_EQ(a.outdated, c.outdated) << c.text;
        EXPECT_EQ(a.proxy, c.proxy) << c.text;
        EXPECT_EQ(a.version, c.version) << c.text;
    }
    // Only the first 256 bytes count.
    std::string longAnswer = "QOV-NETMAN" + std::string(300, 'x') + " V 2.0";
    // The version token lies past byte 256, so it is never seen, and the answer is not marked
    // outdated.
    EXPECT_FALSE(w::parseDiscoveryAnswer(longAnswer.data(), longAnswer.size()).outdated);
}
