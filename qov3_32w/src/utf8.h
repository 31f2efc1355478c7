// UTF-16 of a UTF-8 text (paths from the environment go into records as UTF-16). The
// opposite direction is qov::toUtf8 (trace.h).
#pragma once

#include <string>
#include <string_view>

namespace qov {

// Malformed sequences become U+FFFD each.
std::u16string fromUtf8(std::string_view text);

}  // namespace qov
