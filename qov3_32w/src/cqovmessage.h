// MESSAGE record from the network manager (125 characters) with its embedded header.
#pragma once

#include <string>

#include "cqovheader.h"

class CQovMessage final : public IQovMessage {
public:
    CQovMessage();
    CQovMessage(const CQovMessage& other);
    ~CQovMessage() = default;

    void QOVCALL Delete() override;
    int32_t QOVCALL Check(QOVBOOL all) override;
    IQovHeader* QOVCALL GetHeader() override;
    int32_t QOVCALL SetHeader(IQovHeader* Header) override;
    int32_t QOVCALL GetSizeOf() override;
    int32_t QOVCALL GetNumber() override;
    QOVCHAR QOVCALL GetType() override;
    const QOVCHAR* QOVCALL GetText() override;
    void QOVCALL DeletingDestructor(uint32_t flags) override;

    // Library-internal: replaces the record (125 characters) and refreshes the header.
    void assign(const char16_t* record125);
    const char16_t* record() const { return rec_; }
    bool isFatal() const { return rec_[qov::wire::message::Type] == u'F'; }

private:
    char16_t rec_[qov::wire::message::Chars];
    CQovHeader header_;
    std::u16string text_;
    qov::LiveCounter<qov::ObjClass::Message> live_;
};
