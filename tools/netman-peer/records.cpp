/*
 * Builds, reads and sizes the wire records. A record holds UTF-16 little-endian text with two
 * bytes per character, and every position passed to these helpers counts characters, not bytes.
 * The put helpers write fixed-width fields (texts padded with spaces, four-character numbers,
 * fourteen-character times) and grow the buffer as needed. The get helpers read those fields back
 * and treat positions beyond the buffer as blanks. header, sendRecord, messageRecord and
 * blobRecord assemble whole records from these helpers. recordLength tells a stream reader how
 * many bytes the record at the front of its buffer needs, and describe renders any record as one
 * log line.
 */
#include "records.h"

#include <cstdio>

namespace netman {

namespace {

// Stores one character as two bytes, low byte first. A short buffer is first grown with zero
// bytes, so writing at character 10 of an empty record makes it 22 bytes.
void putUnit(Bytes& rec, size_t pos, char16_t c)
{
    if (rec.size() < 2 * (pos + 1))
        rec.resize(2 * (pos + 1), 0);
    rec[2 * pos] = static_cast<uint8_t>(c & 0xFF);
    rec[2 * pos + 1] = static_cast<uint8_t>(c >> 8);
}

// Reading past the end of the buffer gives a blank, which lets getText and getNumber work on short
// records without bounds checks by the caller.
char16_t getUnit(const Bytes& rec, size_t pos)
{
    if (rec.size() < 2 * (pos + 1))
        return u' ';
    return static_cast<char16_t>(rec[2 * pos] | (rec[2 * pos + 1] << 8));
}

// Encodes one UTF-16 unit as one to three UTF-8 bytes; e.g. 0xE9 gives 0xC0|3 = C3, then 0x80|0x29
// = A9.
void appendUtf8(std::string& out, char16_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Fills each character with a space (low byte 0x20, high byte 0), so the unset fields of a fresh
// record read as blanks.
Bytes blankRecord(size_t bytes)
{
    Bytes rec(bytes, 0);
    for (size_t i = 0; i + 1 < bytes; i += 2)
        rec[i] = ' ';
    return rec;
}

}  // namespace

std::u16string widen(const std::string& utf8)
{
    // Basic multilingual plane only: the record fields hold single code units.
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        auto b = static_cast<unsigned char>(utf8[i]);
        char32_t c = b;
        // The lead byte tells how many continuation bytes follow. For example, C3 A9 gives extra 1
        // and c = 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
        size_t extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        if (extra) {
            c = b & (0x3F >> extra);
            // A sequence cut off by the end of the string uses only the bytes present; i then
            // jumps past the end, which ends the loop.
            for (size_t k = 1; k <= extra && i + k < utf8.size(); ++k)
                c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        i += extra + 1;
        // Characters above U+FFFF become '?', so each decoded character yields exactly one output
        // unit.
        out += c > 0xFFFF ? u'?' : static_cast<char16_t>(c);
    }
    return out;
}

// Pads with spaces up to width and drops characters beyond it, so a field is always fully
// overwritten.
void putText(Bytes& rec, size_t pos, size_t width, const std::string& text)
{
    std::u16string w = widen(text);
    for (size_t i = 0; i < width; ++i)
        putUnit(rec, pos + i, i < w.size() ? w[i] : u' ');
}

void putChar(Bytes& rec, size_t pos, char c)
{
    putUnit(rec, pos, static_cast<char16_t>(c));
}

// Writes four characters: -5 as ****, other negatives and values above 9999 as blanks, and
// anything else as zero-padded digits, e.g. 42 as 0042. getNumber maps these back to -5, -4 and
// the value.
void putNumber(Bytes& rec, size_t pos, int value)
{
    char buf[8];
    if (value == -5)
        std::snprintf(buf, sizeof buf, "****");
    else if (value < 0 || value > 9999)
        std::snprintf(buf, sizeof buf, "    ");
    else
        std::snprintf(buf, sizeof buf, "%04d", value);
    putText(rec, pos, 4, buf);
}

void putTime(Bytes& rec, size_t pos, std::time_t t)
{
    // The fourteen initial spaces remain for negative times other than -2, giving a blank field; 0
    // and -2 get fixed fills.
    char buf[32] = "              ";
    if (t == 0) {
        std::snprintf(buf, sizeof buf, "11111111111111");
    } else if (t == -2) {
        std::snprintf(buf, sizeof buf, "**************");
    } else if (t > 0) {
        std::tm tm{};
        // Positive times are written in local time as YYYYMMDDhhmmss.
        localtime_r(&t, &tm);
        std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                      tm.tm_hour, tm.tm_min, tm.tm_sec);
    }
    putText(rec, pos, 14, buf);
}

std::string getText(const Bytes& rec, size_t pos, size_t width)
{
    std::string out;
    size_t keep = width;
    // Trailing blanks and zero units are dropped before conversion, so a blank field reads as the
    // empty string.
    while (keep > 0 && (getUnit(rec, pos + keep - 1) == u' ' || getUnit(rec, pos + keep - 1) == 0))
        --keep;
    for (size_t i = 0; i < keep; ++i)
        appendUtf8(out, getUnit(rec, pos + i));
    return out;
}

char getChar(const Bytes& rec, size_t pos)
{
    char16_t c = getUnit(rec, pos);
    return c < 0x80 ? static_cast<char>(c) : '?';
}

// Blanks give -4 and **** gives -5, mirroring putNumber. Spaces among the digits are skipped, so "
// 42 " reads as 42, and any other character returns -38.
int getNumber(const Bytes& rec, size_t pos)
{
    std::string raw;
    for (size_t i = 0; i < 4; ++i)
        raw += getChar(rec, pos + i);
    if (raw == "    ")
        return -4;
    if (raw == "****")
        return -5;
    int value = 0;
    for (char c : raw) {
        if (c == ' ')
            continue;
        if (c < '0' || c > '9')
            return -38;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The header takes characters 0-39: the id, the fixed text 02.00, did and dloc of who (10
// characters each) and the 14-character time at 26.
Bytes header(char id, const Identity& who, std::time_t t)
{
    Bytes rec = blankRecord(kHeaderBytes);
    putChar(rec, 0, id);
    putText(rec, 1, 5, "02.00");
    putText(rec, 6, 10, who.did);
    putText(rec, 16, 10, who.dloc);
    putTime(rec, 26, t);
    return rec;
}

// Maps reference ids 1 to 5 to the offset and width of their key within the reference block. Any
// other id returns false, and sendRecord then writes no key.
bool keyField(char refId, size_t& pos, size_t& width)
{
    switch (refId) {
    case '1':
        pos = ref_pos::kba;
        width = 10;
        return true;
    case '2':
        pos = ref_pos::cust;
        width = 10;
        return true;
    case '3':
        pos = ref_pos::plate;
        width = 15;
        return true;
    case '4':
        pos = ref_pos::ident;
        width = 25;
        return true;
    case '5':
        pos = ref_pos::order;
        width = 10;
        return true;
    default:
        return false;
    }
}

Bytes sendRecord(const Identity& who, char operation, char refId, const std::string& key, int pos,
                 const std::u16string& data, char dataType)
{
    // The data is clipped to kMaxDataChars and the clipped length goes into the length field.
    // recordLength can therefore compute the same total from the bytes: kSendBytes plus two bytes
    // per character.
    size_t len = std::min(data.size(), kMaxDataChars);
    Bytes rec = blankRecord(kSendBytes + 2 * len);
    Bytes head = header('S', who, std::time(nullptr));
    std::copy(head.begin(), head.end(), rec.begin());
    putChar(rec, send_pos::operation, operation);
    putChar(rec, send_pos::reference, refId);
    size_t keyPos, keyWidth;
    if (keyField(refId, keyPos, keyWidth))
        putText(rec, send_pos::reference + keyPos, keyWidth, key);
    putNumber(rec, send_pos::pos, pos);
    putChar(rec, send_pos::dataType, dataType);
    putNumber(rec, send_pos::dataLen, static_cast<int>(len));
    for (size_t i = 0; i < len; ++i)
        putUnit(rec, send_pos::data + i, data[i]);
    return rec;
}

Bytes messageRecord(const Identity& who, int number, char type, const std::string& text)
{
    Bytes rec = blankRecord(kMessageBytes);
    Bytes head = header('E', who, std::time(nullptr));
    std::copy(head.begin(), head.end(), rec.begin());
    putNumber(rec, 40, number);
    putChar(rec, 44, type);
    putText(rec, 45, 80, text);
    return rec;
}

// Unlike the other records, the block is appended as raw bytes rather than UTF-16 characters, and
// its length field counts bytes. Resizing the header to kBlobHeadBytes fills any added bytes with
// zeros.
Bytes blobRecord(const Identity& who, bool last, const uint8_t* block, size_t len)
{
    Bytes rec = header('B', who, std::time(nullptr));
    rec.resize(kBlobHeadBytes);
    // The last block of a file is flagged E, every earlier one N.
    putChar(rec, 40, last ? 'E' : 'N');
    putNumber(rec, 41, static_cast<int>(len));
    rec.insert(rec.end(), block, block + len);
    return rec;
}

namespace {

// Number field straight from wire bytes: -1 unless four digits or blanks.
int numberAt(const uint8_t* p, size_t charPos)
{
    // Unlike getNumber, an all-blank field also gives -1, which recordLength treats as a malformed
    // record.
    int value = 0;
    bool any = false;
    for (size_t i = 0; i < 4; ++i) {
        uint8_t lo = p[2 * (charPos + i)], hi = p[2 * (charPos + i) + 1];
        if (hi != 0)
            return -1;
        if (lo == ' ')
            continue;
        if (lo < '0' || lo > '9')
            return -1;
        value = value * 10 + (lo - '0');
        any = true;
    }
    return any ? value : -1;
}

}  // namespace

// Returns 0 while more bytes are needed to decide, -1 when the bytes cannot start a record, and
// otherwise the full record size in bytes. L, R and E are sized from the first character alone.
// For S with a length field of 3 the result is kSendBytes + 6; for B with 3 it is kBlobHeadBytes +
// 3.
long recordLength(const uint8_t* p, size_t have)
{
    if (have < 2)
        return 0;
    // Every record id is ASCII, so the high byte of the first character must be zero.
    if (p[1] != 0)
        return -1;
    switch (p[0]) {
    case 'L':
        return kLinkBytes;
    case 'R':
        return kReadyBytes;
    case 'E':
        return kMessageBytes;
    case 'S': {
        if (have < kSendBytes)
            return 0;
        int n = numberAt(p, send_pos::dataLen);
        if (n < 0 || n > static_cast<int>(kMaxDataChars))
            return -1;
        return static_cast<long>(kSendBytes + 2 * n);
    }
    case 'B': {
        if (have < kBlobHeadBytes)
            return 0;
        int n = numberAt(p, 41);
        if (n < 0 || n > static_cast<int>(kMaxBlobBlock))
            return -1;
        return static_cast<long>(kBlobHeadBytes + n);
    }
    default:
        return -1;
    }
}

namespace {

// A service key is a secret: the log shows a fingerprint (FNV-1a over its text) that a test
// can compare with the key it configured, never the key.
std::string keyFingerprint(const std::string& key)
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : key)
        hash = (hash ^ c) * 16777619u;
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", hash);
    return buf;
}

}  // namespace

// Renders a record as one log line that starts with did/dloc and the header time; snprintf cuts
// any text beyond the 512-byte buffer.
std::string describe(const Bytes& rec)
{
    char id = getChar(rec, 0);
    std::string who = getText(rec, 6, 10) + "/" + getText(rec, 16, 10) + " t=" + getText(rec, 26, 14);
    char buf[512];
    switch (id) {
    case 'L':
        // The link key at 44 is never printed, only its fingerprint.
        std::snprintf(buf, sizeof buf, "LINK %s op=%c prio=%c doq=%c diq=%c keyfp=%s resend=%c info=\"%s\"",
                      who.c_str(), getChar(rec, 40), getChar(rec, 41), getChar(rec, 42), getChar(rec, 43),
                      keyFingerprint(getText(rec, 44, 20)).c_str(), getChar(rec, 64), getText(rec, 79, 75).c_str());
        break;
    case 'R':
        std::snprintf(buf, sizeof buf, "READY %s rep=%c since=%s", who.c_str(), getChar(rec, 40),
                      getText(rec, 41, 14).c_str());
        break;
    case 'E':
        std::snprintf(buf, sizeof buf, "MESSAGE %s %d-%c: %s", who.c_str(), getNumber(rec, 40), getChar(rec, 44),
                      getText(rec, 45, 80).c_str());
        break;
    case 'S': {
        size_t r = send_pos::reference;
        std::snprintf(buf, sizeof buf,
                      "SEND %s op=%c ref=%c kba=\"%s\" cust=\"%s\" plate=\"%s\" ident=\"%s\" order=\"%s\" "
                      "pos=%d result=\"%s\" type=%c len=%d",
                      who.c_str(), getChar(rec, send_pos::operation), getChar(rec, r),
                      getText(rec, r + ref_pos::kba, 10).c_str(), getText(rec, r + ref_pos::cust, 10).c_str(),
                      getText(rec, r + ref_pos::plate, 15).c_str(), getText(rec, r + ref_pos::ident, 25).c_str(),
                      getText(rec, r + ref_pos::order, 10).c_str(), getNumber(rec, send_pos::pos),
                      getText(rec, send_pos::result, 80).c_str(), getChar(rec, send_pos::dataType),
                      getNumber(rec, send_pos::dataLen));
        break;
    }
    case 'B':
        std::snprintf(buf, sizeof buf, "BLOB %s flag=%c len=%d", who.c_str(), getChar(rec, 40), getNumber(rec, 41));
        break;
    default:
        // Unknown records show their first raw byte and their total size; an empty record shows
        // 0x00.
        std::snprintf(buf, sizeof buf, "UNKNOWN id=0x%02X, %zu bytes", static_cast<unsigned>(rec.empty() ? 0 : rec[0]),
                      rec.size());
    }
    return buf;
}

}  // namespace netman
