#include "cqovorder.h"

#include "errors.h"
#include "nettime.h"

using namespace qov;

namespace {

// The two single-character fields with their own logic (order table positions).
constexpr int kStatePos = 444, kResultPos = 599;

}  // namespace

CQovOrder::CQovOrder()
{
    data_.setDataLen(wire::kDataChars);
}

void QOVCALL CQovOrder::DeletingDestructor(uint32_t)
{
    delete this;
}

//  stored   real start   real end                 GetOrderState
//  '!'      -            -                        '!'
//  'A'      set          exactly 0 (no time)      'A', else 'U'
//  F/I/T    set          set, not before start    the stored state, else 'U'
//  other    not set      -                        ' '
//  other    set          not set                  'A'
//  other    set          set                      'F'
// A time counts as set when its value is above 0.
QOVCHAR QOVCALL CQovOrder::GetOrderState()
{
    const char16_t stored = block()[kStatePos];
    const int64_t start = GetOrderRealStart();
    const int64_t end = GetOrderRealEnd();
    const bool startSet = start > 0, endSet = end > 0;
    switch (stored) {
    case u'!':
        return u'!';
    case u'A':
        return startSet && end == nettime::kNoTime ? u'A' : u'U';
    case u'F':
    case u'I':
    case u'T':
        return startSet && endSet && end >= start ? stored : u'U';
    default:
        if (!startSet)
            return u' ';
        return endSet ? u'F' : u'A';
    }
}

int32_t QOVCALL CQovOrder::SetOrderState(QOVCHAR state)
{
    switch (state) {
    case u' ':
        SetOrderRealStart(nettime::kNoTime);
        SetOrderRealEnd(nettime::kNoTime);
        SetOrderRealDLoc(u"");
        SetOrderRealWorker(u"");
        break;
    case u'A':
        SetOrderRealStart(nettime::kNow);
        SetOrderRealEnd(nettime::kNoTime);
        break;
    case u'F':
    case u'I':
    case u'T':
    case u'!':
        SetOrderRealEnd(nettime::kNow);
        break;
    default:
        return QOV_ERR_PARAM;
    }
    block()[kStatePos] = state;
    return QOV_OK;
}

bool CQovOrder::realLocationAndStartSet()
{
    char16_t dLoc[11];
    GetOrderRealDLoc(dLoc);
    return dLoc[0] != 0 && dLoc[0] != u' ' && GetOrderRealStart() > 0;
}

QOVBOOL QOVCALL CQovOrder::OrderIsStarted()
{
    return realLocationAndStartSet() && GetOrderRealEnd() <= 0;
}

QOVBOOL QOVCALL CQovOrder::OrderIsFinished()
{
    return realLocationAndStartSet() && GetOrderRealEnd() > 0;
}

QOVCHAR QOVCALL CQovOrder::GetResultCode()
{
    char16_t& code = block()[kResultPos];
    if (code < u'0' || code > u'7')
        code = u'0';
    return code;
}

int32_t QOVCALL CQovOrder::SetResultCode(QOVCHAR code)
{
    if (code < u'0' || code > u'7')
        return QOV_ERR_PARAM;
    block()[kResultPos] = code;
    return QOV_OK;
}
