// SaveTo / LoadFrom of SEND records in every byte order and size the loader accepts.
#include <algorithm>

#include "cqovsend.h"
#include "testutil.h"

using namespace qovtest;

namespace {

// Stream state for readFrom: at advances as bytes are handed out, so after a load it tells how
// many bytes the loader consumed.
struct Source {
    std::vector<uint8_t> bytes;
    size_t at = 0;
    size_t maxChunk = SIZE_MAX;  // a stream that hands out at most this much per call
};

// Read callback for LoadFrom: copies the smallest of the requested length, the bytes left and
// maxChunk, and returns that count, which is 0 once the source is used up.
int32_t QOVCALL readFrom(void* user, void* data, int32_t len)
{
    auto* src = static_cast<Source*>(user);
    // at never passes bytes.size(), so the subtraction cannot wrap. With 4096 bytes, at 4000 and
    // maxChunk 100, a request for 512 yields min(512, 96, 100) = 96.
    const size_t n = std::min({static_cast<size_t>(len), src->bytes.size() - src->at, src->maxChunk});
    std::copy_n(src->bytes.begin() + static_cast<long>(src->at), n, static_cast<uint8_t*>(data));
    src->at += n;
    return static_cast<int32_t>(n);
}

// Write callback for SaveTo: appends every byte given and reports the full length as written.
int32_t QOVCALL writeTo(void* user, const void* data, int32_t len)
{
    auto* out = static_cast<std::vector<uint8_t>*>(user);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + len);
    return len;
}

// Reports one byte fewer than asked, a short write that SaveTo must turn into an error.
int32_t QOVCALL failingWrite(void*, const void*, int32_t len)
{
    return len - 1;
}

// A record image of the given version with order "4711" and 3 data characters "abc".
std::string image(const std::string& version, size_t chars)
{
    // 'S', five version characters, DId and DLoc of ten each and a 14-digit time make 40
    // characters. Operation 'U', reference id '5', 60 blank key characters, the ten-character
    // order, position 0001, 80 blanks, data type 'D' and length 0003 follow, so the data starts at
    // character 201.
    std::string text = "S" + version + pad("PLAX_00000", 10) + pad("WS1", 10) + "20240315100000" + "U" + "5" +
                       std::string(60, ' ') + pad("4711", 10) + "0001" + std::string(80, ' ') + "D" + "0003" + "abc";
    // Pads with blanks to the version's record size: 2048 characters for 02.00, 1024 for 01.75.
    text.resize(chars, ' ');
    return text;
}

// Puts each character's zero high byte first, the reverse of le in testutil.h.
std::vector<uint8_t> bigEndian(const std::string& text)
{
    std::vector<uint8_t> out;
    for (char c : text) {
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(c));
    }
    return out;
}

std::vector<uint8_t> withMark(std::vector<uint8_t> mark, const std::vector<uint8_t>& body)
{
    mark.insert(mark.end(), body.begin(), body.end());
    return mark;
}

std::vector<uint8_t> eightBit(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Keeps only the first n bytes, to build short or truncated input.
std::vector<uint8_t> prefix(std::vector<uint8_t> bytes, size_t n)
{
    bytes.resize(n);
    return bytes;
}

std::string order(IQovSend* send)
{
    return ascii(send->GetReference()->GetOrder());
}

}  // namespace

TEST(Persist, SaveWritesTheLittleEndianImageOfItsVersionSize)
{
    IQovSend* send = CreateQovSend(nullptr);
    std::vector<uint8_t> out;
    EXPECT_EQ(send->SaveTo(writeTo, &out), 0);
    EXPECT_EQ(out.size(), 4096u);
    // A fresh record saves 2048 UTF-16LE characters (4096 bytes) with no byte-order mark; its
    // first two characters are 'S' and the version's leading '0'.
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4), hex("5300 3000"));
    send->GetHeader();
    IQovHeader* old = CreateQovHeader(nullptr);
    old->SetVersion(u"01.75");
    send->SetHeader(old);
    old->Delete();
    out.clear();
    EXPECT_EQ(send->SaveTo(writeTo, &out), 0);
    // Version 01.75 halves the image to 1024 characters, 2048 bytes.
    EXPECT_EQ(out.size(), 2048u);
    // A short write is expected to give -21, and a missing callback -1.
    EXPECT_EQ(send->SaveTo(failingWrite, nullptr), -21);
    EXPECT_EQ(send->SaveTo(nullptr, nullptr), -1);
    send->Delete();
}

