/*
 * Builds a LINK record as a blank character array with a header carrying the link id. The setters
 * write single fields in place, and encode turns the characters into wire bytes.
 */
#include "cqovlink.h"

#include "errors.h"
#include "nettime.h"

using namespace qov;
namespace l = qov::wire::link;

CQovLink::CQovLink()
{
    wire::fill(rec_, l::Chars, u' ');
    wire::writeHeader(rec_, wire::kLinkId, u"", u"");
}

void CQovLink::setHeader(const char16_t* dId, const char16_t* dLoc)
{
    wire::writeHeader(rec_, wire::kLinkId, dId, dLoc);
}

void CQovLink::refreshTime()
{
    nettime::put(rec_ + wire::hdr::Time, nettime::kNow);
}

void CQovLink::setPriority(int prio)
{
    // For example, 7 becomes '7', while 10 or -1 leaves a blank.
    rec_[l::Priority] = prio >= 0 && prio <= 9 ? static_cast<char16_t>(u'0' + prio) : u' ';
}

int32_t CQovLink::setKey(const char16_t* key)
{
    return wire::putText(rec_ + l::Key, l::KeyWidth, key);
}

int32_t CQovLink::setResendSince(int64_t t)
{
    return nettime::put(rec_ + l::ResendSince, t);
}

int32_t CQovLink::setInfo(const char16_t* info)
{
    return wire::putText(rec_ + l::Info, l::InfoWidth, info);
}
