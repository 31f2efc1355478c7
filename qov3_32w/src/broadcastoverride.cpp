/*
 * Turns the discovery override value into a target address. An absent or empty value leaves the
 * result unset. Any other value marks it set and first aims it at loopback on the default port.
 * Only a dotted IPv4 address, with an optional decimal port after a colon, replaces that target
 * and marks the result valid.
 */
#include "broadcastoverride.h"

#include <arpa/inet.h>

#include <string_view>

namespace qov {

namespace {

bool parsePort(std::string_view text, uint16_t& port)
{
    // Five digits at most, so the accumulator cannot overflow before the range check; "65536"
    // passes this test and is rejected below.
    if (text.empty() || text.size() > 5)
        return false;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535)
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

}  // namespace

BroadcastOverride parseBroadcastOverride(const char* value, uint16_t defaultPort)
{
    BroadcastOverride result;
    if (value == nullptr || *value == '\0')
        return result;
    result.set = true;
    result.target.sin_family = AF_INET;
    result.target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    result.target.sin_port = htons(defaultPort);

    std::string_view text(value);
    uint16_t port = defaultPort;
    if (const size_t colon = text.find(':'); colon != std::string_view::npos) {
        if (!parsePort(text.substr(colon + 1), port))
            return result;
        text = text.substr(0, colon);
    }
    in_addr address{};
    // Fifteen characters is the longest dotted IPv4 text, so longer input fails before it is
    // copied.
    if (text.size() > 15 || inet_pton(AF_INET, std::string(text).c_str(), &address) != 1)
        return result;
    result.valid = true;
    result.target.sin_addr = address;
    result.target.sin_port = htons(port);
    return result;
}

}  // namespace qov
