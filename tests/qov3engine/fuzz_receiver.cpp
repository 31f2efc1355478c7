// Fuzz target: the record receiver fed an arbitrary byte stream in arbitrary read sizes
// (the first bytes choose them), with time-outs in between, must never read or write out of
// bounds, loop without progress or leave files behind unnoticed.
#include "fake_link.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

char folder[4096];  // plain storage: still there when the exit handler runs

void removeFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

void fuzzFolder()
{
    if (folder[0])
        return;
    auto p = std::filesystem::temp_directory_path() / ("qovrecv_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(p);
    std::snprintf(folder, sizeof folder, "%s", p.c_str());
    setenv("QOVTMP", folder, 1);
    std::atexit(removeFolder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzFolder();
    qovtest::FakeLink link;
    link.keepTraces = false;
    link.dropFiles = true;
    size_t header = std::min<size_t>(size, 16);
    for (size_t i = 0; i < header; ++i)
        link.splits.push_back(static_cast<size_t>(data[i]) * 17 + 1);
    link.stream.assign(data + header, data + size);
    link.closed = true;
    {
        CQovReceiver receiver(link);
        size_t lastPos = 0;
        for (int event = 0; event < 10000 && !link.exhausted(); ++event) {
            receiver.handle();
            if (link.pos == lastPos && (event % 4) == 3)
                receiver.timeout();  // a stalled state meets its timer
            lastPos = link.pos;
        }
        receiver.handle();
    }  // an unfinished transfer is abandoned here
    return 0;
}
