// READY record (55 characters): the receiving service can take the next record.
#pragma once

#include "cqovheader.h"

class CQovReady final {
public:
    CQovReady();  // header id 'R', Rep and Since blank
    CQovReady(const CQovReady& other) = default;
    CQovReady& operator=(const CQovReady& other) = default;
    virtual ~CQovReady() = default;

    void setHeader(const char16_t* dId, const char16_t* dLoc);
    void setRep(char16_t rep) { rec_[qov::wire::ready::Rep] = rep; }
    int32_t setSince(int64_t t);

    int32_t Check() const { return qov::wire::checkReady(rec_); }
    const char16_t* record() const { return rec_; }
    static constexpr int kBytes = 2 * qov::wire::ready::Chars;
    void encode(uint8_t* out) const { qov::wire::toWire(rec_, qov::wire::ready::Chars, out); }

private:
    char16_t rec_[qov::wire::ready::Chars];
    qov::LiveCounter<qov::ObjClass::Ready> live_;
};
