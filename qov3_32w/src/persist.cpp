#include "persist.h"

#include <algorithm>
#include <cwchar>

#include "errors.h"
#include "wire.h"

namespace qov::persist {

namespace {

constexpr int kProbeBytes = 14;
// A version 02.00 image is one whole record.
constexpr size_t kLargeImage = qov::wire::kMaxRecordBytes, kSmallImage = 2048;

enum class Encoding { Utf16Le, Utf16Be, EightBit };

bool isVersion0200(const char16_t* record)
{
    return std::equal(record, record + 6, u"S02.00");
}

char16_t unitAt(const uint8_t* bytes, Encoding enc)
{
    return enc == Encoding::Utf16Be ? static_cast<char16_t>((bytes[0] << 8) | bytes[1])
                                    : static_cast<char16_t>(bytes[0] | (bytes[1] << 8));
}

// Widens with the C library's single-byte conversion; a byte it cannot convert is taken as
// Latin-1, so that every byte keeps its position in the fixed-width record.
char16_t widenByte(uint8_t b)
{
    const wint_t w = std::btowc(b);
    return w == WEOF || w > 0xFFFF ? static_cast<char16_t>(b) : static_cast<char16_t>(w);
}

// Calls fl until want bytes are there; a call that yields nothing ends it early.
bool readAll(LOADPROC fl, void* user, uint8_t* out, size_t want)
{
    size_t have = 0;
    while (have < want) {
        const int32_t got = fl(user, out + have, static_cast<int32_t>(want - have));
        if (got <= 0 || static_cast<size_t>(got) > want - have)
            return false;
        have += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

size_t saveImage(const char16_t* record, uint8_t* out)
{
    const size_t size = isVersion0200(record) ? kLargeImage : kSmallImage;
    wire::toWire(record, size / 2, out);
    return size;
}

int32_t loadImage(LOADPROC fl, void* user, char16_t* units, size_t* count)
{
    uint8_t bytes[kProbeBytes + kLargeImage];
    if (fl(user, bytes, kProbeBytes) != kProbeBytes)
        return QOV_ERR_READ;

    Encoding enc;
    size_t skip = 0;
    if (bytes[0] == 0xFF && bytes[1] == 0xFE)
        enc = Encoding::Utf16Le, skip = 2;
    else if (bytes[0] == 0xFE && bytes[1] == 0xFF)
        enc = Encoding::Utf16Be, skip = 2;
    else if (bytes[0] == 'S' && bytes[1] == 0)
        enc = Encoding::Utf16Le;
    else if (bytes[0] == 0 && bytes[1] == 'S')
        enc = Encoding::Utf16Be;
    else if (bytes[0] == 'S' && bytes[1] == '0')
        enc = Encoding::EightBit;
    else
        return QOV_ERR_UNICODE;

    const uint8_t* image = bytes + skip;
    const bool eightBit = enc == Encoding::EightBit;
    char16_t probe[6];
    for (int i = 0; i < 6; ++i)
        probe[i] = eightBit ? widenByte(image[i]) : unitAt(image + 2 * i, enc);
    // A byte-order mark must still be followed by a record image.
    if (probe[0] != u'S')
        return QOV_ERR_UNICODE;

    size_t total = isVersion0200(probe) ? kLargeImage : kSmallImage;
    if (eightBit)
        total /= 2;
    const size_t have = kProbeBytes - skip;
    if (!readAll(fl, user, bytes + kProbeBytes, total - have))
        return QOV_ERR_READ;

    if (eightBit) {
        for (size_t i = 0; i < total; ++i)
            units[i] = widenByte(image[i]);
        *count = total;
    } else {
        for (size_t i = 0; i < total / 2; ++i)
            units[i] = unitAt(image + 2 * i, enc);
        *count = total / 2;
    }
    return QOV_OK;
}

}  // namespace qov::persist
