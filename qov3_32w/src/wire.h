// Wire format of the ravelink records: layouts, field encodings, byte order, validity rules
// and discovery texts. Pure functions over character and byte buffers, no sockets.
//
// Records are kept in memory as host-order UTF-16 code units (char16_t) and travel as
// UTF-16LE; toWire/fromWire convert whatever the host byte order is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "qov3.h"

namespace qov::wire {

// The largest record on the wire, in bytes: every buffer, ring slot and block limit derives
// from it.
constexpr size_t kMaxRecordBytes = 4096;

// Largest data part of a SEND record, in characters: 402 + 2 * 1847 = 4096 bytes.
constexpr int kDataChars = 1847;
static_assert(402 + 2 * kDataChars == kMaxRecordBytes);
static_assert(QOV_SEND_MAX_SIZE == kMaxRecordBytes, "the public header must agree");

// Common header (40 characters).
namespace hdr {
constexpr int Id = 0, Version = 1, DId = 6, DLoc = 16, Time = 26, Chars = 40;
constexpr int VersionWidth = 5, DIdWidth = 10, DLocWidth = 10;
}  // namespace hdr

// Reference block (71 characters), positions relative to its start.
namespace ref {
constexpr int Id = 0, KbaNr = 1, CustNr = 11, LicPlate = 21, IdentNr = 36, Order = 61, Chars = 71;
constexpr int KbaNrWidth = 10, CustNrWidth = 10, LicPlateWidth = 15, IdentNrWidth = 25, OrderWidth = 10;
}  // namespace ref

// SEND record (201 characters, then the data).
namespace send {
constexpr int Header = 0, Operation = 40, Reference = 41, Pos = 112, Result = 116, DataType = 196, DataLen = 197,
              Data = 201, Chars = 201, MaxChars = Chars + kDataChars;
constexpr int ResultWidth = 80;
}  // namespace send

// LINK record (159 characters).
namespace link {
constexpr int Operation = 40, Priority = 41, DoQual = 42, DiQual = 43, Key = 44, Resend = 64, ResendSince = 65,
              Info = 79, Reserved = 154, Chars = 159;
constexpr int KeyWidth = 20, InfoWidth = 75, ReservedWidth = 5;
}  // namespace link

// READY record (55 characters).
namespace ready {
constexpr int Rep = 40, Since = 41, Chars = 55;
}

// MESSAGE record (125 characters).
namespace message {
constexpr int Number = 40, Type = 44, Text = 45, Chars = 125;
constexpr int TextWidth = 80;
}  // namespace message

// BLOB head (45 characters = 90 bytes), followed by raw file bytes.
namespace blob {
constexpr int Flag = 40, BlockLen = 41, Chars = 45;
constexpr int HeadBytes = 90;
constexpr int MaxBlock = static_cast<int>(kMaxRecordBytes) - HeadBytes;  // 4006
}  // namespace blob

constexpr int kTimeWidth = 14;
constexpr int kNumberWidth = 4;

// Record ids.
constexpr char16_t kSendId = u'S', kLinkId = u'L', kReadyId = u'R', kMessageId = u'E', kBlobId = u'B';

// Bytes of a record up to the point where its length is known: the whole record for LINK,
// READY and MESSAGE; the fixed part for SEND (402) and BLOB (90). -1 for an unknown id.
int fixedPartBytes(char16_t id);

// Total bytes of a record whose fixed part (fixedPartBytes(id) bytes, UTF-16LE) has arrived.
// Returns -20 for an unknown id or a length field that holds no number, -17 for a length
// above the maximum; never more than 4096.
int recordBytes(const uint8_t* fixedPart, size_t size);

// Byte order: the wire is UTF-16LE whatever the host.
void toWire(const char16_t* units, size_t count, uint8_t* out);
void fromWire(const uint8_t* bytes, size_t count, char16_t* out);
char16_t idFromWire(const uint8_t* bytes);  // first character of a record

// Field encodings (Part of every record object).
size_t length(const char16_t* s);  // NUL-terminated length
bool isSpace(char16_t c);
// Text: left-aligned, blank padded. Null value -> -1 (nothing changed); cut -> -17; else 0.
int32_t putText(char16_t* field, int width, const char16_t* value);
// Trimmed copy of a text field (trailing white space removed, stops at an embedded NUL).
std::u16string getText(const char16_t* field, int width);
// Copies the trimmed field plus NUL into out (capacity width + 1). Null out -> -1, else 0.
int32_t copyText(const char16_t* field, int width, char16_t* out);
void fill(char16_t* field, int width, char16_t c);
// Latin-1 text as UTF-16 (for the library's own formatted texts).
std::u16string widen(std::string_view text);
// "%c" of a code unit in the library's "unknown ..." texts: printable ASCII, else '?'.
char shownChar(char16_t c);

// Number (4 characters): returns the value written, -1 (nothing written) outside 0-9999
// unless -4 (blanks) or -5 ('*').
int32_t putNumber(char16_t* field, int32_t value);
// -4 for blanks, -5 for "****", -38 when anything but digits, blanks and '*' is there.
int32_t getNumber(const char16_t* field);

constexpr int32_t kNumberBlank = -4, kNumberAny = -5;

void putFlag(char16_t* field, bool value);
bool getFlag(const char16_t* field);

// Header of a record the library sends: id, "02.00", DId and DLoc (cut to 10), time now.
void writeHeader(char16_t* record, char16_t id, const char16_t* dId, const char16_t* dLoc);

// Validity rules; each returns 0 or the code of the first failure.
bool isAcceptedVersion(const char16_t* version5);
bool isReferenceId(char16_t id);
// Offset of the key field of a reference id ('1'-'5') inside the block and its width;
// false for ids without key.
bool referenceKey(char16_t id, int* offset, int* width);
int32_t checkHeader(const char16_t* header);
int32_t checkReference(const char16_t* reference);
int32_t checkSend(const char16_t* record, bool all);
int32_t checkLink(const char16_t* record);
int32_t checkReady(const char16_t* record);
int32_t checkMessage(const char16_t* record, bool all);
int32_t checkBlobHead(const char16_t* head);

// Discovery over UDP port 23232.
constexpr uint16_t kPort = 23232;
constexpr size_t kMaxAnswerBytes = 256;
// "QOV-REQUEST from <identification>", no terminator.
std::string discoveryRequest(std::string_view identification);
struct DiscoveryAnswer {
    bool valid = false;     // began with "QOV-NETMAN"
    std::string proxy;      // dotted IPv4 after " P ", empty when none or not an address
    std::string version;    // text after " V ", empty when none
    bool outdated = false;  // version below 3: the client must not use this manager
};
DiscoveryAnswer parseDiscoveryAnswer(const char* data, size_t size);

}  // namespace qov::wire