// consumed counts the mark, so 4096 + 2 = 4098; an 8-bit image takes one byte per character, 2048
// for 02.00 and 1024 for 01.50.
TEST(Persist, LoadAcceptsEveryEncodingAndSize)
{
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t consumed;
    } cases[] = {
        {"LE 02.00", le(image("02.00", 2048)), 4096},
        {"LE mark", withMark(hex("FFFE"), le(image("02.00", 2048))), 4098},
        {"BE", bigEndian(image("02.00", 2048)), 4096},
        {"BE mark", withMark(hex("FEFF"), bigEndian(image("02.00", 2048))), 4098},
        {"8-bit", eightBit(image("02.00", 2048)), 2048},
        {"LE 01.75", le(image("01.75", 1024)), 2048},
        {"8-bit 01.50", eightBit(image("01.50", 1024)), 1024},
    };
    for (const auto& c : cases) {
        Source src{c.bytes};
        // The extra 0xEE bytes show that the loader stops at the record's end: src.at must equal
        // consumed, not the padded size.
        src.bytes.resize(src.bytes.size() + 100, 0xEE);  // whatever follows is not read
        IQovSend* send = CreateQovSend(nullptr);
        EXPECT_EQ(send->LoadFrom(readFrom, &src), 0) << c.name;
        EXPECT_EQ(src.at, c.consumed) << c.name;
        EXPECT_EQ(order(send), "4711") << c.name;
        EXPECT_EQ(send->GetDataLen(), 3) << c.name;
        EXPECT_EQ(send->GetHeader()->GetTime(), QovGetNetTime(u"20240315100000")) << c.name;
        EXPECT_EQ(send->Check(1), 0) << c.name;
        send->Delete();
    }
}

TEST(Persist, SaveAndLoadRoundTripThroughAChunkedStream)
{
    Source src{le(image("02.00", 2048))};
    IQovSend* a = CreateQovSend(nullptr);
    ASSERT_EQ(a->LoadFrom(readFrom, &src), 0);
    std::vector<uint8_t> saved;
    ASSERT_EQ(a->SaveTo(writeTo, &saved), 0);
    // The saved bytes equal the loaded image byte for byte.
    EXPECT_EQ(saved, src.bytes);
    // maxChunk 100 makes each read return at most 100 bytes, so the loader must keep reading until
    // all 4096 bytes have arrived.
    Source chunked{saved, 0, 100};
    IQovSend* b = CreateQovSend(nullptr);
    EXPECT_EQ(b->LoadFrom(readFrom, &chunked), 0);
    EXPECT_EQ(QovCmp(a, b), 0);
    a->Delete();
    b->Delete();
}

TEST(Persist, BadFilesReturnTheirCodeAndLeaveTheRecordAlone)
{
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t rc;
    } cases[] = {
        {"empty", {}, -16},
        {"13 bytes", prefix(le(image("02.00", 2048)), 13), -16},
        {"truncated", prefix(le(image("02.00", 2048)), 4000), -16},
        {"text file", eightBit("Hello, this is not a record at all"), -46},
        {"mark without record", withMark(hex("FFFE"), le(std::string(2048, 'x'))), -46},
        {"UTF-32", hex("FFFE0000 53000000 30000000 32000000"), -46},
    };
    for (const auto& c : cases) {
        IQovSend* send = CreateQovSend(nullptr);
        IQovReference* r = CreateQovReference(nullptr);
        r->SetIdAndStr(u'5', u"KEEP");
        send->SetReference(r);
        r->Delete();
        Source src{c.bytes};
        // Each case first sets order KEEP; checking it after the failed load shows that a rejected
        // stream leaves the record as it was.
        EXPECT_EQ(send->LoadFrom(readFrom, &src), c.rc) << c.name;
        EXPECT_EQ(order(send), "KEEP") << c.name;
        send->Delete();
    }
    IQovSend* send = CreateQovSend(nullptr);
    EXPECT_EQ(send->LoadFrom(nullptr, nullptr), -1);
    send->Delete();
}
