/*
 * Converts binary data to and from Base64 text using the alphabet in kAlphabet and '=' padding.
 * encodeBase64 packs each run of up to three bytes into a 24-bit group, emits four alphabet
 * characters for it and inserts a line feed after every 64 characters. decodeBase64 goes the other
 * way: valueOf turns each character into 6 bits, four of them make three bytes, and a short final
 * group of two or three characters yields one or two bytes.
 */
#include "qovbase64.h"

#include "qovtext.h"

namespace qovx {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kCharsPerLine = 64;

// Inverse of kAlphabet: 'A'..'Z' give 0..25, 'a'..'z' give 26..51, digits give 52..61. The -1 for
// anything else makes decodeBase64 reject the whole input.
int valueOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// The work buffer the format has always used; its last byte holds the terminating NUL.
std::size_t workBufferSize(std::size_t length)
{
    // Worked example for 48 input bytes: 48/3*4 is 64, 64/64 is 1, and 1 + 64 + 10 gives 75.
    return length / 3 * 4 / kCharsPerLine + length / 3 * 4 + 10;
}

}  // namespace

std::optional<std::string> encodeBase64(const unsigned char* data, std::size_t length)
{
    const std::size_t chars = (length + 2) / 3 * 4;
    const std::size_t total = chars + chars / kCharsPerLine;
    // The encoded text plus a terminating NUL must fit the work buffer. For 48 bytes, chars is 64
    // and total is 65 (one line feed), and 66 fits in 75.
    if (total + 1 > workBufferSize(length))
        return std::nullopt;
    std::string out;
    out.reserve(total);
    std::size_t lineChars = 0;
    for (std::size_t i = 0; i < length; i += 3) {
        // Only the last group can be short, holding 1 or 2 bytes; missing bytes stay zero in
        // group.
        const std::size_t take = length - i < 3 ? length - i : 3;
        unsigned group = unsigned{data[i]} << 16;
        if (take > 1)
            group |= unsigned{data[i + 1]} << 8;
        if (take > 2)
            group |= data[i + 2];
        out.push_back(kAlphabet[group >> 18 & 63]);
        out.push_back(kAlphabet[group >> 12 & 63]);
        // A 1-byte tail yields two characters plus "==", and a 2-byte tail yields three characters
        // plus "=".
        out.push_back(take > 1 ? kAlphabet[group >> 6 & 63] : '=');
        out.push_back(take > 2 ? kAlphabet[group & 63] : '=');
        lineChars += 4;
        // The line feed also follows the final group when the output length is a multiple of 64,
        // so 48 input bytes end in '\n'.
        if (lineChars == kCharsPerLine) {
            out.push_back('\n');
            lineChars = 0;
        }
    }
    return out;
}

std::optional<std::vector<unsigned char>> decodeBase64(std::string_view text)
{
    std::vector<unsigned char> out;
    out.reserve(text.size() / 4 * 3 + 10);
    unsigned group = 0;
    std::size_t inGroup = 0;
    bool padded = false;
    for (char c : text) {
        if (isSpace(c))
            continue;
        // Everything after the first '=' is ignored, including further characters.
        if (c == '=') {
            padded = true;
            break;
        }
        const int value = valueOf(c);
        if (value < 0)
            return std::nullopt;
        // Each character shifts in 6 bits, so four characters fill the low 24 bits with three
        // bytes, most significant first.
        group = group << 6 | static_cast<unsigned>(value);
        if (++inGroup == 4) {
            out.push_back(static_cast<unsigned char>(group >> 16));
            out.push_back(static_cast<unsigned char>(group >> 8));
            out.push_back(static_cast<unsigned char>(group));
            group = 0;
            inGroup = 0;
        }
    }
    // A single leftover character carries only 6 bits, which cannot form a byte, and '=' at the
    // start of a group means padding with no data before it.
    if (inGroup == 1 || (padded && inGroup == 0))
        return std::nullopt;
    if (inGroup == 2) {
        // Two characters give 12 bits, and the top 8 of them (group >> 4) are the one byte. Three
        // characters give 18 bits, which hold two bytes at shifts 10 and 2, and the casts drop the
        // higher bits.
        out.push_back(static_cast<unsigned char>(group >> 4));
    } else if (inGroup == 3) {
        out.push_back(static_cast<unsigned char>(group >> 10));
        out.push_back(static_cast<unsigned char>(group >> 2));
    }
    return out;
}

}  // namespace qovx
