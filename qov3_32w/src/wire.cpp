/*
 * Encodes, decodes and checks the fixed-width UTF-16 records and the discovery texts. On receipt,
 * fixedPartBytes says how many bytes to read first. recordBytes then decodes the length field
 * through fromWire and getNumber to get the whole size, and the check functions test a record
 * field by field, returning the first failing code. For sending, writeHeader and the put functions
 * fill the fields, and toWire turns them into little-endian bytes. Byte order comes from shifts,
 * so it does not depend on the host.
 */
#include "wire.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "errors.h"
#include "nettime.h"

namespace qov::wire {

int fixedPartBytes(char16_t id)
{
    switch (id) {
    case kSendId:
        // Two bytes per character: the 201 SEND characters are 402 bytes.
        return 2 * send::Chars;
    case kLinkId:
        return 2 * link::Chars;
    case kReadyId:
        return 2 * ready::Chars;
    case kMessageId:
        return 2 * message::Chars;
    case kBlobId:
        return blob::HeadBytes;
    default:
        return -1;
    }
}

namespace {

// Number field read straight from wire bytes.
int32_t numberAt(const uint8_t* bytes, int charPos)
{
    char16_t field[kNumberWidth];
    fromWire(bytes + 2 * charPos, kNumberWidth, field);
    return getNumber(field);
}

}  // namespace

int recordBytes(const uint8_t* fixedPart, size_t size)
{
    if (fixedPart == nullptr || size < 2)
        return QOV_ERR_INVALID_DATA;
    const char16_t id = idFromWire(fixedPart);
    const int fixed = fixedPartBytes(id);
    // The size check comes before numberAt, which reads the length field inside the fixed part.
    if (fixed < 0 || size < static_cast<size_t>(fixed))
        return QOV_ERR_INVALID_DATA;
    if (id == kSendId) {
        const int32_t len = numberAt(fixedPart, send::DataLen);
        if (len == kNumberBlank)
            return fixed;  // an empty length field carries no data
        if (len < 0)
            return QOV_ERR_INVALID_DATA;
        if (len > kDataChars)
            return QOV_ERR_TOO_BIG;
        // SEND lengths count characters: "0100" gives 402 + 200 = 602 bytes, and 1847 gives
        // exactly 4096.
        return fixed + 2 * len;
    }
    if (id == kBlobId) {
        const int32_t len = numberAt(fixedPart, blob::BlockLen);
        if (len < 0)
            return QOV_ERR_INVALID_DATA;
        if (len > blob::MaxBlock)
            return QOV_ERR_TOO_BIG;
        // BLOB lengths count raw bytes: 90 + 4006 = 4096 at most.
        return fixed + len;
    }
    return fixed;
}

void toWire(const char16_t* units, size_t count, uint8_t* out)
{
    for (size_t i = 0; i < count; ++i) {
        // The low byte comes first: u'S' (0x0053) becomes 53 00.
        out[2 * i] = static_cast<uint8_t>(units[i] & 0xFF);
        out[2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
    }
}

void fromWire(const uint8_t* bytes, size_t count, char16_t* out)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}

char16_t idFromWire(const uint8_t* bytes)
{
    return static_cast<char16_t>(bytes[0] | (bytes[1] << 8));
}

size_t length(const char16_t* s)
{
    size_t n = 0;
    while (s[n] != 0)
        ++n;
    return n;
}

bool isSpace(char16_t c)
{
    // The range '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return.
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

int32_t putText(char16_t* field, int width, const char16_t* value)
{
    if (value == nullptr)
        return QOV_ERR_PARAM;
    int i = 0;
    for (; i < width && value[i] != 0; ++i)
        field[i] = value[i];
    // Reading value[i] is within the string here, because the loop stopped either at width or at
    // the NUL. The first width characters are still written when the value is cut.
    const bool cut = i == width && value[i] != 0;
    for (; i < width; ++i)
        field[i] = u' ';
    return cut ? QOV_ERR_TOO_BIG : QOV_OK;
}

std::u16string getText(const char16_t* field, int width)
{
    int n = 0;
    // The field stops at an embedded NUL and then loses trailing white space; leading blanks stay,
    // so " AB  " with width 5 gives " AB".
    while (n < width && field[n] != 0)
        ++n;
    while (n > 0 && isSpace(field[n - 1]))
        --n;
    return std::u16string(field, static_cast<size_t>(n));
}

int32_t copyText(const char16_t* field, int width, char16_t* out)
{
    if (out == nullptr)
        return QOV_ERR_PARAM;
    const std::u16string text = getText(field, width);
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = 0;
    return QOV_OK;
}

void fill(char16_t* field, int width, char16_t c)
{
    std::fill(field, field + width, c);
}

std::u16string widen(std::string_view text)
{
    std::u16string out;
    for (const char c : text)
        out += static_cast<char16_t>(static_cast<unsigned char>(c));
    return out;
}

char shownChar(char16_t c)
{
    return c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
}

int32_t putNumber(char16_t* field, int32_t value)
{
    // The sentinels are negative, so they are handled before the range test would reject them.
    if (value == kNumberBlank) {
        fill(field, kNumberWidth, u' ');
        return value;
    }
    if (value == kNumberAny) {
        fill(field, kNumberWidth, u'*');
        return value;
    }
    if (value < 0 || value > 9999)
        return QOV_ERR_PARAM;
    int rest = value;
    // The field is filled right to left and zero-padded: 42 becomes "0042".
    for (int i = kNumberWidth - 1; i >= 0; --i) {
        field[i] = static_cast<char16_t>(u'0' + rest % 10);
        rest /= 10;
    }
    return value;
}

int32_t getNumber(const char16_t* field)
{
    bool allBlank = true, allStar = true;
    // All four characters are validated first, so one foreign character rejects the whole field.
    for (int i = 0; i < kNumberWidth; ++i) {
        const char16_t c = field[i];
        if (!(c == u' ' || c == u'*' || (c >= u'0' && c <= u'9')))
            return QOV_ERR_NO_NUMBER;
        allBlank = allBlank && c == u' ';
        allStar = allStar && c == u'*';
    }
    if (allBlank)
        return kNumberBlank;
    if (allStar)
        return kNumberAny;
    // Leading blanks, then the digits up to the first other character.
    int i = 0;
    while (i < kNumberWidth && field[i] == u' ')
        ++i;
    int32_t value = 0;
    // Digits are read after the leading blanks until the first non-digit: " 12 " gives 12 and "1 2
    // " gives 1.
    for (; i < kNumberWidth && field[i] >= u'0' && field[i] <= u'9'; ++i)
        value = value * 10 + (field[i] - u'0');
    return value;
}

void putFlag(char16_t* field, bool value)
{
    field[0] = value ? u'T' : u'F';
}

bool getFlag(const char16_t* field)
{
    // Any character other than 'T', including a blank, reads as false.
    return field[0] == u'T';
}

void writeHeader(char16_t* rec, char16_t id, const char16_t* dId, const char16_t* dLoc)
{
    rec[hdr::Id] = id;
    putText(rec + hdr::Version, hdr::VersionWidth, u"02.00");
    putText(rec + hdr::DId, hdr::DIdWidth, dId ? dId : u"");
    putText(rec + hdr::DLoc, hdr::DLocWidth, dLoc ? dLoc : u"");
    nettime::put(rec + hdr::Time, nettime::kNow);
}

bool isAcceptedVersion(const char16_t* version)
{
    // Exactly five units are compared, because the version field has no terminator.
    static const char16_t* const accepted[] = {u"01.00", u"01.50", u"01.75", u"02.00"};
    for (const char16_t* v : accepted)
        if (std::equal(v, v + hdr::VersionWidth, version))
            return true;
    return false;
}

bool isReferenceId(char16_t id)
{
    return id != 0 && std::u16string_view(u"0123459CVXRL").find(id) != std::u16string_view::npos;
}

bool referenceKey(char16_t id, int* offset, int* width)
{
    int o = 0, w = 0;
    switch (id) {
    case u'1':
        o = ref::KbaNr, w = ref::KbaNrWidth;
        break;
    case u'2':
        o = ref::CustNr, w = ref::CustNrWidth;
        break;
    case u'3':
        o = ref::LicPlate, w = ref::LicPlateWidth;
        break;
    case u'4':
        o = ref::IdentNr, w = ref::IdentNrWidth;
        break;
    case u'5':
        o = ref::Order, w = ref::OrderWidth;
        break;
    default:
        return false;
    }
    *offset = o;
    *width = w;
    return true;
}

int32_t checkHeader(const char16_t* h)
{
    // The header id must be one of the five record ids.
    if (std::u16string_view(u"BELRS").find(h[hdr::Id]) == std::u16string_view::npos)
        return QOV_ERR_HEADER_ID;
    // Only the first character is tested, so a DId or DLoc that starts with a blank counts as
    // empty.
    if (h[hdr::DId] == u' ')
        return QOV_ERR_HEADER_DID;
    if (h[hdr::DLoc] == u' ')
        return QOV_ERR_HEADER_DLOC;
    if (!isAcceptedVersion(h + hdr::Version))
        return QOV_ERR_HEADER_VERSION;
    return QOV_OK;
}

int32_t checkReference(const char16_t* r)
{
    if (!isReferenceId(r[ref::Id]))
        return QOV_ERR_REFERENCE_ID;
    int offset = 0, width = 0;
    // Only ids '1' to '5' have a key, and only the first character of that key must be non-blank.
    if (referenceKey(r[ref::Id], &offset, &width) && r[offset] == u' ')
        return QOV_ERR_EMPTY_KEY;
    return QOV_OK;
}

namespace {

bool oneOf(char16_t c, std::u16string_view allowed)
{
    return c != 0 && allowed.find(c) != std::u16string_view::npos;
}

bool inRange(char16_t c, char16_t lo, char16_t hi)
{
    return c >= lo && c <= hi;
}

}  // namespace

int32_t checkSend(const char16_t* rec, bool all)
{
    if (all) {
        // With all false, only the record's own fields are checked, not its header and reference.
        if (const int32_t rc = checkHeader(rec + send::Header))
            return rc;
        if (const int32_t rc = checkReference(rec + send::Reference))
            return rc;
    }
    if (!oneOf(rec[send::Operation], u"IUEDQ"))
        return QOV_ERR_OPERATION;
    if (!oneOf(rec[send::DataType], u"FD"))
        return QOV_ERR_INVALID_DATA;
    const int32_t len = getNumber(rec + send::DataLen);
    // A blank length (-4) passes as "no data". A field with other characters gives the no-number
    // code and fails the next test.
    if (len > kDataChars)
        return QOV_ERR_TOO_BIG;
    // A length field without a number cannot describe the data that follows.
    if (len < 0 && len != kNumberBlank)
        return QOV_ERR_INVALID_DATA;
    return QOV_OK;
}

int32_t checkLink(const char16_t* rec)
{
    if (const int32_t rc = checkHeader(rec))
        return rc;
    if (!oneOf(rec[link::Operation], u"CDIQ") || !inRange(rec[link::Priority], u'0', u'9') ||
        !inRange(rec[link::DoQual], u'0', u'2') || !inRange(rec[link::DiQual], u'0', u'3') ||
        !inRange(rec[link::Resend], u'0', u'2'))
        return QOV_ERR_INVALID_DATA;
    // A resend mode of '2' needs a readable time in ResendSince.
    if (rec[link::Resend] == u'2' && nettime::get(rec + link::ResendSince) == nettime::kNoTime)
        return QOV_ERR_INVALID_DATA;
    return QOV_OK;
}

int32_t checkReady(const char16_t* rec)
{
    if (const int32_t rc = checkHeader(rec))
        return rc;
    const char16_t rep = rec[ready::Rep];
    if (rep == u'0' || rep == u'1')
        return QOV_OK;
    if (rep == u'2' && nettime::get(rec + ready::Since) != nettime::kNoTime)
        return QOV_OK;
    return QOV_ERR_INVALID_DATA;
}

int32_t checkMessage(const char16_t* rec, bool all)
{
    if (all)
        if (const int32_t rc = checkHeader(rec))
            return rc;
    // The blank and '*' sentinels are negative, so only a real number above zero demands a
    // non-blank text.
    if (getNumber(rec + message::Number) > 0 && rec[message::Text] == u' ')
        return QOV_ERR_INVALID_DATA;
    return QOV_OK;
}

int32_t checkBlobHead(const char16_t* head)
{
    if (const int32_t rc = checkHeader(head))
        return rc;
    if (!oneOf(head[blob::Flag], u"NE"))
        return QOV_ERR_INVALID_DATA;
    const int32_t len = getNumber(head + blob::BlockLen);
    if (len > blob::MaxBlock)
        return QOV_ERR_TOO_BIG;
    // Unlike SEND, a blank block length is refused here.
    if (len < 0)
        return QOV_ERR_INVALID_DATA;
    return QOV_OK;
}

std::string discoveryRequest(std::string_view identification)
{
    std::string text = "QOV-REQUEST from ";
    text.append(identification);
    return text;
}

namespace {

// Text after marker up to the next blank or the end.
std::string wordAfter(std::string_view text, std::string_view marker)
{
    const size_t at = text.find(marker);
    if (at == std::string_view::npos)
        return {};
    const std::string_view rest = text.substr(at + marker.size());
    // With no blank after the marker, find returns npos and the word runs to the end of the text.
    return std::string(rest.substr(0, rest.find(' ')));
}

}  // namespace

DiscoveryAnswer parseDiscoveryAnswer(const char* data, size_t size)
{
    DiscoveryAnswer answer;
    if (data == nullptr)
        return answer;
    // Cutting at 256 bytes and then at the first NUL makes a zero-padded datagram parse like its
    // text alone.
    std::string_view text(data, std::min(size, kMaxAnswerBytes));
    text = text.substr(0, text.find('\0'));
    if (!text.starts_with("QOV-NETMAN"))
        return answer;
    answer.valid = true;
    std::string proxy = wordAfter(text, " P ");
    in_addr addr{};
    // inet_pton accepts only a dotted IPv4 address, so any other word leaves proxy empty.
    if (!proxy.empty() && inet_pton(AF_INET, proxy.c_str(), &addr) == 1)
        answer.proxy = std::move(proxy);
    answer.version = wordAfter(text, " V ");
    // Below 3 is outdated, judged by the major number (digits up to the first '.'), so a
    // manager of version 10 or later is not refused; other texts keep the character rule.
    const std::string& v = answer.version;
    if (!v.empty() && v[0] >= '0' && v[0] <= '9') {
        long major = 0;
        // The bound of 1000 stops a long run of digits from overflowing: "10.1" gives 10 (not
        // outdated), while "2.9" gives 2 (outdated).
        for (size_t i = 0; i < v.size() && v[i] >= '0' && v[i] <= '9' && major < 1000; ++i)
            major = major * 10 + (v[i] - '0');
        answer.outdated = major < 3;
    } else {
        answer.outdated = !v.empty() && static_cast<unsigned char>(v[0]) <= '2';
    }
    return answer;
}

}  // namespace qov::wire
