// SEND record object: the 4096-byte record (201 characters plus up to 1847 data characters)
// with an embedded header and reference that mirror it.
#pragma once

#include <string>

#include "cqovheader.h"
#include "cqovreference.h"

class CQovSend final : public IQovSend {
public:
    CQovSend();  // blank, default header, data length 0
    CQovSend(const CQovSend& other);
    ~CQovSend() = default;

    void QOVCALL Delete() override;
    int32_t QOVCALL Check(QOVBOOL all) override;
    IQovHeader* QOVCALL GetHeader() override;
    int32_t QOVCALL SetHeader(IQovHeader* Header) override;
    IQovReference* QOVCALL GetReference() override;
    int32_t QOVCALL SetReference(IQovReference* Ref) override;
    int32_t QOVCALL GetSizeOf() override;
    QOVCHAR QOVCALL GetOperation() override;
    int32_t QOVCALL SetOperation(QOVCHAR Oper) override;
    const QOVCHAR* QOVCALL GetOperationStr() override;
    int32_t QOVCALL GetPos() override;
    int32_t QOVCALL SetPos(int32_t Pos) override;
    const QOVCHAR* QOVCALL GetResult() override;
    int32_t QOVCALL SetResult(const QOVCHAR* Result) override;
    QOVCHAR QOVCALL GetDataType() override;
    int32_t QOVCALL SetDataType(QOVCHAR DType) override;
    int32_t QOVCALL GetDataLen() override;
    IQovData* QOVCALL CreateData() override;
    int32_t QOVCALL SetData(IQovData* Data) override;
    QOV_OBJ_TYPE QOVCALL GetObjType() override;
    int32_t QOVCALL SaveTo(SAVEPROC fs, void* User) override;
    int32_t QOVCALL LoadFrom(LOADPROC fl, void* User) override;
    void QOVCALL DeletingDestructor(uint32_t flags) override;
    QOVBOOL QOVCALL IsEqual(IQovSend* other) override;
    QOVBOOL QOVCALL Precedes(IQovSend* other) override;
    int32_t QOVCALL SetDataLen(int32_t len) override;

    // Library-internal.
    const char16_t* record() const { return rec_; }
    // Characters the record takes on the wire: 201 + data length (clamped to 0-1847).
    int recordChars() const;
    // Replaces the record with count characters (the rest of the buffer becomes blank) and
    // refreshes the embedded header and reference.
    void assign(const char16_t* units, size_t count);
    // Wire image (UTF-16LE) of recordChars() characters; out holds at least 4096 bytes.
    size_t encode(uint8_t* out) const;
    // Decodes a complete received record; -20/-17 when its length does not match its
    // data length field, else 0. The record is unchanged on failure.
    int32_t decode(const uint8_t* bytes, size_t size);
    const CQovHeader& header() const { return header_; }
    const CQovReference& reference() const { return reference_; }
    // Clamped data length (0-1847).
    int dataChars() const;

private:
    void refreshEmbedded();

    char16_t rec_[qov::wire::send::MaxChars];
    CQovHeader header_;
    CQovReference reference_;
    std::u16string operationStr_, result_;
    qov::LiveCounter<qov::ObjClass::Send> live_;
};

CQovSend* asSend(IQovSend* send);
