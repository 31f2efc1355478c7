// QOVBROADCAST: the test and demonstration hook that keeps discovery off the network. Its
// value "a.b.c.d" or "a.b.c.d:port" (port 1-65535) is where the requests go instead of the
// limited broadcast, and they leave from loopback only. A value that is not of that form
// still keeps discovery on loopback (127.0.0.1, port 23232): whoever set it wanted exactly that.
#pragma once

#include <netinet/in.h>

#include <string>

namespace qov {

struct BroadcastOverride {
    bool set = false;      // the variable is present and not empty
    bool valid = false;    // and of the form above
    sockaddr_in target{};  // where requests go when set
};

BroadcastOverride parseBroadcastOverride(const char* value, uint16_t defaultPort);

}  // namespace qov
