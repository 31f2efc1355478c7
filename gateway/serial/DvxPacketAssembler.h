#pragma once
// Cuts the byte stream of the RS-485 line into telegrams: from a ">" up to and including
// the next LF. Bytes before a ">" are line noise and skipped.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::dvx {

class DvxPacketAssembler {
public:
    // The longest telegram on the line is a list status with 9 records (262 bytes with
    // CR LF); a packet that grows past this bound lost its LF and is dropped, so noise
    // can never make the buffer grow without end.
    static constexpr size_t kMaxPacket = 512;

    // Returns the packets completed by these bytes, start and end characters included.
    std::vector<std::string> feed(std::string_view bytes);
    // Drops a partly collected packet (after a time-out, on close).
    void reset()
    {
        packet_.clear();
        collecting_ = false;
    }
    // Packets dropped for exceeding kMaxPacket.
    size_t overflows() const { return overflows_; }

private:
    std::string packet_;
    bool collecting_ = false;
    size_t overflows_ = 0;
};

}  // namespace korvel::dvx
