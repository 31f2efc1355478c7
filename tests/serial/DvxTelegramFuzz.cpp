// Any bytes from the serial line: decoding never crashes, what it accepts lies inside
// the address and point ranges, and packet assembly stays bounded.
#include "serial/DvxPacketAssembler.h"
#include "serial/DvxReceivedTelegram.h"
#include "serial/DvxTelegram.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view packet(reinterpret_cast<const char*>(data), size);
    korvel::dvx::TelegramChecksumOk(packet);
    korvel::dvx::PrintableTelegram(packet);
    const auto result = korvel::dvx::DecodeReceivedTelegram(packet);
    if (result.ok()) {
        const auto& t = result.telegram;
        if (t.address < 1 || t.address > korvel::dvx::kMaxAddress)
            std::abort();
        for (const auto& p : t.points())
            if (p.point < 1 || p.point > korvel::dvx::kMaxPoints || p.status < 0 || p.status > 9)
                std::abort();
    }
    // The same bytes as a stream: every packet is bounded and runs from ">" to LF.
    korvel::dvx::DvxPacketAssembler assembler;
    for (const auto& p : assembler.feed(packet))
        if (p.size() > korvel::dvx::DvxPacketAssembler::kMaxPacket || p.front() != '>' || p.back() != '\n')
            std::abort();
    return 0;
}
