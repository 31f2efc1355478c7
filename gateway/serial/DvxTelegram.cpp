/*
 * Implements the character format of the line. ChecksumOf and FrameTelegram produce frames, while
 * CheckedFrame and TelegramChecksumOk verify received ones. The address and point mappings
 * translate between numbers and single characters, and the Build functions put the gateway's
 * outgoing bodies together from them. LeftFill pads fields to their widths, and PrintableTelegram
 * strips control characters for log lines.
 */
#include "serial/DvxTelegram.h"

#include <charconv>

namespace korvel::dvx {

namespace {

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

int ParseAddressText(std::string_view text)
{
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a decimal number: "12" gives 12, while "", "12x" or "x" give 0, which
    // AddressToChar then rejects.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return 0;
    return value;
}

}  // namespace

uint8_t ChecksumOf(std::string_view text)
{
    // Only the low 8 bits count; a wide sum lets the compiler vectorise the loop.
    uint32_t sum = 0;
    for (char c : text)
        sum += static_cast<uint8_t>(c);
    return static_cast<uint8_t>(sum);
}

std::string FrameTelegram(std::string_view body)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string frame;
    // The four extra characters are ">", "<" and the two hex digits.
    frame.reserve(body.size() + 4);
    frame += '>';
    frame += body;
    frame += '<';
    // The sum covers ">" and "<" as well, so it is taken only after both are appended.
    const uint8_t sum = ChecksumOf(frame);
    frame += kHex[sum >> 4];
    frame += kHex[sum & 0x0F];
    return frame;
}

std::string_view CheckedFrame(std::string_view received)
{
    const size_t start = received.find('>');
    if (start == std::string_view::npos)
        return {};
    const std::string_view rest = received.substr(start);
    const size_t end = rest.find('<');
    // Only the first "<" after the first ">" counts, and at least two characters must follow it
    // for the checksum digits.
    if (end == std::string_view::npos || rest.size() < end + 3)
        return {};
    const int high = HexDigitValue(rest[end + 1]);
    const int low = HexDigitValue(rest[end + 2]);
    const std::string_view frame = rest.substr(0, end + 1);
    // Both digits must be hex, and the frame's sum is compared with 16 × high + low, e.g. "3f"
    // gives 63.
    if (high < 0 || low < 0 || ChecksumOf(frame) != high * 16 + low)
        return {};
    return frame;
}

bool TelegramChecksumOk(std::string_view received)
{
    return !CheckedFrame(received).empty();
}

char AddressToChar(int address)
{
    return address >= 1 && address <= kMaxAddress ? kAddressChars[address - 1] : '\0';
}

int AddressFromChar(char c)
{
    // '0' maps to address 1 and 'Z' to 36, matching the positions in kAddressChars.
    if (c >= '0' && c <= '9')
        return c - '0' + 1;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 11;
    return 0;
}

char PointToChar(int point)
{
    return point >= 1 && point <= kMaxPoints ? kPointChars[point - 1] : '\0';
}

int PointFromChar(char c)
{
    if (c >= '1' && c <= '9')
        return c - '0';
    // '0' is no point, so only '1'..'9' and 'A' give 1..10.
    return c == 'A' ? 10 : 0;
}

std::string LeftFill(std::string_view text, size_t width, char fill)
{
    std::string out;
    if (text.size() < width)
        out.assign(width - text.size(), fill);
    out += text;
    return out;
}

std::string PrintableTelegram(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Codes 0..31 are dropped; bytes of 128 and above are kept, because the test is made on the
    // unsigned value.
    for (char c : text)
        if (static_cast<uint8_t>(c) > 31)
            out += c;
    return out;
}

std::string BuildPollBody(int address)
{
    const char a = AddressToChar(address);
    return a ? std::string{a, 'T'} : std::string();
}

std::string BuildReleaseBody(std::string_view addressText, std::string_view order, std::string_view release,
                             std::string_view position)
{
    // addressText is first parsed as a decimal number, e.g. "12" becomes address 12 and character
    // 'B'.
    const char a = AddressToChar(ParseAddressText(addressText));
    if (!a)
        return {};
    std::string body{a, 'F'};
    body += LeftFill(order, kOrderWidth, ' ');
    body += release;
    body += LeftFill(position, kPositionWidth, '0');
    return body;
}

std::string BuildClearBody(int address, std::string_view order, std::string_view position)
{
    const char a = AddressToChar(address);
    if (!a)
        return {};
    std::string body{a, 'L'};
    // The order goes in as given, without filling.
    body += order;
    body += '0';
    body += LeftFill(position, kPositionWidth, '0');
    return body;
}

}  // namespace korvel::dvx
