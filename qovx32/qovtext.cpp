#include "qovtext.h"

namespace qovx {
namespace {

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Length of the UTF-8 sequence a lead byte starts (1 for anything that is no lead byte).
std::size_t sequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

bool isNameChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
           c == '_' || c == '-' || c == '.' || c == ':' || u >= 0x80;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether text[at] == '&' starts "&name;", "&#digits;" or "&#xhex;".
bool startsReference(std::string_view text, std::size_t at)
{
    std::size_t i = at + 1;
    std::size_t first = i;
    if (i < text.size() && text[i] == '#') {
        ++i;
        bool hex = i < text.size() && text[i] == 'x';
        if (hex)
            ++i;
        first = i;
        while (i < text.size() && (hex ? isHexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9')))
            ++i;
    } else {
        while (i < text.size() && isNameChar(text[i]))
            ++i;
    }
    return i > first && i < text.size() && text[i] == ';';
}

}  // namespace

std::string foldUtf8(const char* in, std::size_t limit, char replacement)
{
    std::string out;
    std::size_t i = 0;
    while (i < limit && in[i] != '\0') {
        const auto lead = static_cast<unsigned char>(in[i]);
        const std::size_t length = sequenceLength(lead);
        if (length == 1) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        if (i + length > limit)
            break;
        bool complete = true;
        for (std::size_t k = 1; k < length; ++k)
            complete = complete && isContinuation(static_cast<unsigned char>(in[i + k]));
        if (!complete)
            break;
        const auto second = static_cast<unsigned char>(in[i + 1]);
        const unsigned codePoint = length == 2 ? ((lead & 0x1Fu) << 6 | (second & 0x3Fu)) : 0x100;
        out.push_back(codePoint <= 0xFF ? static_cast<char>(codePoint) : replacement);
        i += length;
    }
    return out;
}

bool isSpace(char c)
{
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
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

void appendEscapedText(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out.push_back(c);
        }
    }
}

void appendAttributeValue(std::string& out, std::string_view value)
{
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
