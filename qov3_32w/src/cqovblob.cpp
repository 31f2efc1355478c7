/*
 * Builds and parses one BLOB record: a fixed head of UTF-16 characters, then the raw block bytes.
 * The head carries a flag telling whether this is the last block and the block length written as a
 * number. setHeader and setBlock fill the object for sending, and encode writes the head and then
 * the block. decode checks a received record and replaces head and block only when every check has
 * passed.
 */
#include "cqovblob.h"

#include <algorithm>

#include "errors.h"

using namespace qov;
namespace b = qov::wire::blob;

CQovBlob::CQovBlob()
{
    // Blanks the whole head first, so the fields that writeHeader and the later writes leave alone
    // hold spaces.
    wire::fill(head_, b::Chars, u' ');
    wire::writeHeader(head_, wire::kBlobId, u"", u"");
    head_[b::Flag] = u'E';
    wire::putNumber(head_ + b::BlockLen, 0);
}

void CQovBlob::setHeader(const char16_t* dId, const char16_t* dLoc)
{
    wire::writeHeader(head_, wire::kBlobId, dId, dLoc);
}

int32_t CQovBlob::setBlock(const uint8_t* bytes, size_t size, bool last)
{
    if (size > static_cast<size_t>(b::MaxBlock))
        return QOV_ERR_TOO_BIG;
    if (bytes == nullptr && size > 0)
        return QOV_ERR_PARAM;
    // The head flag and the length field are rewritten together with the bytes, so head and block
    // always agree.
    std::copy(bytes, bytes + size, block_);
    size_ = size;
    head_[b::Flag] = last ? u'E' : u'N';
    wire::putNumber(head_ + b::BlockLen, static_cast<int32_t>(size));
    return QOV_OK;
}

int32_t CQovBlob::decode(const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size < static_cast<size_t>(b::HeadBytes))
        return QOV_ERR_INVALID_DATA;
    char16_t head[b::Chars];
    wire::fromWire(bytes, b::Chars, head);
    if (head[wire::hdr::Id] != wire::kBlobId)
        return QOV_ERR_INVALID_DATA;
    if (const int32_t rc = wire::checkBlobHead(head))
        return rc;
    const size_t len = static_cast<size_t>(wire::getNumber(head + b::BlockLen));
    // The byte count must match exactly: a length field of 10 needs size HeadBytes + 10, and one
    // byte more or less rejects the record.
    if (size != b::HeadBytes + len)
        return QOV_ERR_INVALID_DATA;
    // Nothing is stored until all checks pass, so a failed decode leaves the previous head and
    // block in place.
    std::copy(head, head + b::Chars, head_);
    std::copy(bytes + b::HeadBytes, bytes + size, block_);
    size_ = len;
    return QOV_OK;
}

size_t CQovBlob::encode(uint8_t* out) const
{
    wire::toWire(head_, b::Chars, out);
    std::copy(block_, block_ + size_, out + b::HeadBytes);
    return b::HeadBytes + size_;
}
