/*
 * Exercises the SEND record interfaces and their parts one behaviour at a time: header and
 * reference setters and checks, how the object type follows DId, reference id and data type, how
 * data blocks, file objects and messages store their fields, how QovCmp orders records, that
 * live-object counters follow construction and Delete, and the encode/decode paths of CQovSend and
 * CQovBlob. Most records come from makeSend, which wraps newSend from testutil.h and then sets the
 * position. The fixture fixes TZ once for the suite, so formatted times read the same on every
 * host.
 */
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "cqovblob.h"
#include "cqovmessage.h"
#include "cqovsend.h"
#include "objcount.h"
#include "testutil.h"

using namespace qovtest;

namespace {

class Records : public ::testing::Test {
protected:
    static void SetUpTestSuite() { useBerlinTime(); }
};

// A SEND record with the given header DId, reference id and key, order position and time.
IQovSend* makeSend(const char16_t* dId, char16_t refId, const char16_t* key, int32_t pos = 1, int64_t time = 1710493200)
{
    IQovSend* send = newSend(dId, u"WS1", time, refId, key);
    // The position is set after newSend; without it the record keeps the default position, which
    // reads back as 1 in OperationsAndChecks.
    send->SetPos(pos);
    return send;
}

}  // namespace

TEST_F(Records, HeaderDefaultsSettersAndNames)
{
    IQovHeader* h = CreateQovHeader(nullptr);
    EXPECT_EQ(h->GetId(), u'S');
    EXPECT_EQ(ascii(h->GetVersion()), "02.00");
    EXPECT_EQ(ascii(h->GetDId()), "");
    // A fresh header fails Check(1) with -50 because its DId is still blank.
    EXPECT_EQ(h->Check(1), -50);
    // A DId longer than ten characters is refused with -17 but still stored, cut to its first ten.
    EXPECT_EQ(h->SetDId(u"PLAX_00000_X"), -17);
    EXPECT_EQ(ascii(h->GetDId()), "PLAX_00000");
    EXPECT_EQ(h->SetDLoc(u"WS1"), 0);
    EXPECT_EQ(h->Check(0), 0);
    EXPECT_EQ(h->SetVersion(u"02.01"), 0);  // not validated by the setter
    // The setter took 02.01, but Check(1) rejects it with -52.
    EXPECT_EQ(h->Check(1), -52);
    // A null version restores the default 02.00 rather than failing.
    EXPECT_EQ(h->SetVersion(nullptr), 0);
    EXPECT_EQ(ascii(h->GetVersion()), "02.00");
    EXPECT_EQ(h->SetId(u'X'), -1);
    EXPECT_EQ(h->GetId(), u'S');
    EXPECT_EQ(ascii(h->GetHeaderStr()), "H_SEND_ID");
    // GetHeaderStr follows the id, so changing it to 'B' changes the name.
    h->SetId(u'B');
    EXPECT_EQ(ascii(h->GetHeaderStr()), "H_SEQ_ID");
    // A negative time is refused with -1.
    EXPECT_EQ(h->SetTime(-7), -1);
    EXPECT_EQ(h->SetTime(1710493200), 0);
    EXPECT_EQ(ascii(h->GetTimeAsStr()), "15.03.2024 10:00:00");
    // CreateQovHeader with a source copies its fields, the time included.
    IQovHeader* copy = CreateQovHeader(h);
    EXPECT_EQ(copy->GetTime(), 1710493200);
    copy->Delete();
    h->Delete();
}

