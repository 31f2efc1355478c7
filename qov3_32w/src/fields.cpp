/*
 * Implements the per-field accessors that the field-table macros expand into. Each one takes the
 * record block and a character offset and works on the field at block + pos. Text, number, flag
 * and time conversions go to wire and nettime. Plate, KBA, two-form and amount fields add their
 * own rules here. Getters that fill a caller buffer go through copyOut, which supplies the null
 * check and the terminating NUL.
 */
#include "fields.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "errors.h"
#include "nettime.h"
#include "wire.h"

namespace qov::fields {

namespace {

// The caller's buffer must hold text.size() + 1 characters; only a null pointer is detected.
int32_t copyOut(const std::u16string& text, char16_t* out)
{
    if (out == nullptr)
        return QOV_ERR_PARAM;
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = 0;
    return QOV_OK;
}

}  // namespace

int32_t getText(const char16_t* block, int pos, int width, char16_t* out)
{
    return wire::copyText(block + pos, width, out);
}

int32_t setText(char16_t* block, int pos, int width, const char16_t* value)
{
    return wire::putText(block + pos, width, value);
}

std::u16string normalisePlate(std::u16string plate)
{
    // The blank-to-dash step runs before blanks are dropped; otherwise the first blank could
    // already be gone. For example, "AB 12 C" becomes "AB-12 C" here.
    if (plate.find(u'-') == std::u16string::npos) {
        const size_t blank = plate.find(u' ');
        if (blank != std::u16string::npos)
            plate[blank] = u'-';
    }
    std::u16string out;
    for (size_t i = 0; i < plate.size(); ++i) {
        const bool digitFollows = i + 1 < plate.size() && plate[i + 1] >= u'0' && plate[i + 1] <= u'9';
        // A blank survives only when a digit follows it. Continuing the example, the blank before
        // 'C' is dropped, giving "AB-12C".
        if (plate[i] != u' ' || digitFollows)
            out += plate[i];
    }
    return out;
}

int32_t getPlate(const char16_t* block, int pos, int width, char16_t* out, bool skip)
{
    std::u16string plate = wire::getText(block + pos, width);
    return copyOut(skip ? normalisePlate(std::move(plate)) : plate, out);
}

std::u16string formatKba(const std::u16string& trimmed, int width)
{
    // Short texts and texts with a blank among the first four characters stay as stored.
    if (trimmed.size() <= 4 || trimmed.substr(0, 4).find(u' ') != std::u16string::npos)
        return trimmed;
    // For example, "12345678" becomes "1234 5678", and "1234 567" keeps its one blank because a
    // blank in position four is skipped before re-adding it.
    std::u16string out = trimmed.substr(0, 4) + u' ';
    out += trimmed.substr(trimmed[4] == u' ' ? 5 : 4);
    // The caller's buffer holds the field width plus NUL: a full field without blank keeps
    // its stored form rather than lose a character.
    if (out.size() > static_cast<size_t>(width))
        return trimmed;
    return out;
}

int32_t getKba(const char16_t* block, int pos, int width, char16_t* out)
{
    return copyOut(formatKba(wire::getText(block + pos, width), width), out);
}

int32_t getTwoForm(const char16_t* block, int shortPos, int shortWidth, int longPos, int longWidth, char16_t* out)
{
    const std::u16string shortForm = wire::getText(block + shortPos, shortWidth);
    const std::u16string longForm = wire::getText(block + longPos, longWidth);
    // The longer text wins, and on equal length the short form is returned.
    return copyOut(longForm.size() > shortForm.size() ? longForm : shortForm, out);
}

int32_t setTwoForm(char16_t* block, int shortPos, int shortWidth, int longPos, int longWidth, const char16_t* value)
{
    if (value == nullptr)
        return QOV_ERR_PARAM;
    // Both forms are written; the result of the short write is dropped and the caller sees only
    // the long write's result.
    wire::putText(block + shortPos, shortWidth, value);
    return wire::putText(block + longPos, longWidth, value);
}

int64_t getTime(const char16_t* block, int pos)
{
    return nettime::get(block + pos);
}

int32_t setTime(char16_t* block, int pos, int64_t t)
{
    return nettime::put(block + pos, t);
}

int32_t getTimeAsStr(const char16_t* block, int pos, char16_t* out)
{
    return nettime::copyDisplayText(block + pos, out);
}

int32_t getNumber(const char16_t* block, int pos)
{
    return wire::getNumber(block + pos);
}

int32_t setNumber(char16_t* block, int pos, int32_t value)
{
    return wire::putNumber(block + pos, value);
}

int32_t getFlag(const char16_t* block, int pos)
{
    // Any stored flag value is folded to exactly 0 or 1.
    return wire::getFlag(block + pos) ? 1 : 0;
}

int32_t setFlag(char16_t* block, int pos, int32_t value)
{
    wire::putFlag(block + pos, value != 0);
    return QOV_OK;
}

char16_t getChar(const char16_t* block, int pos)
{
    return block[pos];
}

int32_t setCharStoreFirst(char16_t* block, int pos, char16_t c, const char16_t* allowed)
{
    block[pos] = c;
    // The character is already in the block when this is checked, so a rejected value stays
    // stored; a NUL is rejected in every case.
    return c != 0 && std::u16string_view(allowed).find(c) != std::u16string_view::npos ? QOV_OK : QOV_ERR_PARAM;
}

double getAmount(const char16_t* block, int pos, int width)
{
    const std::u16string text = wire::getText(block + pos, width);
    std::string ascii;
    size_t i = 0;
    // from_chars accepts no leading whitespace, so blanks are skipped here.
    while (i < text.size() && wire::isSpace(text[i]))
        ++i;
    // Copying stops at the first non-ASCII character; from_chars then reads the longest numeric
    // prefix, so "  +12.50x" yields 12.5.
    for (; i < text.size() && text[i] < 0x80; ++i)
        ascii += static_cast<char>(text[i]);
    const char* first = ascii.c_str();
    if (!ascii.empty() && ascii[0] == '+')
        ++first;  // from_chars takes no plus sign, strtod does
    double value = 0.0;
    const auto result = std::from_chars(first, ascii.c_str() + ascii.size(), value);
    // A text with no leading number, such as "abc", reads 0.0 instead of failing.
    return result.ec == std::errc() ? value : 0.0;
}

int32_t setAmount(char16_t* block, int pos, int width, double value)
{
    // "%f" with a decimal point whatever the host's locale (a Qt host switches LC_NUMERIC to
    // the user's, which would write a comma). Room for any value: 309 digits before the point.
    char text[400];
    // to_chars always uses a decimal point and six decimals: 12.5 becomes "12.500000", which a
    // width of 8 cuts to "12.50000". On failure n is 0 and blank text is stored.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    const size_t n = result.ec == std::errc() ? static_cast<size_t>(result.ptr - text) : 0;
    const std::u16string wide = wire::widen(std::string_view(text, n).substr(0, width));
    wire::putText(block + pos, width, wide.c_str());
    return QOV_OK;
}

}  // namespace qov::fields
