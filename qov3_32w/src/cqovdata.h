// Plain data block: 1847 characters (blanks at first) and a data length.
#pragma once

#include "objcount.h"
#include "qov3.h"
#include "wire.h"

class CQovData final : public IQovData {
public:
    CQovData();
    CQovData(const CQovData& other);
    CQovData& operator=(const CQovData& other);
    ~CQovData() = default;

    void QOVCALL Delete() override;
    int32_t QOVCALL Check(QOVBOOL all) override;
    QOV_OBJ_TYPE QOVCALL GetObjType() override;
    uint32_t QOVCALL GetDataLen() override;
    int32_t QOVCALL GetData(QOVCHAR* pData, uint32_t numberOfElements) override;
    int32_t QOVCALL SetData(const QOVCHAR* pData, uint32_t numberOfElements) override;
    QOVCHAR* QOVCALL GetDataPtr() override;
    virtual void QOVCALL DeletingDestructor(uint32_t flags);  // slot 7

    // Library-internal: the whole block and the length it claims (at most 1847).
    void assign(const char16_t* block, uint32_t count, uint32_t dataLen);
    void setDataLen(uint32_t len) { len_ = len > qov::wire::kDataChars ? qov::wire::kDataChars : len; }

private:
    char16_t block_[qov::wire::kDataChars];
    uint32_t len_ = 0;
    qov::LiveCounter<qov::ObjClass::Data> live_;
};
