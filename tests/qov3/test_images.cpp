// Record images compared byte for byte with images written out from the layout tables.
#include "cqovlink.h"
#include "cqovready.h"
#include "cqovsend.h"
#include "testutil.h"

using namespace qovtest;

namespace {

// Seconds since the epoch; it reads as 10:00 local time only because the suite switches to Berlin
// time.
constexpr int64_t k20240315_1000 = 1710493200;  // 2024-03-15 10:00:00 CET

class RecordImage : public ::testing::Test {
protected:
    // Fixes the local time zone once for the suite, so encoded times match the 14-digit texts
    // below.
    static void SetUpTestSuite() { useBerlinTime(); }
};

// The header time of LINK and READY records is "now": blank it out on both sides after
// checking it is a plausible 14-digit time.
void maskHeaderTime(std::vector<uint8_t>& image)
{
    // Bytes 52 to 79 are characters 26 to 39, after the 6-character tag and version, the
    // 10-character DId and the 10-character DLoc; each must be an ASCII digit with a zero high
    // byte before it becomes '?'.
    for (int i = 52; i < 80; i += 2) {
        EXPECT_TRUE(image[i] >= '0' && image[i] <= '9' && image[i + 1] == 0) << i;
        image[i] = '?';
        image[i + 1] = 0;
    }
}

void place(std::string& block, size_t pos, const std::string& text)
{
    // Overwrites text.size() characters at pos, so a field lands at its offset in the blank block
    // without changing the block's length.
    block.replace(pos, text.size(), text);
}

}  // namespace

TEST_F(RecordImage, LinkLogin)
{
    CQovLink link;
    link.setHeader(u"PLAX_00000", u"WERKSTATT");
    link.setOperation(u'C');
    link.setPriority(5);
    link.setDoQual(u'1');
    link.setDiQual(u'2');
    link.setKey(u"KORVEL-KEY");
    link.setResend(u'0');
    link.setResendSince(0);
    link.setInfo(u"Korvel gateway");
    EXPECT_EQ(link.Check(), 0);

    // kBytes must equal two bytes for each of the 159 expected characters.
    std::vector<uint8_t> image(CQovLink::kBytes);
    link.encode(image.data());
    maskHeaderTime(image);

    // 'L' '0' '2' '.' '0' '0' in UTF-16LE.
    EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 12), hex("4C00 3000 3200 2E00 3000 3000"));
    // Built in layout order: the header with '?' time, operation C, priority 5, qualities 1 and 2,
    // the key padded to 20, resend '0', ResendSince 0 written as fourteen '1's, Info padded to 75
    // and five reserved blanks.
    const std::string expected = "L02.00PLAX_00000WERKSTATT ??????????????"  // header
                                 "C512"                                      // op, prio, DoQual, DiQual
                                 "KORVEL-KEY          "                      // device key (20)
                                 "0"
                                 "11111111111111"                        // Resend, ResendSince
                                 + pad("Korvel gateway", 75) + "     ";  // Info, reserved
    // 40 header + 4 + 20 + 1 + 14 + 75 + 5 = 159.
    ASSERT_EQ(expected.size(), 159u);
    EXPECT_EQ(image, le(expected));
}

TEST_F(RecordImage, Ready)
{
    CQovReady ready;
    ready.setHeader(u"QOVTXOM001", u"WERKSTATT");
    ready.setRep(u'1');
    ready.setSince(0);
    EXPECT_EQ(ready.Check(), 0);
    std::vector<uint8_t> image(CQovReady::kBytes);
    ready.encode(image.data());
    maskHeaderTime(image);
    // The ready record is the header, the repeat flag and the since time, where 0 is again written
    // as fourteen '1's.
    EXPECT_EQ(image, le("R02.00QOVTXOM001WERKSTATT ??????????????"
                        "1"
                        "11111111111111"));
}

