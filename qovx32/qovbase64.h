// Base64 (RFC 4648 alphabet, "=" padding) as results documents carry binary data.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qovx {

// Encodes with a line feed after every 64 output characters (also at the very end when the
// output is a multiple of 64). Empty when the output would not fit the classic work buffer.
std::optional<std::string> encodeBase64(const unsigned char* data, std::size_t length);

// Skips white space, stops at the first "="; empty for characters outside the alphabet or
// inconsistent padding.
std::optional<std::vector<unsigned char>> decodeBase64(std::string_view text);

}  // namespace qovx
