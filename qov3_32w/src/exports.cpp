// Exported factories and time functions (CreateQovService lives with the services).
#include "cqovfile.h"
#include "cqovheader.h"
#include "cqovorder.h"
#include "cqovreference.h"
#include "cqovsend.h"
#include "cqovvehicle.h"
#include "nettime.h"

using namespace qov;

// A source the asSend helper recognises is copied; any other pointer, null included, yields a
// fresh default object. The same pattern holds for the header and reference factories.
QOVAPI IQovSend* QOVCALL CreateQovSend(IQovSend* from)
{
    const CQovSend* source = asSend(from);
    return source ? new CQovSend(*source) : new CQovSend;
}

QOVAPI IQovHeader* QOVCALL CreateQovHeader(IQovHeader* from)
{
    const CQovHeader* source = asHeader(from);
    return source ? new CQovHeader(*source) : new CQovHeader;
}

QOVAPI IQovReference* QOVCALL CreateQovReference(IQovReference* from)
{
    const CQovReference* source = asReference(from);
    return source ? new CQovReference(*source) : new CQovReference;
}

QOVAPI IQovData* QOVCALL CreateQovData(const QOVCHAR* pData, uint32_t len)
{
    auto* data = new CQovData;
    // Data that is null, empty or longer than one block is ignored without an error, and the
    // caller gets an untouched default object.
    if (pData != nullptr && len >= 1 && len <= static_cast<uint32_t>(wire::kDataChars))
        data->SetData(pData, len);
    return data;
}

QOVAPI IQovFile* QOVCALL CreateQovFile(const QOVCHAR* path)
{
    auto* file = new CQovFile;
    if (path != nullptr)
        file->storePath(path);
    return file;
}

QOVAPI IQovOrder* QOVCALL CreateQovOrder(IQovOrder* from)
{
    // dynamic_cast gives null both for a null argument and for an order of another implementation,
    // and both cases fall back to a new default order.
    const CQovOrder* source = dynamic_cast<CQovOrder*>(from);
    return source ? new CQovOrder(*source) : new CQovOrder;
}

QOVAPI IQovVehicle* QOVCALL CreateQovVehicle(IQovVehicle* from)
{
    const CQovVehicle* source = dynamic_cast<CQovVehicle*>(from);
    return source ? new CQovVehicle(*source) : new CQovVehicle;
}

QOVAPI int32_t QOVCALL QovCmp(IQovSend* a, IQovSend* b)
{
    // Two nulls compare equal; a single null gives 1 whichever side it is on.
    if (a == nullptr || b == nullptr)
        return a == b ? 0 : 1;
    if (a->IsEqual(b))
        return 0;
    // Equality is asked first, so -1 or 1 comes from Precedes only for unequal records.
    return a->Precedes(b) ? -1 : 1;
}

QOVAPI QOVTIME QOVCALL QovGetNetTime(const QOVCHAR* field)
{
    return nettime::get(field);
}

QOVAPI int32_t QOVCALL QovSetNetTime(QOVCHAR* field, QOVTIME t)
{
    return nettime::put(field, t);
}

QOVAPI QOVTIME QOVCALL QovMakeQueryTime(int32_t months)
{
    return nettime::queryTimeAt(nettime::now(), months);
}

QOVAPI QOVTM* QOVCALL QovSplitTime(QOVTIME t)
{
    // Per thread, overwritten by the next call, as the C library's own buffer.
    thread_local QOVTM broken;
    // Null signals that the time could not be split; the buffer is then left as it was.
    return nettime::split(t, &broken) ? &broken : nullptr;
}

QOVAPI QOVTIME QOVCALL QovMakeTime(QOVTM* tm)
{
    return nettime::make(tm);
}
