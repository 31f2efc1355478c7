// Reference block object (71 characters): id and the five key fields.
#pragma once

#include <string>

#include "objcount.h"
#include "qov3.h"
#include "wire.h"

// The reference as the library holds it: the record in character form plus one cached output
// string per getter.
class CQovReference final : public IQovReference {
public:
    CQovReference();  // all blanks
    CQovReference(const CQovReference& other);
    CQovReference& operator=(const CQovReference& other);
    ~CQovReference() = default;

    void QOVCALL Delete() override;
    int32_t QOVCALL Check(QOVBOOL all) override;
    int32_t QOVCALL GetSizeOf() override;
    QOVCHAR QOVCALL GetId() override;
    const QOVCHAR* QOVCALL GetReferenceIdStr() override;
    const QOVCHAR* QOVCALL GetReferenceStr() override;
    const QOVCHAR* QOVCALL GetKbaNr() override;
    const QOVCHAR* QOVCALL GetCustNr() override;
    const QOVCHAR* QOVCALL GetLicPlate(QOVBOOL skip) override;
    const QOVCHAR* QOVCALL GetIdentNr() override;
    const QOVCHAR* QOVCALL GetOrder() override;
    int32_t QOVCALL SetId(QOVCHAR Id) override;
    int32_t QOVCALL SetIdAndStr(QOVCHAR Id, const QOVCHAR* RefStr) override;
    int32_t QOVCALL SetKbaNr(const QOVCHAR* pszKbaNr) override;
    int32_t QOVCALL SetCustNr(const QOVCHAR* pszCustNr) override;
    int32_t QOVCALL SetLicPlate(const QOVCHAR* pszPlate) override;
    int32_t QOVCALL SetIdentNr(const QOVCHAR* pszIdent) override;
    int32_t QOVCALL SetOrder(const QOVCHAR* pszOrder) override;
    void QOVCALL DeletingDestructor(uint32_t flags) override;

    // Library-internal.
    const char16_t* record() const { return rec_; }
    // Overwrites all r::Chars characters from the pointer; embedded_ and the cached strings are
    // not touched.
    void assign(const char16_t* reference71);
    // From then on, Delete and DeletingDestructor do nothing, and the owner that holds the object
    // as a member is what frees it.
    void markEmbedded() { embedded_ = true; }
    // Key text of the reference as GetReferenceStr gives it, without touching a buffer.
    std::u16string referenceStr() const;

private:
    const QOVCHAR* keep(std::u16string& buffer, std::u16string value);
    int32_t setField(int offset, int width, const QOVCHAR* value);

    // The whole reference in character form; every getter and setter indexes it with the offsets
    // from qov::wire::ref.
    char16_t rec_[qov::wire::ref::Chars];
    // One buffer per getter, so a pointer returned by one getter is not overwritten by a call to
    // another.
    std::u16string idStr_, refStr_, kbaNr_, custNr_, licPlate_, identNr_, order_;
    bool embedded_ = false;
    qov::LiveCounter<qov::ObjClass::Reference> live_;
};

CQovReference* asReference(IQovReference* reference);
