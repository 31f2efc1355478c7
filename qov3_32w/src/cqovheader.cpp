/*
 * Keeps one 40-character header record in rec_ and reads and writes its fixed-width fields through
 * the wire and nettime helpers. Text getters copy a field into a member string and return that
 * string's buffer, so each pointer lasts until the same getter runs again or the object dies. A
 * header inside a message is a mirror of the message's first 40 characters, kept in step by assign
 * and mirrorInto. It is flagged as embedded so Delete does not free it.
 */
#include "cqovheader.h"

#include <algorithm>
#include <cstdio>

#include "errors.h"
#include "nettime.h"

using namespace qov;
namespace h = qov::wire::hdr;

CQovHeader::CQovHeader()
{
    // Blanking first leaves DId, DLoc and any unwritten field as spaces.
    wire::fill(rec_, h::Chars, u' ');
    rec_[h::Id] = wire::kSendId;
    wire::putText(rec_ + h::Version, h::VersionWidth, u"02.00");
    nettime::put(rec_ + h::Time, nettime::kNow);
}

CQovHeader::CQovHeader(const CQovHeader& other)
    : IQovHeader()
{
    // Only the record is copied. embedded_ starts false and the cached strings start empty, so a
    // copy of an embedded header is owned by whoever made it.
    assign(other.rec_);
}

CQovHeader& CQovHeader::operator=(const CQovHeader& other)
{
    // Assignment keeps this object's own embedded_ flag, so an embedded mirror stays embedded.
    assign(other.rec_);
    return *this;
}

void CQovHeader::assign(const char16_t* header40)
{
    std::copy(header40, header40 + h::Chars, rec_);
}

int32_t CQovHeader::mirrorInto(IQovHeader* from, char16_t* record)
{
    const CQovHeader* source = asHeader(from);
    if (source == nullptr)
        return QOV_ERR_PARAM;
    // The source goes into the owning record first and is then read back into this mirror, so both
    // hold the same 40 characters. The copy happens even when the returned check then reports an
    // error.
    std::copy(source->rec_, source->rec_ + h::Chars, record);
    assign(record);
    return wire::checkHeader(rec_);
}

void QOVCALL CQovHeader::Delete()
{
    DeletingDestructor(1);
}

void QOVCALL CQovHeader::DeletingDestructor(uint32_t)
{
    // An embedded header is a member of its message, and freeing it would free part of that
    // object.
    if (!embedded_)
        delete this;
}

int32_t QOVCALL CQovHeader::Check(QOVBOOL)
{
    return wire::checkHeader(rec_);
}

int32_t QOVCALL CQovHeader::GetSizeOf()
{
    return QOV_HEADER_SIZE;
}

QOVCHAR QOVCALL CQovHeader::GetId()
{
    return rec_[h::Id];
}

std::u16string CQovHeader::idName(char16_t id)
{
    switch (id) {
    case wire::kSendId:
        return u"H_SEND_ID";
    case wire::kLinkId:
        return u"H_LINK_ID";
    case wire::kReadyId:
        return u"H_READY_ID";
    case wire::kMessageId:
        return u"H_MESSAGE_ID";
    case wire::kBlobId:
        return u"H_SEQ_ID";
    // Unknown ids become readable text with the character and its hex value, for example "unknown
    // header TCHAR=Q, hex=51".
    default: {
        char text[64];
        std::snprintf(text, sizeof text, "unknown header TCHAR=%c, hex=%X", wire::shownChar(id),
                      static_cast<unsigned>(id));
        return wire::widen(text);
    }
    }
}

const QOVCHAR* QOVCALL CQovHeader::GetHeaderStr()
{
    headerStr_ = idName(rec_[h::Id]);
    return headerStr_.c_str();
}

const QOVCHAR* QOVCALL CQovHeader::GetVersion()
{
    version_ = wire::getText(rec_ + h::Version, h::VersionWidth);
    return version_.c_str();
}

const QOVCHAR* QOVCALL CQovHeader::GetDId()
{
    dId_ = wire::getText(rec_ + h::DId, h::DIdWidth);
    return dId_.c_str();
}

const QOVCHAR* QOVCALL CQovHeader::GetDLoc()
{
    dLoc_ = wire::getText(rec_ + h::DLoc, h::DLocWidth);
    return dLoc_.c_str();
}

QOVTIME QOVCALL CQovHeader::GetTime()
{
    return nettime::get(rec_ + h::Time);
}

const QOVCHAR* QOVCALL CQovHeader::GetTimeAsStr()
{
    return nettime::displayText(rec_ + h::Time);
}

int32_t QOVCALL CQovHeader::SetId(QOVCHAR id)
{
    // Only the five letters B, E, L, R and S are accepted; anything else returns QOV_ERR_PARAM and
    // leaves the id as it was.
    if (id == 0 || std::u16string_view(u"BELRS").find(id) == std::u16string_view::npos)
        return QOV_ERR_PARAM;
    rec_[h::Id] = id;
    return QOV_OK;
}

int32_t QOVCALL CQovHeader::SetVersion(const QOVCHAR* version)
{
    // A null version restores "02.00", the same value the constructor writes.
    return wire::putText(rec_ + h::Version, h::VersionWidth, version ? version : u"02.00");
}

int32_t QOVCALL CQovHeader::SetDId(const QOVCHAR* dId)
{
    return wire::putText(rec_ + h::DId, h::DIdWidth, dId);
}

int32_t QOVCALL CQovHeader::SetDLoc(const QOVCHAR* dLoc)
{
    return wire::putText(rec_ + h::DLoc, h::DLocWidth, dLoc);
}

int32_t QOVCALL CQovHeader::SetTime(QOVTIME sendTime)
{
    return nettime::put(rec_ + h::Time, sendTime);
}

CQovHeader* asHeader(IQovHeader* header)
{
    // Gives nullptr both for a null pointer and for an interface that is not a CQovHeader of this
    // library.
    return dynamic_cast<CQovHeader*>(header);
}
