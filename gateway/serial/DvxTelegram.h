#pragma once
// The character-level format of the RS-485 line to the DVX controllers: framing,
// checksum, address and dispensing-point characters, and the bodies the gateway sends.
// Pure functions without I/O or Qt, so they can be tested and fuzzed alone.
//
// A frame is ">" + body + "<" + two upper-case hex digits; CR LF follow on the line.
// The checksum is the low 8 bits of the sum of the character codes from ">" to "<".

#include "serial/DvxTelegramLayout.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace korvel::dvx {

// Address n (1..36) is the n-th character here.
inline constexpr std::string_view kAddressChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Dispensing point n (1..10) is the n-th character here.
inline constexpr std::string_view kPointChars = "123456789A";
inline constexpr int kMaxAddress = 36;
inline constexpr int kMaxPoints = 10;
inline constexpr std::string_view kLineEnd = "\r\n";

// Field widths of the "F" and "L" bodies.
inline constexpr size_t kOrderWidth = layout::kOrder.width;
inline constexpr size_t kPositionWidth = layout::kPosition.width;

// Low 8 bits of the sum of the character codes of text.
uint8_t ChecksumOf(std::string_view text);

// ">" + body + "<" + checksum digits, without CR LF.
std::string FrameTelegram(std::string_view body);

// True when the received text holds a frame whose checksum digits match. Everything
// before the first ">" is ignored, and so is everything after the two digits that
// follow the first "<". Lower-case digits are accepted. Never reads out of bounds.
bool TelegramChecksumOk(std::string_view received);
// The checked frame from ">" through "<" inside received; empty when the check fails.
std::string_view CheckedFrame(std::string_view received);

// Address 1..36 to its character; '\0' outside the range.
char AddressToChar(int address);
// Address character to 1..36; 0 for any other character.
int AddressFromChar(char c);
// Dispensing point 1..10 to its character; '\0' outside the range.
char PointToChar(int point);
// Point character to 1..10; 0 for any other character.
int PointFromChar(char c);

// text filled on the left with fill up to width; longer text comes back unchanged.
std::string LeftFill(std::string_view text, size_t width, char fill);

// text without characters of code 31 or lower (CR, LF, ...), for log lines.
std::string PrintableTelegram(std::string_view text);

// Poll body: address character + "T". Empty for an address outside 1..36.
std::string BuildPollBody(int address);

// Release or refusal body: address character of addressText ("1".."36"), "F", the order
// filled with blanks to 11, the release flag text, the position filled with "0" to 4.
// Over-long order or position texts are sent unchanged. Empty if addressText is no address.
std::string BuildReleaseBody(std::string_view addressText, std::string_view order, std::string_view release,
                             std::string_view position);

// Clear body: address character, "L", the order characters as received, "0", the position
// filled with "0" to 4. Empty for an address outside 1..36.
std::string BuildClearBody(int address, std::string_view order, std::string_view position);

}  // namespace korvel::dvx
