/*
 * Implements the reference block over one fixed array of r::Chars UTF-16 characters. The
 * constructor blanks it, copying copies only those characters, getters cut fixed-width fields out
 * with wire::getText and setters write them with wire::putText. Each string getter caches its
 * result in a member string of its own and returns that string's c_str. The id character at r::Id
 * decides, through wire::referenceKey, which key field GetReferenceStr and SetIdAndStr work on. A
 * reference marked embedded is not freed by Delete.
 */
#include "cqovreference.h"

#include <algorithm>
#include <cstdio>

#include "errors.h"
#include "fields.h"

using namespace qov;
namespace r = qov::wire::ref;

CQovReference::CQovReference()
{
    wire::fill(rec_, r::Chars, u' ');
}

// Only the characters are copied: the cached strings start empty and embedded_ starts false, so a
// copy of an embedded reference can be deleted on its own.
CQovReference::CQovReference(const CQovReference& other)
    : IQovReference()
{
    assign(other.rec_);
}

// Copies only the characters; embedded_ and the target's cached strings stay as they were, so
// assigning into an embedded reference keeps it undeletable.
CQovReference& CQovReference::operator=(const CQovReference& other)
{
    assign(other.rec_);
    return *this;
}

// Precondition: reference71 points to at least r::Chars characters; no terminator is looked for.
void CQovReference::assign(const char16_t* reference71)
{
    std::copy(reference71, reference71 + r::Chars, rec_);
}

void QOVCALL CQovReference::Delete()
{
    DeletingDestructor(1);
}

// A reference marked embedded, such as the member that CQovSend holds, is not a heap object of its
// own, so it is left alone whatever the flags say.
void QOVCALL CQovReference::DeletingDestructor(uint32_t)
{
    if (!embedded_)
        delete this;
}

int32_t QOVCALL CQovReference::Check(QOVBOOL)
{
    return wire::checkReference(rec_);
}

int32_t QOVCALL CQovReference::GetSizeOf()
{
    return QOV_REFERENCE_SIZE;
}

QOVCHAR QOVCALL CQovReference::GetId()
{
    return rec_[r::Id];
}

// The returned pointer stays valid until the same getter runs again on this object or the object
// is destroyed.
const QOVCHAR* CQovReference::keep(std::u16string& buffer, std::u16string value)
{
    buffer = std::move(value);
    return buffer.c_str();
}

const QOVCHAR* QOVCALL CQovReference::GetReferenceIdStr()
{
    static const struct {
        char16_t id;
        const char16_t* name;
    } names[] = {{u'0', u"R_TIMESYNC"}, {u'1', u"R_VEHICLETYPE"}, {u'2', u"R_CUSTOMER"}, {u'3', u"R_LICPLATE"},
                 {u'4', u"R_IDENTNR"},  {u'5', u"R_ORDER"},       {u'9', u"R_ECHO"},     {u'C', u"R_CONFIG"},
                 {u'V', u"R_CONFIG2"},  {u'X', u"R_INSTALL"},     {u'R', u"R_REMOTE"},   {u'L', u"R_LIVESTREAM"}};
    // An id missing from the table yields a text built from the character as wire::shownChar
    // renders it, plus its code in hex; for example, id 'Z' gives hex=5A.
    const char16_t id = rec_[r::Id];
    for (const auto& n : names)
        if (n.id == id)
            return keep(idStr_, n.name);
    char text[64];
    std::snprintf(text, sizeof text, "Reference unknown (Id=%c, hex=%X)", wire::shownChar(id),
                  static_cast<unsigned>(id));
    return keep(idStr_, wire::widen(text));
}

// Gives three kinds of answer. An id with a key field gives that field's text, an id that
// wire::isReferenceId accepts without a key gives a fixed note, and anything else gives an error
// text. The result is a value, so CQovSend can compare keys without overwriting refStr_.
std::u16string CQovReference::referenceStr() const
{
    const char16_t id = rec_[r::Id];
    int offset = 0, width = 0;
    if (wire::referenceKey(id, &offset, &width))
        return wire::getText(rec_ + offset, width);
    if (wire::isReferenceId(id))
        return u"No reference string required";
    return u"GetReferenceStr(): Reference is unknown";
}

