#pragma once
// The network-manager peer logs a service key only as this fingerprint (FNV-1a, 8 hex
// digits), so tests compare the key they configured without the key reaching a log.
#include <cstdint>
#include <cstdio>
#include <string>

namespace korvel::testing {

inline std::string keyFingerprint(const std::string& key)
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : key)
        hash = (hash ^ c) * 16777619u;
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", hash);
    return std::string("keyfp=") + buf;
}

}  // namespace korvel::testing
