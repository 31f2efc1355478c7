/*
 * Carries a partly collected packet across feed calls: bytes are skipped until ">", then kept up
 * to and including LF. A packet reaching kMaxPacket without an LF is counted and dropped.
 */
#include "serial/DvxPacketAssembler.h"

namespace korvel::dvx {

std::vector<std::string> DvxPacketAssembler::feed(std::string_view bytes)
{
    std::vector<std::string> packets;
    for (char c : bytes) {
        if (!collecting_) {
            if (c != '>')
                continue;
            collecting_ = true;
        }
        packet_ += c;
        if (c == '\n') {
            packets.push_back(std::move(packet_));
            // reset empties the moved-from buffer and waits for the next ">".
            reset();
        } else if (packet_.size() >= kMaxPacket) {
            ++overflows_;
            reset();
        }
    }
    return packets;
}

}  // namespace korvel::dvx