namespace {

// qovtest::newSend takes no operation argument, so this overload sets the operation afterwards.
IQovSend* newSend(const char16_t* dId, const char16_t* dLoc, int64_t time, char16_t op, char16_t refId,
                  const char16_t* key)
{
    IQovSend* send = qovtest::newSend(dId, dLoc, time, refId, key);
    send->SetOperation(op);
    return send;
}

std::vector<uint8_t> wireImage(IQovSend* send)
{
    std::vector<uint8_t> image(QOV_SEND_MAX_SIZE);
    // encode returns its byte count, and trimming to it makes the comparison check the encoded
    // length as well.
    image.resize(static_cast<CQovSend*>(send)->encode(image.data()));
    return image;
}

}  // namespace

TEST_F(RecordImage, QueryForAllOrders)
{
    // Time -2 is written as fourteen '*', and Pos -5 appears below as "****".
    IQovSend* send = newSend(u"PLAX_00000", u"WERKSTATT", -2, u'Q', u'5', u"**********");
    send->SetPos(-5);
    send->SetDataType(u'D');
    EXPECT_EQ(send->Check(1), 0);
    // 40 header + operation + id '5' + 60 blanks + 10-character key + 4 Pos + 80 Result + type +
    // 4-digit length = 201; the length is 0000 because no data is attached.
    const std::string expected = "S02.00PLAX_00000WERKSTATT **************"  // header, time "any"
                                 "Q"                                         // operation
                                 "5" +
                                 std::string(60, ' ') + "**********"  // reference
                                 + "****"                             // Pos: all
                                 + std::string(80, ' ')               // Result
                                 + "D" + "0000";                      // type, length
    ASSERT_EQ(expected.size(), 201u);
    EXPECT_EQ(wireImage(send), le(expected));
    send->Delete();
}

TEST_F(RecordImage, OrderUpdateWithFilledOrder)
{
    IQovSend* send = newSend(u"PLAX_00000", u"NETMAN", k20240315_1000, u'U', u'5', u"A-4711");
    send->SetPos(2);
    send->SetResult(u"OK");

    IQovOrder* order = CreateQovOrder(nullptr);
    order->SetCustNr(u"K100");
    order->SetOrderDId(u"PLAX_00000");
    order->SetOrderRealDLoc(u"WERKSTATT");
    order->SetOrderRealStart(k20240315_1000);
    order->SetOrderPlannedWorker(u"Hans Mustermann-Schmidt");
    order->SetVehLicPlate(u"M AB 123");
    order->SetResultCode(u'1');
    order->SetPermission(1);
    order->SetNominalAmount(4.5);
    order->SetActualAmount(4.25);
    order->SetItemNumber(u"OIL-5W30-LONGLIFE-04");
    EXPECT_EQ(send->SetData(order), 0);
    order->Delete();
    EXPECT_EQ(send->Check(1), 0);

    // The order block starts as 1847 blanks and each set field is placed at its offset; worker and
    // item number appear twice, cut to a short form and in full in a long form.
    std::string block(1847, ' ');
    place(block, 0, "K100");
    place(block, 259, "PLAX_00000");
    place(block, 279, "WERKSTATT");
    place(block, 303, "20240315100000");
    place(block, 345, "Hans Muste");               // short form, 10
    place(block, 909, "Hans Mustermann-Schmidt");  // long form, 30
    place(block, 465, "M AB 123");
    place(block, 599, "1");
    // Result code '1' at 599 and permission, stored as 'T', at 600.
    place(block, 600, "T");
    // Amounts have six decimals, cut to 8 characters.
    place(block, 615, "4.500000");
    place(block, 623, "4.250000");
    place(block, 631, "OIL-5W30-LONGLI");       // short form, 15
    place(block, 809, "OIL-5W30-LONGLIFE-04");  // long form, 22
    const std::string expected = "S02.00PLAX_00000NETMAN    20240315100000"
                                 "U"
                                 "5" +
                                 std::string(60, ' ') + "A-4711    " + "0002" + pad("OK", 80) + "D" + "1847" + block;
    const std::vector<uint8_t> image = wireImage(send);
    // (201 + 1847) characters × 2 bytes = 4096.
    ASSERT_EQ(image.size(), 4096u);
    EXPECT_EQ(image, le(expected));
    send->Delete();
}
