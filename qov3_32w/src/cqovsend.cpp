/*
 * Implements the SEND record object as one character array rec_ of s::MaxChars. header_ and
 * reference_ are separate objects that refreshEmbedded copies from rec_ after each whole-record
 * change, and they are marked embedded so that their Delete does nothing. Getters and setters read
 * and write fixed offsets of rec_. CreateData builds a data object from the data area and SetData
 * copies one in. encode/decode and SaveTo/LoadFrom move the record to and from the wire and a
 * store. IsEqual and Precedes compare records by DId, reference id and key, then by position or
 * time.
 */
#include "cqovsend.h"

#include <algorithm>
#include <cstdio>

#include "cqovfile.h"
#include "cqovorder.h"
#include "cqovvehicle.h"
#include "errors.h"
#include "nettime.h"
#include "persist.h"

using namespace qov;
namespace s = qov::wire::send;

// Builds the record in order: blank it, lay in the default header characters, set data length 0,
// and only then refresh, so the embedded objects mirror the finished record.
CQovSend::CQovSend()
{
    wire::fill(rec_, s::MaxChars, u' ');
    std::copy(header_.record(), header_.record() + wire::hdr::Chars, rec_);
    wire::putNumber(rec_ + s::DataLen, 0);
    refreshEmbedded();
}

// refreshEmbedded runs after the member copies because a copied CQovReference does not carry
// embedded_; the refresh marks both members embedded again.
CQovSend::CQovSend(const CQovSend& other)
    : IQovSend()
    , header_(other.header_)
    , reference_(other.reference_)
{
    std::copy(other.rec_, other.rec_ + s::MaxChars, rec_);
    refreshEmbedded();
}

void CQovSend::refreshEmbedded()
{
    header_.assign(rec_ + s::Header);
    reference_.assign(rec_ + s::Reference);
    header_.markEmbedded();
    reference_.markEmbedded();
}

void QOVCALL CQovSend::Delete()
{
    DeletingDestructor(1);
}

// Frees the object whatever the flags say.
void QOVCALL CQovSend::DeletingDestructor(uint32_t)
{
    delete this;
}

int32_t QOVCALL CQovSend::Check(QOVBOOL all)
{
    return wire::checkSend(rec_, all != 0);
}

IQovHeader* QOVCALL CQovSend::GetHeader()
{
    return &header_;
}

int32_t QOVCALL CQovSend::SetHeader(IQovHeader* header)
{
    return header_.mirrorInto(header, rec_ + s::Header);
}

// Hands out the embedded object itself. A setter called on it changes that object's own characters
// and not rec_; SetReference(GetReference()) copies them back into the record.
IQovReference* QOVCALL CQovSend::GetReference()
{
    return &reference_;
}

// A reference that fails Check is still copied in. The Check result is what comes back, so a
// nonzero return still leaves the new reference in the record.
int32_t QOVCALL CQovSend::SetReference(IQovReference* reference)
{
    const CQovReference* from = asReference(reference);
    if (from == nullptr)
        return QOV_ERR_PARAM;
    std::copy(from->record(), from->record() + wire::ref::Chars, rec_ + s::Reference);
    reference_.assign(rec_ + s::Reference);
    return reference_.Check(1);
}

int32_t QOVCALL CQovSend::GetSizeOf()
{
    return QOV_SEND_SIZE;
}

QOVCHAR QOVCALL CQovSend::GetOperation()
{
    return rec_[s::Operation];
}

int32_t QOVCALL CQovSend::SetOperation(QOVCHAR op)
{
    // Only D, E, I, Q and U are taken; anything else returns QOV_ERR_PARAM with the record
    // unchanged.
    if (op == 0 || std::u16string_view(u"DEIQU").find(op) == std::u16string_view::npos)
        return QOV_ERR_PARAM;
    rec_[s::Operation] = op;
    return QOV_OK;
}

const QOVCHAR* QOVCALL CQovSend::GetOperationStr()
{
    switch (rec_[s::Operation]) {
    case u'I':
        operationStr_ = u"O_INSERT";
        break;
    case u'U':
        operationStr_ = u"O_UPDATE";
        break;
    case u'E':
        operationStr_ = u"O_UPDATEEND";
        break;
    case u'D':
        operationStr_ = u"O_DELETE";
        break;
    case u'Q':
        operationStr_ = u"O_QUERY";
        break;
    default: {
        char text[64];
        std::snprintf(text, sizeof text, "Operation unknown (Id='%c', hex=%X)", wire::shownChar(rec_[s::Operation]),
                      static_cast<unsigned>(rec_[s::Operation]));
        operationStr_ = wire::widen(text);
    }
    }
    // The text lives in operationStr_ until the next call.
    return operationStr_.c_str();
}

int32_t QOVCALL CQovSend::GetPos()
{
    return wire::getNumber(rec_ + s::Pos);
}

