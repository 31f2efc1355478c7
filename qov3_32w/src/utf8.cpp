/*
 * Decodes UTF-8 into UTF-16, one sequence at a time. The lead byte fixes the expected length, and
 * each valid continuation byte adds six bits. A sequence is replaced by one U+FFFD when it is cut
 * short, overlong, a surrogate, or above U+10FFFF. Code points above U+FFFF become surrogate
 * pairs.
 */
#include "utf8.h"

#include <cstdint>

namespace qov {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Length of the sequence that starts with lead, 0 for a byte that cannot start one.
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // C0 and C1 could only encode overlong ASCII, and F5 and above start values beyond U+10FFFF,
    // so these bytes return 0.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

}  // namespace

std::u16string fromUtf8(std::string_view text)
{
    // The smallest value each length may encode, indexed by length: E0 80 80 decodes to 0, which
    // is below 0x800, so it yields one U+FFFD.
    static constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int len = sequenceLength(lead);
        if (len == 1) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        uint32_t c = len == 2 ? lead & 0x1F : len == 3 ? lead & 0x0F : lead & 0x07;
        int got = 1;
        while (len > 0 && got < len && i + got < text.size() &&
               (static_cast<unsigned char>(text[i + got]) & 0xC0) == 0x80) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + got]) & 0x3F);
            ++got;
        }
        if (len == 0 || got < len || c < kMinimum[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += kReplacement;
            // The index advances only past the bytes actually taken, so E2 82 41 gives U+FFFD and
            // then 'A'.
            i += static_cast<size_t>(got);
            continue;
        }
        if (c >= 0x10000) {
            // Example: U+1F600 minus 0x10000 is 0xF600, which gives D83D and DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += static_cast<size_t>(len);
    }
    return out;
}

}  // namespace qov