TEST_F(Records, ReferenceKeysPlatesAndIds)
{
    IQovReference* r = CreateQovReference(nullptr);
    // An unset reference has a blank id, which the text shows as hex 20.
    EXPECT_EQ(ascii(r->GetReferenceIdStr()), "Reference unknown (Id= , hex=20)");
    EXPECT_EQ(ascii(r->GetReferenceStr()), "GetReferenceStr(): Reference is unknown");
    EXPECT_EQ(r->Check(1), -48);
    EXPECT_EQ(r->SetIdAndStr(u'3', u"M AB 123"), 0);
    EXPECT_EQ(ascii(r->GetReferenceIdStr()), "R_LICPLATE");
    EXPECT_EQ(ascii(r->GetReferenceStr()), "M AB 123");
    // GetLicPlate(1) joins the first part to the rest with a hyphen, while GetLicPlate(0) returns
    // the plate as stored; the stored "M- AB 12" normalizes the same way to "M-AB 12".
    EXPECT_EQ(ascii(r->GetLicPlate(1)), "M-AB 123");
    EXPECT_EQ(ascii(r->GetLicPlate(0)), "M AB 123");
    r->SetLicPlate(u"M- AB 12");
    EXPECT_EQ(ascii(r->GetLicPlate(1)), "M-AB 12");
    // Id '9' is accepted and its string ignored: the stored plate stays, and GetReferenceStr
    // reports that no string is needed.
    EXPECT_EQ(r->SetIdAndStr(u'9', u"ignored"), 0);
    EXPECT_EQ(ascii(r->GetLicPlate(0)), "M- AB 12");
    EXPECT_EQ(ascii(r->GetReferenceStr()), "No reference string required");
    // Id '7' is refused by both setters, and neither that nor a null string moves the id off '9'.
    EXPECT_EQ(r->SetId(u'7'), -20);
    EXPECT_EQ(r->SetIdAndStr(u'7', u"x"), -1);
    EXPECT_EQ(r->SetIdAndStr(u'5', nullptr), -1);
    EXPECT_EQ(r->GetId(), u'9');
    EXPECT_EQ(r->SetIdAndStr(u'4', u"WDB12345678901234567890123"), -17);  // 26 > 25
    // The ident number keeps its first 25 characters.
    EXPECT_EQ(ascii(r->GetIdentNr()), "WDB1234567890123456789012");
    r->Delete();
}

TEST_F(Records, ObjectTypeFollowsDataTypeServiceDIdAndReference)
{
    // Only the first case gives ORDER_OBJ: a ten-character DId ending in 00000, reference '5' and
    // data type 'D'. The eight-character DId with the same ending gives GENERIC_OBJ, reference '3'
    // gives VEHICLE_OBJ and data type 'F' gives FILE_OBJ.
    const struct {
        const char16_t* dId;
        char16_t refId;
        char16_t dataType;
        QOV_OBJ_TYPE type;
    } cases[] = {
        {u"ABCDE00000", u'5', u'D', ORDER_OBJ},   {u"ABCDE00001", u'5', u'D', GENERIC_OBJ},
        {u"ABCDE00000", u'3', u'D', VEHICLE_OBJ}, {u"ABCDE00000", u'2', u'D', GENERIC_OBJ},
        {u"ABCDE00000", u'5', u'F', FILE_OBJ},    {u"ABC00000", u'5', u'D', GENERIC_OBJ},
    };
    for (const auto& c : cases) {
        IQovSend* send = makeSend(c.dId, c.refId, u"K1");
        send->SetDataType(c.dataType);
        EXPECT_EQ(send->GetObjType(), c.type) << ascii(c.dId) << char(c.refId);
        IQovData* data = send->CreateData();
        // CreateData builds a data object of the same type the record reports.
        EXPECT_EQ(data->GetObjType(), c.type);
        data->Delete();
        send->Delete();
    }
}

TEST_F(Records, SetDataAndCreateDataCarryTheBlock)
{
    IQovSend* send = makeSend(u"PLAX_00000", u'5', u"4711");
    EXPECT_EQ(send->GetDataLen(), 0);
    IQovOrder* order = CreateQovOrder(nullptr);
    order->SetCustNr(u"K100");
    EXPECT_EQ(send->SetData(order), 0);
    order->Delete();
    EXPECT_EQ(send->GetDataType(), u'D');
    // An order fills the largest block, 1847 characters, and sets data type 'D'.
    EXPECT_EQ(send->GetDataLen(), 1847);

    auto* back = static_cast<IQovOrder*>(send->CreateData());
    ASSERT_EQ(back->GetObjType(), ORDER_OBJ);
    char16_t text[11];
    back->GetCustNr(text);
    EXPECT_EQ(ascii(text), "K100");
    back->Delete();

    // A shorter block keeps the characters beyond its length.
    IQovData* plain = CreateQovData(u"xyz", 3);
    EXPECT_EQ(send->SetData(plain), 0);
    plain->Delete();
    EXPECT_EQ(send->GetDataLen(), 3);
    // Data starts at character 201 of the record; after the three-character block, character 204
    // still holds the '0' left there by the order block.
    EXPECT_EQ(ascii(std::u16string(static_cast<CQovSend*>(send)->record() + 201, 4)), "xyz0");

    IQovFile* file = CreateQovFile(u"/tmp/result.xml");
    EXPECT_EQ(send->SetData(file), 0);
    file->Delete();
    EXPECT_EQ(send->GetDataType(), u'F');
    // For a file the data length is that of the path: 15 characters for /tmp/result.xml.
    EXPECT_EQ(send->GetDataLen(), 15);
    EXPECT_EQ(send->SetData(nullptr), -1);
    send->Delete();
}

