// Pure text helpers: folding expat's UTF-8 into 8-bit text, white space, escaping for output.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qovx {

// Folds UTF-8 into ISO-8859-1: reads until a NUL or `limit` input bytes. Characters above U+00FF
// have no 8-bit form and become `replacement`.
std::string foldUtf8(const char* in, std::size_t limit, char replacement);

// White space as the C library classifies it in the "C" locale.
bool isSpace(char c);
bool isAllSpace(std::string_view text);
std::string_view trimSpace(std::string_view text);

// Text content: the five predefined entities.
void appendEscapedText(std::string& out, std::string_view text);

// Attribute values are stored as the client gave them and written as they are, except where the
// raw form would make the file unreadable: '"', '<' and a '&' that starts no predefined entity
// or character reference.
void appendAttributeValue(std::string& out, std::string_view value);

}  // namespace qovx
