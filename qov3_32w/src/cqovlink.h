// LINK record (159 characters): login, logout or announce of a service.
#pragma once

#include "cqovheader.h"

class CQovLink final {
public:
    CQovLink();  // header id 'L', all other fields blank
    CQovLink(const CQovLink& other) = default;
    CQovLink& operator=(const CQovLink& other) = default;
    virtual ~CQovLink() = default;

    // Header fields of the service (DId and DLoc cut to 10, time now).
    void setHeader(const char16_t* dId, const char16_t* dLoc);
    void setOperation(char16_t op) { rec_[qov::wire::link::Operation] = op; }
    void setPriority(int prio);  // '0'-'9'; other values leave the field blank
    void setDoQual(char16_t q) { rec_[qov::wire::link::DoQual] = q; }
    void setDiQual(char16_t q) { rec_[qov::wire::link::DiQual] = q; }
    int32_t setKey(const char16_t* key);
    void setResend(char16_t r) { rec_[qov::wire::link::Resend] = r; }
    int32_t setResendSince(int64_t t);
    int32_t setInfo(const char16_t* info);
    void refreshTime();

    char16_t operation() const { return rec_[qov::wire::link::Operation]; }
    int32_t Check() const { return qov::wire::checkLink(rec_); }
    const char16_t* record() const { return rec_; }
    static constexpr int kBytes = 2 * qov::wire::link::Chars;
    void encode(uint8_t* out) const { qov::wire::toWire(rec_, qov::wire::link::Chars, out); }

private:
    char16_t rec_[qov::wire::link::Chars];
    qov::LiveCounter<qov::ObjClass::Link> live_;
};