TEST_F(Records, EmbeddedHeaderAndReferenceAreCopiesAndSurviveDelete)
{
    IQovSend* send = makeSend(u"PLAX_00000", u'5', u"4711");
    IQovHeader* h = send->GetHeader();
    h->SetDId(u"OTHER");
    IQovSend* copy = CreateQovSend(send);
    // The DId change made on the object GetHeader returned did not reach the record, so a copy
    // made afterwards still shows the record's own DId.
    EXPECT_EQ(ascii(copy->GetHeader()->GetDId()), "PLAX_00000");  // the record kept its DId
    h->Delete();  // embedded: a client's mistaken Delete must not free it
    send->GetReference()->Delete();
    // Deleting the object GetReference returned leaves the record's reference readable.
    EXPECT_EQ(ascii(send->GetReference()->GetOrder()), "4711");
    copy->Delete();
    send->Delete();
}

TEST_F(Records, OperationsAndChecks)
{
    IQovSend* send = makeSend(u"PLAX_00000", u'5', u"4711");
    // A refused operation stays blank (hex 20), and Check(1) then reports -54.
    EXPECT_EQ(send->SetOperation(u'X'), -1);
    EXPECT_EQ(ascii(send->GetOperationStr()), "Operation unknown (Id=' ', hex=20)");
    EXPECT_EQ(send->Check(1), -54);
    EXPECT_EQ(send->SetOperation(u'E'), 0);
    EXPECT_EQ(ascii(send->GetOperationStr()), "O_UPDATEEND");
    EXPECT_EQ(send->Check(1), -20);  // no data type yet
    EXPECT_EQ(send->SetDataType(u'x'), -1);
    EXPECT_EQ(send->SetDataType(u'D'), 0);
    EXPECT_EQ(send->Check(1), 0);
    // Position is a four-digit field: 10000 is refused, and the earlier 1 stays.
    EXPECT_EQ(send->SetPos(10000), -1);
    EXPECT_EQ(send->GetPos(), 1);
    EXPECT_EQ(send->SetResult(nullptr), -1);
    // 1848 exceeds the 1847-character data maximum.
    EXPECT_EQ(send->SetDataLen(1848), -1);
    // With no data, the record is just its 201-character fixed part: 402 bytes.
    EXPECT_EQ(send->GetSizeOf(), 402);
    send->Delete();
}

TEST_F(Records, QovCmpOrdersByReferenceIdKeyAndPosition)
{
    IQovSend* a = makeSend(u"ABCDE00000", u'5', u"4711", 2);
    IQovSend* b = makeSend(u"XYZQW00000", u'5', u"4711", 1);
    EXPECT_EQ(QovCmp(a, a), 0);
    EXPECT_EQ(QovCmp(a, b), -1);  // higher position first
    EXPECT_EQ(QovCmp(b, a), 1);
    b->SetPos(2);
    EXPECT_EQ(QovCmp(a, b), 0);  // both service DIds: only "00000" counts
    b->Delete();

    const struct {
        const char16_t* dId;
        char16_t refId;
        const char16_t* key;
        int64_t time;
        int32_t cmp;
    } cases[] = {
        {u"ABCDE00000", u'5', u"4712", 1710493200, -1},  // larger key: a (4711) precedes
        {u"ABCDE00000", u'3', u"4711", 1710493200, -1},  // smaller id: a ('5') precedes
        {u"ABCDE00001", u'5', u"4711", 1710493200, 1},   // other DId: not equal, not before
    };
    // Each other record has position 2 like a, so only the varied field decides.
    for (const auto& c : cases) {
        IQovSend* other = makeSend(c.dId, c.refId, c.key, 2, c.time);
        EXPECT_EQ(QovCmp(a, other), c.cmp) << ascii(c.key);
        other->Delete();
    }
    // Other reference ids compare header times: the later one precedes.
    IQovSend* early = makeSend(u"QOVTXOM001", u'2', u"K1", 1, 1710493200);
    IQovSend* late = makeSend(u"QOVTXOM001", u'2', u"K1", 1, 1710493260);
    EXPECT_EQ(QovCmp(late, early), -1);
    EXPECT_EQ(QovCmp(early, late), 1);
    // A null first argument compares as following.
    EXPECT_EQ(QovCmp(nullptr, late), 1);
    early->Delete();
    late->Delete();
    a->Delete();
}