int32_t QOVCALL CQovSend::SetPos(int32_t pos)
{
    return wire::putNumber(rec_ + s::Pos, pos);
}

const QOVCHAR* QOVCALL CQovSend::GetResult()
{
    result_ = wire::getText(rec_ + s::Result, s::ResultWidth);
    return result_.c_str();
}

int32_t QOVCALL CQovSend::SetResult(const QOVCHAR* result)
{
    return wire::putText(rec_ + s::Result, s::ResultWidth, result);
}

QOVCHAR QOVCALL CQovSend::GetDataType()
{
    return rec_[s::DataType];
}

int32_t QOVCALL CQovSend::SetDataType(QOVCHAR type)
{
    if (type != u'F' && type != u'D')
        return QOV_ERR_PARAM;
    rec_[s::DataType] = type;
    return QOV_OK;
}

int32_t QOVCALL CQovSend::GetDataLen()
{
    return wire::getNumber(rec_ + s::DataLen);
}

int32_t QOVCALL CQovSend::SetDataLen(int32_t len)
{
    // Only the length field changes; the data characters stay as they are.
    if (len < 0 || len > wire::kDataChars)
        return QOV_ERR_PARAM;
    return wire::putNumber(rec_ + s::DataLen, len);
}

int CQovSend::dataChars() const
{
    const int32_t len = wire::getNumber(rec_ + s::DataLen);
    // Clamping keeps recordChars and CreateData inside rec_ even with a bad field. For example, -5
    // gives 0, and 5000 gives wire::kDataChars.
    return std::clamp<int32_t>(len, 0, wire::kDataChars);
}

int CQovSend::recordChars() const
{
    // For example, a data length of 100 gives s::Chars + 100 characters on the wire, twice that in
    // bytes.
    return s::Chars + dataChars();
}

// Data type 'F' is a file; otherwise a DId of five characters plus "00000" marks the order
// and vehicle services, whose reference id tells which of the two.
QOV_OBJ_TYPE QOVCALL CQovSend::GetObjType()
{
    if (rec_[s::DataType] == u'F')
        return FILE_OBJ;
    // Characters 5 to 9 of the header's DId field.
    const char16_t* serviceNumber = rec_ + s::Header + wire::hdr::DId + 5;
    if (!std::equal(serviceNumber, serviceNumber + 5, u"00000"))
        return GENERIC_OBJ;
    switch (rec_[s::Reference + wire::ref::Id]) {
    case u'3':
        return VEHICLE_OBJ;
    case u'5':
        return ORDER_OBJ;
    default:
        return GENERIC_OBJ;
    }
}

// The caller owns the returned object and frees it with Delete. Its class follows GetObjType, and
// it gets the clamped number of data characters.
IQovData* QOVCALL CQovSend::CreateData()
{
    const uint32_t len = static_cast<uint32_t>(dataChars());
    const char16_t* data = rec_ + s::Data;
    switch (GetObjType()) {
    case FILE_OBJ: {
        auto* file = new CQovFile;
        file->data().assign(data, len, len);
        return file;
    }
    case ORDER_OBJ: {
        auto* order = new CQovOrder;
        order->data().assign(data, len, len);
        return order;
    }
    case VEHICLE_OBJ: {
        auto* vehicle = new CQovVehicle;
        vehicle->data().assign(data, len, len);
        return vehicle;
    }
    default: {
        auto* plain = new CQovData;
        plain->assign(data, len, len);
        return plain;
    }
    }
}

int32_t QOVCALL CQovSend::SetData(IQovData* data)
{
    if (data == nullptr)
        return QOV_ERR_PARAM;
    const QOV_OBJ_TYPE type = data->GetObjType();
    // Order and vehicle objects copy the whole data area of wire::kDataChars characters from
    // GetDataPtr, so their block must hold that many. Other types copy only the capped length.
    // Every type except FILE_OBJ is marked 'D'.
    const uint32_t len = std::min<uint32_t>(data->GetDataLen(), wire::kDataChars);
    const bool record = type == ORDER_OBJ || type == VEHICLE_OBJ;
    const QOVCHAR* block = data->GetDataPtr();
    if (block == nullptr)
        return QOV_ERR_PARAM;
    std::copy(block, block + (record ? wire::kDataChars : len), rec_ + s::Data);
    rec_[s::DataType] = type == FILE_OBJ ? u'F' : u'D';
    wire::putNumber(rec_ + s::DataLen, static_cast<int32_t>(len));
    return QOV_OK;
}

namespace {

// Only the part after the fifth character of a service DId ("ABCDE00000") counts.
bool isServiceDId(const char16_t* dId)
{
    // For example, "ABCDE00000" and "XYZAB00000" both count as service DIds and so match each
    // other in IsEqual.
    return std::equal(dId + 5, dId + 10, u"00000");
}

}  // namespace

