// Helpers for the protocol library tests: a fixed time zone and UTF-16 text helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "qov3.h"

namespace qovtest {

// Central European time with its daylight-saving rule, spelled out so no tz database is needed.
inline void useBerlinTime()
{
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
}

inline std::u16string u16(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

inline std::string ascii(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

inline std::string ascii(const char16_t* s)
{
    return s ? ascii(std::u16string(s)) : std::string("<null>");
}

// ASCII text padded with blanks to width (the expected content of a fixed-width field).
inline std::string pad(const std::string& text, size_t width)
{
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
}

// UTF-16LE of an ASCII text, written independently of the library.
inline std::vector<uint8_t> le(const std::string& text)
{
    std::vector<uint8_t> out;
    for (char c : text) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(0);
    }
    return out;
}

inline std::vector<uint8_t> hex(const std::string& text)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

// A SEND record with the given header and reference (the rest as CreateQovSend leaves it).
inline IQovSend* newSend(const char16_t* dId, const char16_t* dLoc, int64_t time, char16_t refId, const char16_t* key)
{
    IQovSend* send = CreateQovSend(nullptr);
    IQovHeader* h = CreateQovHeader(nullptr);
    h->SetDId(dId);
    h->SetDLoc(dLoc);
    h->SetTime(time);
    send->SetHeader(h);
    h->Delete();
    IQovReference* r = CreateQovReference(nullptr);
    r->SetIdAndStr(refId, key);
    send->SetReference(r);
    r->Delete();
    return send;
}

}  // namespace qovtest
