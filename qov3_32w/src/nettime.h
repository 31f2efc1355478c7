// Network time: the 14-character local-time field and the 64-bit time value.
// Special values: 0 no time ("11111111111111"), -1 empty (blanks), -2 any ('*'), -3 now (input).
#pragma once

#include <cstdint>

struct QOVTM;

namespace qov::nettime {

constexpr int64_t kNoTime = 0, kEmpty = -1, kAny = -2, kNow = -3;
constexpr int32_t kNotATime = -39;
constexpr int kWidth = 14;

// Writes t into a 14-character field; -1 (field unchanged) for a negative t other than
// -1, -2 and -3.
int32_t put(char16_t* field, int64_t t);
// Reads a field; -39 for a null field or one that converts to no time.
int64_t get(const char16_t* field);
// Display text "dd.mm.yyyy hh:mm:ss" (or the trimmed field when it starts with '*').
// Returned buffer is shared by the thread's callers and valid until the next call.
const char16_t* displayText(const char16_t* field);
// The same into a caller buffer of at least 20 characters; -1 for a null buffer.
int32_t copyDisplayText(const char16_t* field, char16_t* out);

int64_t now();
// Now minus the given number of calendar months, computed from the given "now".
int64_t queryTimeAt(int64_t now, int32_t months);

// Conversions between the nine-integer record and the C library.
bool split(int64_t t, QOVTM* out);
int64_t make(QOVTM* tm);

}  // namespace qov::nettime
