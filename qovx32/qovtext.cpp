/*
 * Holds text helpers for the writer and reader. foldUtf8 reduces UTF-8 input to one byte per
 * character, copying a leading run of single bytes at once and then decoding sequence by sequence.
 * The escaping functions differ: text content escapes all five special characters, while attribute
 * values keep any '&' that already begins a reference, checked by startsReference and
 * startsCharacterReference.
 */
#include "qovtext.h"

namespace qovx {
namespace {

bool isContinuation(unsigned char byte)
{
    // Continuation bytes have the bit pattern 10xxxxxx.
    return (byte & 0xC0) == 0x80;
}

// Length of the UTF-8 sequence a lead byte starts (1 for anything that is no lead byte).
std::size_t sequenceLength(unsigned char lead)
{
    // Stray continuation bytes 0x80..0xBF also count as length 1, so foldUtf8 copies them
    // unchanged.
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

bool isXmlChar(unsigned long c)
{
    // These are the character ranges XML 1.0 permits, so surrogates such as 0xD800 and the values
    // 0xFFFE and 0xFFFF are refused.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// "&#digits;" or "&#xhex;" naming a character XML allows, starting at text[at] == '&'.
bool startsCharacterReference(std::string_view text, std::size_t at)
{
    std::size_t i = at + 1;
    if (i >= text.size() || text[i] != '#')
        return false;
    const bool hex = ++i < text.size() && text[i] == 'x';
    if (hex)
        ++i;
    unsigned long value = 0;
    const std::size_t first = i;
    // At most eight digits are read; a ninth digit stops the loop and then fails the ';' test
    // below. Eight hex digits still fit the 32 bits an unsigned long has at least.
    for (; i < text.size() && i - first < 8; ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        value = value * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
    }
    // At least one digit, a closing ';' and a permitted value are required: "&#65;" and "&#x41;"
    // pass, while "&#;" and "&#xD800;" fail.
    return i > first && i < text.size() && text[i] == ';' && isXmlChar(value);
}

// Whether text[at] == '&' starts a reference a reader resolves without a DTD.
bool startsReference(std::string_view text, std::size_t at)
{
    const std::string_view rest = text.substr(at);
    for (std::string_view entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"})
        if (rest.starts_with(entity))
            return true;
    return startsCharacterReference(text, at);
}

}  // namespace

std::string foldUtf8(const char* in, std::size_t limit, char replacement)
{
    std::size_t plain = 0;
    // Any leading run of bytes below 0xC0 is copied as one block before the per-sequence loop
    // starts.
    while (plain < limit && in[plain] != '\0' && static_cast<unsigned char>(in[plain]) < 0xC0)
        ++plain;
    std::string out(in, plain);
    std::size_t i = plain;
    while (i < limit && in[i] != '\0') {
        const auto lead = static_cast<unsigned char>(in[i]);
        const std::size_t length = sequenceLength(lead);
        if (length == 1) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        // A sequence cut off by limit, or a lead byte without enough continuation bytes, ends the
        // output at that point; the rest of the input is dropped.
        if (i + length > limit)
            break;
        bool complete = true;
        for (std::size_t k = 1; k < length; ++k)
            complete = complete && isContinuation(static_cast<unsigned char>(in[i + k]));
        if (!complete)
            break;
        const auto second = static_cast<unsigned char>(in[i + 1]);
        // Only a two-byte sequence can encode U+0080..U+00FF. For example, C3 A9 gives (0x03 << 6)
        // | 0x29 = 0xE9. Three- and four-byte sequences get 0x100 so they take the replacement, as
        // do two-byte sequences with a lead byte of C4 or above.
        const unsigned codePoint = length == 2 ? ((lead & 0x1Fu) << 6 | (second & 0x3Fu)) : 0x100;
        out.push_back(codePoint <= 0xFF ? static_cast<char>(codePoint) : replacement);
        i += length;
    }
    return out;
}

bool isSpace(char c)
{
    // These are exactly the six characters isspace accepts in the "C" locale, tested without
    // calling the locale-dependent function.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isAllSpace(std::string_view text)
{
    for (char c : text)
        if (!isSpace(c))
            return false;
    return true;
}

std::string_view trimSpace(std::string_view text)
{
    // Returns a view into the caller's storage, so the source must outlive the result; all-space
    // input yields an empty view.
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

void appendEscapedText(std::string& out, std::string_view text)
{
    // Escapes both quote characters too, so the result is also usable inside either kind of quoted
    // attribute.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out.push_back(c);
        }
    }
}

void appendAttributeValue(std::string& out, std::string_view value)
{
    // '>' and '\'' pass through unchanged. An '&' that already begins a reference stays as it is,
    // so "&lt;" is kept while "a&b" becomes "a&amp;b".
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"')
            out += "&quot;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '&' && !startsReference(value, i))
            out += "&amp;";
        else
            out.push_back(c);
    }
}

}  // namespace qovx
