/*
 * Builds a READY record: 55 blank characters with a ready-id header. The setters fill DId, DLoc,
 * Rep and Since.
 */
#include "cqovready.h"

#include "nettime.h"

using namespace qov;

CQovReady::CQovReady()
{
    wire::fill(rec_, wire::ready::Chars, u' ');
    wire::writeHeader(rec_, wire::kReadyId, u"", u"");
}

void CQovReady::setHeader(const char16_t* dId, const char16_t* dLoc)
{
    wire::writeHeader(rec_, wire::kReadyId, dId, dLoc);
}

int32_t CQovReady::setSince(int64_t t)
{
    return nettime::put(rec_ + wire::ready::Since, t);
}
