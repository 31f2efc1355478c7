// LoadFrom of arbitrary files: either a record comes out or a code, never a read outside
// the file or the record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cqovsend.h"

namespace {

struct Input {
    const uint8_t* data;
    size_t size, at;
};

int32_t QOVCALL readInput(void* user, void* out, int32_t len)
{
    auto* in = static_cast<Input*>(user);
    const size_t n = std::min(static_cast<size_t>(len < 0 ? 0 : len), in->size - in->at);
    std::copy_n(in->data + in->at, n, static_cast<uint8_t*>(out));
    in->at += n;
    return static_cast<int32_t>(n);
}

int32_t QOVCALL discard(void*, const void*, int32_t len)
{
    return len;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in{data, size, 0};
    CQovSend send;
    if (send.LoadFrom(readInput, &in) != 0)
        return 0;
    send.Check(1);
    send.SaveTo(discard, nullptr);
    send.GetReference()->GetReferenceStr();
    IQovData* block = send.CreateData();
    QOVCHAR out[1848];
    block->GetData(out, 1848);
    block->Delete();
    return 0;
}