const QOVCHAR* QOVCALL CQovReference::GetReferenceStr()
{
    return keep(refStr_, referenceStr());
}

const QOVCHAR* QOVCALL CQovReference::GetKbaNr()
{
    return keep(kbaNr_, wire::getText(rec_ + r::KbaNr, r::KbaNrWidth));
}

const QOVCHAR* QOVCALL CQovReference::GetCustNr()
{
    return keep(custNr_, wire::getText(rec_ + r::CustNr, r::CustNrWidth));
}

const QOVCHAR* QOVCALL CQovReference::GetLicPlate(QOVBOOL skip)
{
    std::u16string plate = wire::getText(rec_ + r::LicPlate, r::LicPlateWidth);
    // With skip nonzero, the plate passes through fields::normalisePlate before it is cached.
    return keep(licPlate_, skip ? fields::normalisePlate(std::move(plate)) : std::move(plate));
}

const QOVCHAR* QOVCALL CQovReference::GetIdentNr()
{
    return keep(identNr_, wire::getText(rec_ + r::IdentNr, r::IdentNrWidth));
}

const QOVCHAR* QOVCALL CQovReference::GetOrder()
{
    return keep(order_, wire::getText(rec_ + r::Order, r::OrderWidth));
}

// Only the id changes; the key fields keep their old text. An id that is refused gives
// QOV_ERR_INVALID_DATA here, whereas SetIdAndStr gives QOV_ERR_PARAM.
int32_t QOVCALL CQovReference::SetId(QOVCHAR id)
{
    if (!wire::isReferenceId(id))
        return QOV_ERR_INVALID_DATA;
    rec_[r::Id] = id;
    return QOV_OK;
}

int32_t QOVCALL CQovReference::SetIdAndStr(QOVCHAR id, const QOVCHAR* refStr)
{
    // Both checks run before anything is written, so a refused call leaves the record untouched.
    // An id without a key field accepts a null refStr and sets only the id.
    if (!wire::isReferenceId(id))
        return QOV_ERR_PARAM;
    int offset = 0, width = 0;
    const bool hasKey = wire::referenceKey(id, &offset, &width);
    if (hasKey && refStr == nullptr)
        return QOV_ERR_PARAM;
    rec_[r::Id] = id;
    // The id is already stored when putText runs, so a failing putText still leaves the new id in
    // place.
    return hasKey ? wire::putText(rec_ + offset, width, refStr) : QOV_OK;
}

int32_t CQovReference::setField(int offset, int width, const QOVCHAR* value)
{
    return wire::putText(rec_ + offset, width, value);
}

int32_t QOVCALL CQovReference::SetKbaNr(const QOVCHAR* v)
{
    return setField(r::KbaNr, r::KbaNrWidth, v);
}

int32_t QOVCALL CQovReference::SetCustNr(const QOVCHAR* v)
{
    return setField(r::CustNr, r::CustNrWidth, v);
}

int32_t QOVCALL CQovReference::SetLicPlate(const QOVCHAR* v)
{
    return setField(r::LicPlate, r::LicPlateWidth, v);
}

int32_t QOVCALL CQovReference::SetIdentNr(const QOVCHAR* v)
{
    return setField(r::IdentNr, r::IdentNrWidth, v);
}

int32_t QOVCALL CQovReference::SetOrder(const QOVCHAR* v)
{
    return setField(r::Order, r::OrderWidth, v);
}

// Yields null for implementations of the interface that are not CQovReference;
// CQovSend::SetReference turns that into QOV_ERR_PARAM.
CQovReference* asReference(IQovReference* reference)
{
    return dynamic_cast<CQovReference*>(reference);
}
