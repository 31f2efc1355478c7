/*
 * Keeps one fixed block of kDataChars UTF-16 characters, filled with blanks at first, and a data
 * length that none of these setters lets grow past the block. SetData and assign write the block,
 * GetData copies out at most len_ characters with a terminator, and the copy operations copy the
 * whole block, blanks included. Delete goes through DeletingDestructor, which runs delete this, so
 * an object has to come from new.
 */
#include "cqovdata.h"

#include <algorithm>

#include "errors.h"

using namespace qov;

CQovData::CQovData()
{
    wire::fill(block_, wire::kDataChars, u' ');
}

CQovData::CQovData(const CQovData& other)
    : IQovData()
    , len_(other.len_)
{
    std::copy(other.block_, other.block_ + wire::kDataChars, block_);
}

CQovData& CQovData::operator=(const CQovData& other)
{
    std::copy(other.block_, other.block_ + wire::kDataChars, block_);
    len_ = other.len_;
    return *this;
}

void CQovData::assign(const char16_t* block, uint32_t count, uint32_t dataLen)
{
    // The character count and the claimed length are clamped separately, so dataLen may be larger
    // than the number of characters copied; the rest of the block keeps its earlier contents.
    count = std::min<uint32_t>(count, wire::kDataChars);
    std::copy(block, block + count, block_);
    setDataLen(dataLen);
}

void QOVCALL CQovData::Delete()
{
    DeletingDestructor(1);
}

void QOVCALL CQovData::DeletingDestructor(uint32_t)
{
    delete this;
}

int32_t QOVCALL CQovData::Check(QOVBOOL)
{
    return QOV_ERR_NOT_IMPLEMENTED;
}

QOV_OBJ_TYPE QOVCALL CQovData::GetObjType()
{
    return GENERIC_OBJ;
}

uint32_t QOVCALL CQovData::GetDataLen()
{
    return len_;
}

int32_t QOVCALL CQovData::GetData(QOVCHAR* pData, uint32_t numberOfElements)
{
    if (pData == nullptr)
        return QOV_ERR_PARAM;
    if (numberOfElements == 0)
        return QOV_ERR_BUFFER_SIZE;
    // One element is kept for the terminator: with len_ 10 and a buffer of 5, four characters and
    // a 0 are written.
    const uint32_t n = std::min(len_, numberOfElements - 1);
    std::copy(block_, block_ + n, pData);
    pData[n] = 0;
    return QOV_OK;
}

int32_t QOVCALL CQovData::SetData(const QOVCHAR* pData, uint32_t numberOfElements)
{
    if (pData == nullptr)
        return QOV_ERR_PARAM;
    // Up to kDataChars characters are taken with no terminator needed, and characters past them in
    // the block stay unchanged.
    if (numberOfElements > static_cast<uint32_t>(wire::kDataChars))
        return QOV_ERR_TOO_BIG;
    std::copy(pData, pData + numberOfElements, block_);
    len_ = numberOfElements;
    return QOV_OK;
}

QOVCHAR* QOVCALL CQovData::GetDataPtr()
{
    return block_;
}