QOVBOOL QOVCALL CQovSend::IsEqual(IQovSend* otherSend)
{
    const CQovSend* other = asSend(otherSend);
    if (other == nullptr)
        return 0;
    if (other == this)
        return 1;
    // A service DId matches any other service DId, and any other DId must match in full. After
    // that, the reference id and key must match, then Pos for order references ('5') and the
    // header time for all others.
    const char16_t* myDId = rec_ + s::Header + wire::hdr::DId;
    const char16_t* otherDId = other->rec_ + s::Header + wire::hdr::DId;
    if (isServiceDId(myDId)) {
        if (!isServiceDId(otherDId))
            return 0;
    } else if (wire::getText(myDId, wire::hdr::DIdWidth) != wire::getText(otherDId, wire::hdr::DIdWidth)) {
        return 0;
    }
    const char16_t id = rec_[s::Reference + wire::ref::Id];
    if (id != other->rec_[s::Reference + wire::ref::Id] ||
        reference_.referenceStr() != other->reference_.referenceStr())
        return 0;
    if (id == u'5')
        return wire::getNumber(rec_ + s::Pos) == wire::getNumber(other->rec_ + s::Pos);
    return nettime::get(rec_ + wire::hdr::Time) == nettime::get(other->rec_ + wire::hdr::Time);
}

QOVBOOL QOVCALL CQovSend::Precedes(IQovSend* otherSend)
{
    const CQovSend* other = asSend(otherSend);
    if (other == nullptr)
        return 0;
    const char16_t id = rec_[s::Reference + wire::ref::Id];
    const char16_t otherId = other->rec_[s::Reference + wire::ref::Id];
    // Ordering runs as follows. Between different ids, the higher id character precedes, so '5'
    // precedes '3'. With equal ids, the smaller key precedes. With equal keys, the larger Pos
    // (orders) or the later time precedes; fully equal records give 0 both ways.
    if (id != otherId)
        return id > otherId;
    const std::u16string key = reference_.referenceStr();
    const std::u16string otherKey = other->reference_.referenceStr();
    if (key != otherKey)
        return key < otherKey;
    if (id == u'5')
        return wire::getNumber(rec_ + s::Pos) > wire::getNumber(other->rec_ + s::Pos);
    return nettime::get(rec_ + wire::hdr::Time) > nettime::get(other->rec_ + wire::hdr::Time);
}

void CQovSend::assign(const char16_t* units, size_t count)
{
    // A longer input is cut to s::MaxChars, and the tail is blanked so that nothing of the
    // previous record remains.
    count = std::min<size_t>(count, s::MaxChars);
    std::copy(units, units + count, rec_);
    std::fill(rec_ + count, rec_ + s::MaxChars, u' ');
    refreshEmbedded();
}

// Precondition: out holds 2 * recordChars() bytes; the byte count is returned.
size_t CQovSend::encode(uint8_t* out) const
{
    const int chars = recordChars();
    wire::toWire(rec_, static_cast<size_t>(chars), out);
    return 2 * static_cast<size_t>(chars);
}

int32_t CQovSend::decode(const uint8_t* bytes, size_t size)
{
    const int expected = wire::recordBytes(bytes, size);
    if (expected < 0)
        return expected;
    // A size that differs from the length the header fields give, or an id other than SEND, is
    // refused before rec_ is touched, because decoding goes into a local buffer first.
    if (static_cast<size_t>(expected) != size || wire::idFromWire(bytes) != wire::kSendId)
        return QOV_ERR_INVALID_DATA;
    char16_t units[s::MaxChars];
    wire::fromWire(bytes, size / 2, units);
    assign(units, size / 2);
    return QOV_OK;
}

int32_t QOVCALL CQovSend::SaveTo(SAVEPROC fs, void* user)
{
    if (fs == nullptr)
        return QOV_ERR_PARAM;
    uint8_t image[wire::kMaxRecordBytes];
    const size_t size = persist::saveImage(rec_, image);
    // The callback must report every byte as written; any other count gives QOV_ERR_WRITE.
    return fs(user, image, static_cast<int32_t>(size)) == static_cast<int32_t>(size) ? QOV_OK : QOV_ERR_WRITE;
}

int32_t QOVCALL CQovSend::LoadFrom(LOADPROC fl, void* user)
{
    if (fl == nullptr)
        return QOV_ERR_PARAM;
    char16_t units[s::MaxChars];
    size_t count = 0;
    // Loading goes into a local buffer, so a nonzero code from loadImage is returned with the
    // record as it was.
    if (const int32_t rc = persist::loadImage(fl, user, units, &count))
        return rc;
    assign(units, count);
    return QOV_OK;
}

CQovSend* asSend(IQovSend* send)
{
    // Yields null for foreign implementations; IsEqual and Precedes then return 0, and SendData
    // returns -1.
    return dynamic_cast<CQovSend*>(send);
}
