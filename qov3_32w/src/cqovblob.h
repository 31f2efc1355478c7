// BLOB record: one block (at most 4006 raw bytes) of a file that follows a SEND record
// with data type 'F'.
#pragma once

#include <cstddef>

#include "cqovheader.h"

class CQovBlob final {
public:
    CQovBlob();  // header id 'B', flag 'E', empty block
    CQovBlob(const CQovBlob& other) = default;
    CQovBlob& operator=(const CQovBlob& other) = default;
    virtual ~CQovBlob() = default;

    void setHeader(const char16_t* dId, const char16_t* dLoc);  // time now
    // Block bytes and whether another block follows; -17 above 4006 bytes.
    int32_t setBlock(const uint8_t* bytes, size_t size, bool last);
    // Decodes a received BLOB record (head plus block); code of the failing rule, else 0.
    int32_t decode(const uint8_t* bytes, size_t size);

    bool isLast() const { return head_[qov::wire::blob::Flag] == u'E'; }
    const uint8_t* block() const { return block_; }
    size_t blockSize() const { return size_; }
    int32_t Check() const { return qov::wire::checkBlobHead(head_); }
    const char16_t* head() const { return head_; }
    // Wire image: 90 bytes of head, then the block; out holds at least 4096 bytes.
    size_t encode(uint8_t* out) const;

private:
    char16_t head_[qov::wire::blob::Chars];
    uint8_t block_[qov::wire::blob::MaxBlock];
    size_t size_ = 0;
    qov::LiveCounter<qov::ObjClass::Blob> live_;
};
