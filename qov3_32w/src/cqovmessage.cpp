/*
 * Holds a 125-character message record whose first 40 characters are mirrored by the header_
 * member. assign is the one path that replaces the record, and it always refreshes the mirror and
 * marks it embedded. GetHeader therefore hands out a pointer into this object.
 */
#include "cqovmessage.h"

#include <algorithm>

#include "errors.h"

using namespace qov;
namespace m = qov::wire::message;

CQovMessage::CQovMessage()
{
    wire::fill(rec_, m::Chars, u' ');
    // header_ is already built with the default version and current time, so its record seeds the
    // first 40 characters, and only the id is then changed.
    std::copy(header_.record(), header_.record() + wire::hdr::Chars, rec_);
    rec_[wire::hdr::Id] = wire::kMessageId;
    assign(rec_);
}

CQovMessage::CQovMessage(const CQovMessage& other)
    : IQovMessage()
{
    assign(other.rec_);
}

void CQovMessage::assign(const char16_t* record125)
{
    // The constructor passes rec_ itself; copying a range onto itself is skipped.
    if (record125 != rec_)
        std::copy(record125, record125 + m::Chars, rec_);
    header_.assign(rec_);
    // The header stays owned by this message even after a client calls Delete on the pointer from
    // GetHeader.
    header_.markEmbedded();
}

void QOVCALL CQovMessage::Delete()
{
    DeletingDestructor(1);
}

void QOVCALL CQovMessage::DeletingDestructor(uint32_t)
{
    delete this;
}

int32_t QOVCALL CQovMessage::Check(QOVBOOL all)
{
    return wire::checkMessage(rec_, all != 0);
}

IQovHeader* QOVCALL CQovMessage::GetHeader()
{
    return &header_;
}

int32_t QOVCALL CQovMessage::SetHeader(IQovHeader* header)
{
    // Writes the given header into the first 40 characters of rec_ and into header_.
    return header_.mirrorInto(header, rec_);
}

int32_t QOVCALL CQovMessage::GetSizeOf()
{
    return QOV_MESSAGE_SIZE;
}

int32_t QOVCALL CQovMessage::GetNumber()
{
    return wire::getNumber(rec_ + m::Number);
}

QOVCHAR QOVCALL CQovMessage::GetType()
{
    return rec_[m::Type];
}

const QOVCHAR* QOVCALL CQovMessage::GetText()
{
    text_ = wire::getText(rec_ + m::Text, m::TextWidth);
    return text_.c_str();
}