TEST_F(Records, DataBlockCopiesWithinCapacity)
{
    IQovData* d = CreateQovData(u"0123456789", 10);
    char16_t out[5];
    // With capacity 5, GetData copies four characters and a terminator.
    EXPECT_EQ(d->GetData(out, 5), 0);
    EXPECT_EQ(ascii(out), "0123");
    EXPECT_EQ(d->GetData(out, 0), -45);
    EXPECT_EQ(d->GetData(nullptr, 5), -1);
    EXPECT_EQ(d->Check(1), -36);
    std::u16string big(1848, u'x');
    // A 1848-character block is refused with -17, and the old ten characters stay.
    EXPECT_EQ(d->SetData(big.c_str(), 1848), -17);
    EXPECT_EQ(d->GetDataLen(), 10u);
    d->Delete();
    // Both zero and the over-limit 1848 give an empty block whose first character is a blank.
    for (uint32_t len : {0u, 1848u}) {
        IQovData* empty = CreateQovData(big.c_str(), len);
        EXPECT_EQ(empty->GetDataLen(), 0u);
        EXPECT_EQ(empty->GetDataPtr()[0], u' ');
        empty->Delete();
    }
}

TEST_F(Records, FileObjectStoresThePathEvenWhenMissing)
{
    IQovFile* f = CreateQovFile(nullptr);
    EXPECT_EQ(f->SetFileName(u""), -1);
    // A missing file returns -15, but the path is still stored, and GetFileName returns it.
    EXPECT_EQ(f->SetFileName(u"/nonexistent/korvel/result.xml"), -15);
    char16_t name[1848];
    EXPECT_EQ(f->GetFileName(name), 0);
    EXPECT_EQ(ascii(name), "/nonexistent/korvel/result.xml");
    // The process id in the name keeps concurrent test runs from sharing the file.
    const std::string path =
        std::filesystem::temp_directory_path() / ("qov3_file_" + std::to_string(getpid()) + ".xml");
    // Creates the file empty, so SetFileName finds it and returns 0.
    std::fclose(std::fopen(path.c_str(), "w"));
    EXPECT_EQ(f->SetFileName(u16(path).c_str()), 0);
    // For a file, the data length is the path length.
    EXPECT_EQ(f->GetDataLen(), path.size());
    EXPECT_EQ(f->GetFileName(nullptr), -1);
    std::remove(path.c_str());
    f->Delete();
}

TEST_F(Records, MessageFieldsAndCheck)
{
    CQovMessage m;
    // Layout: 40-character header, four-digit number 0012, type F, then 80 characters of text.
    m.assign(u16("E02.00NETMAN    SERVER    20240315100000"
                 "0012"
                 "F" +
                 pad("Manager stops", 80))
                 .c_str());
    EXPECT_EQ(m.Check(1), 0);
    EXPECT_EQ(m.GetNumber(), 12);
    EXPECT_EQ(m.GetType(), u'F');
    EXPECT_TRUE(m.isFatal());
    EXPECT_EQ(ascii(m.GetText()), "Manager stops");
    EXPECT_EQ(ascii(m.GetHeader()->GetDId()), "NETMAN");
    // 40 + 4 + 1 + 80 = 125 characters, which is 250 bytes.
    EXPECT_EQ(m.GetSizeOf(), 250);
}

