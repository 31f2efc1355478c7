/*
 * Converts between 64-bit time values and the 14-character local-time field "yyyymmddhhmmss", and
 * derives its display text, a months-back query time and the nine-integer record. put and get map
 * the special values to fields filled with '1', blanks or '*', and send other values through
 * localtime_r and mktime in local time. partsOf and sliceNumber split a field into six numbers,
 * shared by get and the display text. displayBuffer, one per thread, is the file's only state.
 */
#include "nettime.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>

#include "qov3.h"
#include "wire.h"

namespace qov::nettime {

namespace {

// Each byte becomes one UTF-16 unit by zero extension, and no terminator is written, so callers
// pass the exact count.
void writeAscii(char16_t* out, const char* text, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
}

// Compares exactly kWidth units, so the field must hold at least 14 characters; used to recognise
// the three special fills.
bool allOf(const char16_t* field, char16_t c)
{
    for (int i = 0; i < kWidth; ++i)
        if (field[i] != c)
            return false;
    return true;
}

// atoi over a slice of the field: leading blanks, a sign, digits; anything else reads 0.
int sliceNumber(const std::u16string& text, size_t from, size_t count)
{
    // A slice starting past the end reads 0, so a short text yields 0 for its missing parts; a
    // slice running past the end is shortened. Example: "12a" reads 12, since the digit loop stops
    // at the first non-digit.
    if (from >= text.size())
        return 0;
    count = std::min(count, text.size() - from);
    size_t i = from;
    const size_t end = from + count;
    while (i < end && wire::isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < end && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    int value = 0;
    for (; i < end && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value * 10 + (text[i] - u'0');
    return negative ? -value : value;
}

struct FieldParts {
    int year, month, day, hour, minute, second;
};

// Fixed offsets: characters 0-3 year, 4-5 month, 6-7 day, 8-9 hour, 10-11 minute, 12-13 second.
FieldParts partsOf(const std::u16string& trimmed)
{
    return {sliceNumber(trimmed, 0, 4), sliceNumber(trimmed, 4, 2),  sliceNumber(trimmed, 6, 2),
            sliceNumber(trimmed, 8, 2), sliceNumber(trimmed, 10, 2), sliceNumber(trimmed, 12, 2)};
}

// mktime on a copy of the caller's nine integers: the C library's record is larger, and
// mktime must never write past the caller's nine integers.
int64_t makeLocal(struct tm& tmv)
{
    // -1 lets mktime decide whether daylight saving applies at that local time, instead of the
    // zeroed field forcing standard time.
    tmv.tm_isdst = -1;
    const time_t t = mktime(&tmv);
    return t == static_cast<time_t>(-1) ? -1 : static_cast<int64_t>(t);
}

// One buffer per thread, so displayText callers on different threads do not overwrite each other.
thread_local char16_t displayBuffer[32];

}  // namespace

int64_t now()
{
    return static_cast<int64_t>(time(nullptr));
}

int32_t put(char16_t* field, int64_t t)
{
    if (field == nullptr)
        return -1;
    // kNow is replaced before the special checks, so the current time is written as an ordinary
    // date.
    if (t == kNow)
        t = now();
    // kNoTime is 0, so the epoch itself is written as all '1's rather than as a date.
    if (t == kNoTime) {
        wire::fill(field, kWidth, u'1');
        return 0;
    }
    if (t == kEmpty) {
        wire::fill(field, kWidth, u' ');
        return 0;
    }
    if (t == kAny) {
        wire::fill(field, kWidth, u'*');
        return 0;
    }
    // Any other negative value returns -1 and leaves the field as it was.
    if (t < 0)
        return -1;
    struct tm tmv {};
    const time_t tt = static_cast<time_t>(t);
    // Years beyond four digits do not fit the field: treated as a failed conversion.
    if (localtime_r(&tt, &tmv) == nullptr || tmv.tm_year + 1900 > 9999) {
        wire::fill(field, kWidth, u' ');
        return 0;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday,
                  tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
    writeAscii(field, text, kWidth);
    return 0;
}

int64_t get(const char16_t* field)
{
    if (field == nullptr)
        return kNotATime;
    // The special fills are tested before parsing, so a field of '1's reads as kNoTime rather than
    // as year 1111.
    if (allOf(field, u' '))
        return kEmpty;
    if (allOf(field, u'1'))
        return kNoTime;
    if (allOf(field, u'*'))
        return kAny;
    const FieldParts p = partsOf(wire::getText(field, kWidth));
    struct tm tmv {};
    tmv.tm_year = p.year - 1900;
    tmv.tm_mon = p.month - 1;
    tmv.tm_mday = p.day;
    tmv.tm_hour = p.hour;
    tmv.tm_min = p.minute;
    tmv.tm_sec = p.second;
    const int64_t t = makeLocal(tmv);
    // mktime normalises out-of-range parts, e.g. month 13 becomes January of the next year, so
    // only a time it cannot represent gives kNotATime.
    return t == -1 ? kNotATime : t;
}

int32_t copyDisplayText(const char16_t* field, char16_t* out)
{
    if (out == nullptr)
        return -1;
    if (field == nullptr) {
        out[0] = 0;
        return 0;
    }
    const std::u16string trimmed = wire::getText(field, kWidth);
    // An empty or '*'-led trimmed text is copied unformatted, followed by a terminator.
    if (trimmed.empty() || trimmed[0] == u'*') {
        std::copy(trimmed.begin(), trimmed.end(), out);
        out[trimmed.size()] = 0;
        return 0;
    }
    const FieldParts p = partsOf(trimmed);
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour,
                                p.minute, p.second);
    // Each part comes from at most four characters, so n stays below 20.
    writeAscii(out, text, n);
    out[n] = 0;
    return 0;
}

const char16_t* displayText(const char16_t* field)
{
    // The result is ignored because out is never null here.
    copyDisplayText(field, displayBuffer);
    return displayBuffer;
}

int64_t queryTimeAt(int64_t nowValue, int32_t months)
{
    // 0 months means no lower bound (kAny) and -1 means kEmpty; both skip the clock.
    if (months == 0)
        return kAny;
    if (months == -1)
        return kEmpty;
    const time_t tt = static_cast<time_t>(nowValue);
    struct tm tmv {};
    if (localtime_r(&tt, &tmv) == nullptr)
        return kAny;
    // Month arithmetic in 64 bits, so that any count of months borrows years without overflow.
    const int64_t total = static_cast<int64_t>(tmv.tm_year) * 12 + tmv.tm_mon - months;
    // Division truncates toward zero, so a negative total leaves a negative remainder that the
    // next step moves into the previous year: tm_year 0, tm_mon 1 and 6 months give total -5, then
    // year 0 and month -5, corrected to year -1 and month 7.
    int64_t year = total / 12, month = total % 12;
    if (month < 0) {
        month += 12;
        --year;
    }
    // tm_year is an int, so a year outside its range cannot be stored and yields kAny.
    if (year < INT_MIN || year > INT_MAX)
        return kAny;
    tmv.tm_year = static_cast<int>(year);
    tmv.tm_mon = static_cast<int>(month);
    // Day and time of day are kept from now; mktime rolls a day missing in the target month
    // forward, e.g. day 31 in a 30-day month becomes day 1 of the next.
    const int64_t t = makeLocal(tmv);
    return t == -1 ? kAny : t;
}

namespace {

void toQovTm(const struct tm& from, QOVTM* to)
{
    to->tm_sec = from.tm_sec;
    to->tm_min = from.tm_min;
    to->tm_hour = from.tm_hour;
    to->tm_mday = from.tm_mday;
    to->tm_mon = from.tm_mon;
    to->tm_year = from.tm_year;
    to->tm_wday = from.tm_wday;
    to->tm_yday = from.tm_yday;
    to->tm_isdst = from.tm_isdst;
}

}  // namespace

bool split(int64_t t, QOVTM* out)
{
    const time_t tt = static_cast<time_t>(t);
    struct tm tmv {};
    if (localtime_r(&tt, &tmv) == nullptr)
        return false;
    // out is written without a null check, so callers must pass a record.
    toQovTm(tmv, out);
    return true;
}

int64_t make(QOVTM* in)
{
    if (in == nullptr)
        return -1;
    struct tm tmv {};
    tmv.tm_sec = in->tm_sec;
    tmv.tm_min = in->tm_min;
    tmv.tm_hour = in->tm_hour;
    tmv.tm_mday = in->tm_mday;
    tmv.tm_mon = in->tm_mon;
    tmv.tm_year = in->tm_year;
    // tm_wday and tm_yday are not read, because mktime derives them from the other fields.
    tmv.tm_isdst = in->tm_isdst;
    const time_t t = mktime(&tmv);
    if (t == static_cast<time_t>(-1))
        return -1;
    toQovTm(tmv, in);  // normalised, as mktime leaves its argument
    return static_cast<int64_t>(t);
}

}  // namespace qov::nettime
