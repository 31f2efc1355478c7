// Records from arbitrary bytes, as the receiver sees them: framing by id and length field,
// then decoding, checking and reading every kind. Nothing may read outside the input.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "cqovblob.h"
#include "cqovmessage.h"
#include "cqovorder.h"
#include "cqovsend.h"
#include "cqovvehicle.h"
#include "wire.h"

namespace w = qov::wire;

namespace {

// Runs a getter into a heap buffer of exactly `chars` characters plus NUL: a getter that writes
// one character more than its field is caught by the sanitizer.
template <class Getter>
void intoExact(size_t chars, Getter get)
{
    std::unique_ptr<QOVCHAR[]> buffer(new QOVCHAR[chars + 1]);
    get(buffer.get());
}

constexpr size_t kTimeTextChars = 19;  // "dd.mm.yyyy hh:mm:ss"

// Calls every getter of an order or vehicle once.
#define QOV_READ_TEXT(N, p, w, a, b) intoExact(w, [&](QOVCHAR* s) { r->Get##N(s); });
#define QOV_READ_PLATE(N, p, w, a, b) intoExact(w, [&](QOVCHAR* s) { r->Get##N(s, 1); });
#define QOV_READ_KBA QOV_READ_TEXT
#define QOV_READ_TWOFORM(N, p, w, a, b) intoExact(std::max(w, b), [&](QOVCHAR* s) { r->Get##N(s); });
#define QOV_READ_ASSTR(N, p, w, a, b) intoExact(kTimeTextChars, [&](QOVCHAR* s) { r->Get##N##AsStr(s); });
#define QOV_READ_TIME(N, p, w, a, b) r->Get##N();
#define QOV_READ_TIME3(N, p, w, a, b) QOV_READ_TIME(N, p, w, a, b) QOV_READ_ASSTR(N, p, w, a, b)
#define QOV_READ_NUMBER QOV_READ_TIME
#define QOV_READ_FLAG QOV_READ_TIME
#define QOV_READ_CHAR QOV_READ_TIME
#define QOV_READ_STATE QOV_READ_TIME
#define QOV_READ_RESULT QOV_READ_TIME
#define QOV_READ_AMOUNT QOV_READ_TIME
#define QOV_READ_PREDICATE(N, p, w, a, b) r->N();
#define QOV_READ(kind, N, p, w, a, b) QOV_READ_##kind(N, p, w, a, b)

void readAll(IQovOrder* r)
{
    QOV_ORDER_FIELDS(QOV_READ)
}
void readAll(IQovVehicle* r)
{
    QOV_VEHICLE_FIELDS(QOV_READ)
}

void readSend(CQovSend& send)
{
    send.Check(1);
    send.GetOperationStr();
    send.GetResult();
    send.GetPos();
    send.GetHeader()->GetHeaderStr();
    send.GetHeader()->GetTimeAsStr();
    send.GetReference()->GetReferenceIdStr();
    send.GetReference()->GetLicPlate(1);
    IQovData* data = send.CreateData();
    if (data->GetObjType() == ORDER_OBJ)
        readAll(static_cast<IQovOrder*>(data));
    else if (data->GetObjType() == VEHICLE_OBJ)
        readAll(static_cast<IQovVehicle*>(data));
    const uint32_t len = data->GetDataLen();
    intoExact(len, [&](QOVCHAR* s) { data->GetData(s, len + 1); });
    data->Delete();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    w::parseDiscoveryAnswer(reinterpret_cast<const char*>(data), size);
    if (size < 2)
        return 0;
    const int fixed = w::fixedPartBytes(w::idFromWire(data));
    if (fixed < 0 || size < static_cast<size_t>(fixed))
        return 0;
    const int total = w::recordBytes(data, static_cast<size_t>(fixed));
    if (total < 0 || static_cast<size_t>(total) > size)
        return 0;
    std::vector<char16_t> units(static_cast<size_t>(fixed) / 2);
    w::fromWire(data, units.size(), units.data());
    switch (units[0]) {
    case w::kSendId: {
        CQovSend send;
        if (send.decode(data, static_cast<size_t>(total)) == 0)
            readSend(send);
        break;
    }
    case w::kMessageId: {
        CQovMessage message;
        message.assign(units.data());
        message.Check(1);
        message.GetText();
        message.GetNumber();
        break;
    }
    case w::kLinkId:
        w::checkLink(units.data());
        break;
    case w::kReadyId:
        w::checkReady(units.data());
        break;
    case w::kBlobId: {
        CQovBlob blob;
        blob.decode(data, static_cast<size_t>(total));
        break;
    }
    }
    return 0;
}