TEST_F(Records, LiveCountersFollowConstructionAndDelete)
{
    using qov::ObjClass;
    // Counts are read first and compared as differences, so objects left by other tests do not
    // matter.
    const long sends = qov::liveObjects(ObjClass::Send);
    const long headers = qov::liveObjects(ObjClass::Header);
    const long orders = qov::liveObjects(ObjClass::Order);
    const long data = qov::liveObjects(ObjClass::Data);
    IQovSend* send = CreateQovSend(nullptr);
    IQovOrder* order = CreateQovOrder(nullptr);
    EXPECT_EQ(qov::liveObjects(ObjClass::Send), sends + 1);
    EXPECT_EQ(qov::liveObjects(ObjClass::Header), headers + 1);  // the embedded one
    EXPECT_EQ(qov::liveObjects(ObjClass::Order), orders + 1);
    EXPECT_EQ(qov::liveObjects(ObjClass::Data), data + 1);  // the order's block
    send->Delete();
    order->Delete();
    EXPECT_EQ(qov::liveObjects(ObjClass::Send), sends);
    EXPECT_EQ(qov::liveObjects(ObjClass::Header), headers);
    EXPECT_EQ(qov::liveObjects(ObjClass::Data), data);
}

TEST_F(Records, DecodeTakesOnlyACompleteRecordOfItsOwnLength)
{
    IQovSend* source = makeSend(u"PLAX_00000", u'5', u"4711");
    source->SetOperation(u'I');
    IQovData* data = CreateQovData(u"hello", 5);
    source->SetData(data);
    data->Delete();
    std::vector<uint8_t> bytes(QOV_SEND_MAX_SIZE);
    // encode returns the byte count: 201 fixed characters plus 5 data characters is 206, and 206 ×
    // 2 = 412.
    bytes.resize(static_cast<CQovSend*>(source)->encode(bytes.data()));
    ASSERT_EQ(bytes.size(), 412u);

    CQovSend target;
    EXPECT_EQ(target.decode(bytes.data(), bytes.size() - 2), -20);  // one character short
    std::vector<uint8_t> longer = bytes;
    longer.resize(bytes.size() + 2, 0);
    // Two extra bytes also give -20, because decode wants exactly the length that the record's
    // length field implies.
    EXPECT_EQ(target.decode(longer.data(), longer.size()), -20);
    std::vector<uint8_t> tooBig = bytes;
    // Overwrites the length field, characters 197 to 200 (byte 394), with 1848.
    std::copy_n(le("1848").begin(), 8, tooBig.begin() + 2 * 197);
    EXPECT_EQ(target.decode(tooBig.data(), tooBig.size()), -17);
    EXPECT_EQ(target.GetDataLen(), 0);  // unchanged by the failures

    EXPECT_EQ(target.decode(bytes.data(), bytes.size()), 0);
    // The decoded record compares equal to the source.
    EXPECT_EQ(QovCmp(&target, source), 0);
    IQovData* back = target.CreateData();
    char16_t text[6];
    back->GetData(text, 6);
    EXPECT_EQ(ascii(text), "hello");
    back->Delete();
    source->Delete();
}

TEST_F(Records, BlobBlocksRoundTripAndKeepTheirLimit)
{
    CQovBlob blob;
    blob.setHeader(u"QOVTXOM001", u"WS1");
    const std::vector<uint8_t> block = {0, 1, 2, 0xFF, 'x'};
    // The block is raw bytes, zeros and 0xFF included; false marks it as not the last.
    EXPECT_EQ(blob.setBlock(block.data(), block.size(), false), 0);
    std::vector<uint8_t> bytes(4096);
    bytes.resize(blob.encode(bytes.data()));
    // 40 header characters plus the five-character head N0005 make 45 characters, or 90 bytes; the
    // 5 raw block bytes follow, giving 95.
    ASSERT_EQ(bytes.size(), 95u);
    // Bytes 80 to 89 hold characters 40 to 44: the flag N and the four-digit block size.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 80, bytes.begin() + 90), le("N0005"));

    CQovBlob back;
    EXPECT_EQ(back.decode(bytes.data(), bytes.size()), 0);
    EXPECT_FALSE(back.isLast());
    EXPECT_EQ(std::vector<uint8_t>(back.block(), back.block() + back.blockSize()), block);
    // One byte missing gives -20.
    EXPECT_EQ(back.decode(bytes.data(), bytes.size() - 1), -20);
    std::vector<uint8_t> big(4007);
    // 4007 exceeds the 4096 − 90 = 4006 bytes left after the head.
    EXPECT_EQ(blob.setBlock(big.data(), big.size(), true), -17);
}
