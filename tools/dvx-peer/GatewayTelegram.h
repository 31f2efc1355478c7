#pragma once
// The controller's view of what the gateway sends: poll "T", release or refusal "F",
// clear "L". Every telegram is checked against the line format, and each deviation is
// named, so a test run shows exactly where the gateway broke the format.

#include <string>
#include <string_view>
#include <vector>

namespace korvel::dvxpeer {

struct GatewayTelegram {
    char type = 0;  // 'T', 'F' or 'L'
    char addressChar = 0;
    int address = 0;       // 1..36
    std::string order;     // F, L: the 11 order characters
    char flag = 0;         // F: '1' release, '0' refusal; L: '0'
    std::string position;  // F, L: the 4 position characters
};

struct GatewayCheck {
    GatewayTelegram telegram;
    std::vector<std::string> violations;
    // A controller can act on it: checksum right, address and type known, widths right.
    bool usable = false;
};

GatewayCheck CheckGatewayTelegram(std::string_view packet);

}  // namespace korvel::dvxpeer
