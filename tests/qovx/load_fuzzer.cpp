// Any bytes handed to LoadFromBuffer: no crash, bounded memory, and what loads can be written
// and read back.
#include "qovx32.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void QOVX_CALL ignoreMessage(void*, const char*, const char*)
{
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QovxSetMessageHook(ignoreMessage, nullptr);
    const std::string text(reinterpret_cast<const char*>(data), size);
    CQovPars* parser = CreateParser();
    parser->SetErrorMode(static_cast<int>(size % 4));
    parser->SetIgnoreWhitespace(static_cast<int>(size % 2));
    // Characters beyond 8 bits are replaced, which may make two attribute names equal; only
    // inputs without them must read back.
    const bool representable = std::none_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0xE0;  // leads a UTF-8 sequence beyond U+07FF
    });
    if (parser->LoadFromBuffer(text.c_str()) == 0 && representable) {
        const std::string saved = parser->SaveToBuffer(nullptr);
        CQovPars* again = CreateParser();
        if (again->LoadFromBuffer(saved.c_str()) != 0)
            std::abort();  // what we write must read back
        again->Delete();
    }
    parser->Delete();
    return 0;
}
