// Platform hooks inside the library: setting the clock and showing a message box.
#pragma once

#include <ctime>

namespace qov {

// 0, or the errno value of the failure.
int setSystemClock(std::time_t t);
void showMessageBox(const char16_t* text, const char16_t* caption);

}  // namespace qov
