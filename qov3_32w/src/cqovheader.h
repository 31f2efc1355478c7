// Record header object (40 characters): id, version, DId, DLoc, time.
#pragma once

#include <string>

#include "objcount.h"
#include "qov3.h"
#include "wire.h"

class CQovHeader final : public IQovHeader {
public:
    CQovHeader();  // id 'S', version "02.00", blank DId and DLoc, current time
    CQovHeader(const CQovHeader& other);
    CQovHeader& operator=(const CQovHeader& other);
    ~CQovHeader() = default;

    void QOVCALL Delete() override;
    int32_t QOVCALL Check(QOVBOOL all) override;
    int32_t QOVCALL GetSizeOf() override;
    QOVCHAR QOVCALL GetId() override;
    const QOVCHAR* QOVCALL GetHeaderStr() override;
    const QOVCHAR* QOVCALL GetVersion() override;
    const QOVCHAR* QOVCALL GetDId() override;
    const QOVCHAR* QOVCALL GetDLoc() override;
    QOVTIME QOVCALL GetTime() override;
    const QOVCHAR* QOVCALL GetTimeAsStr() override;
    int32_t QOVCALL SetId(QOVCHAR _Id) override;
    int32_t QOVCALL SetVersion(const QOVCHAR* pszVers) override;
    int32_t QOVCALL SetDId(const QOVCHAR* pszDId) override;
    int32_t QOVCALL SetDLoc(const QOVCHAR* pszDLoc) override;
    int32_t QOVCALL SetTime(QOVTIME SendTime) override;
    void QOVCALL DeletingDestructor(uint32_t flags) override;

    // Library-internal.
    const char16_t* record() const { return rec_; }
    void assign(const char16_t* header40);
    // An embedded header belongs to its record or message: Delete() leaves it alone.
    void markEmbedded() { embedded_ = true; }
    // SetHeader of a record: copies from's 40 characters into the record and into this
    // mirror; returns the header check, or -1 when from is not a header of this library.
    int32_t mirrorInto(IQovHeader* from, char16_t* record);
    // Name of a header id as GetHeaderStr gives it.
    static std::u16string idName(char16_t id);

private:
    char16_t rec_[qov::wire::hdr::Chars];
    std::u16string headerStr_, version_, dId_, dLoc_;
    bool embedded_ = false;
    qov::LiveCounter<qov::ObjClass::Header> live_;
};

// A header from a foreign interface pointer: ours are copied, null gives nullptr.
CQovHeader* asHeader(IQovHeader* header);
