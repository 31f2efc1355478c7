// The peer's own reading and writing of ravelink records: fixed-width UTF-16LE fields at
// character positions. Kept apart from the protocol library on purpose, so that tests run
// the library against an independent implementation of the record layouts.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace netman {

using Bytes = std::vector<uint8_t>;

constexpr size_t kHeaderBytes = 80;
constexpr size_t kSendBytes = 402;
constexpr size_t kLinkBytes = 318;
constexpr size_t kReadyBytes = 110;
constexpr size_t kMessageBytes = 250;
constexpr size_t kBlobHeadBytes = 90;
constexpr size_t kMaxDataChars = 1847;
constexpr size_t kMaxBlobBlock = 4006;
constexpr size_t kOrderChars = 1847;

// Character positions inside a SEND record.
namespace send_pos {
constexpr size_t operation = 40, reference = 41, pos = 112, result = 116, dataType = 196, dataLen = 197, data = 201;
}
// Character positions inside the reference block.
namespace ref_pos {
constexpr size_t kba = 1, cust = 11, plate = 21, ident = 36, order = 61;
}

// Fields, by character position and width, in a record image of UTF-16LE code units.
void putText(Bytes& rec, size_t pos, size_t width, const std::string& text);
void putChar(Bytes& rec, size_t pos, char c);
void putNumber(Bytes& rec, size_t pos, int value);                // -4 blanks, -5 '*'
void putTime(Bytes& rec, size_t pos, std::time_t t);              // 0 = no time, -1 blank, -2 any
std::string getText(const Bytes& rec, size_t pos, size_t width);  // trailing blanks removed
char getChar(const Bytes& rec, size_t pos);
int getNumber(const Bytes& rec, size_t pos);  // -4 blank, -5 any, -38 not a number

struct Identity {
    std::string did;
    std::string dloc;
};

Bytes header(char id, const Identity& who, std::time_t t);
Bytes sendRecord(const Identity& who, char operation, char refId, const std::string& key, int pos,
                 const std::u16string& data, char dataType = 'D');
Bytes messageRecord(const Identity& who, int number, char type, const std::string& text);
Bytes blobRecord(const Identity& who, bool last, const uint8_t* block, size_t len);

// Total length of the record whose first bytes are given, or 0 while more bytes are needed
// to tell, or -1 for bytes that cannot start a record (unknown id, length out of range).
long recordLength(const uint8_t* p, size_t have);

// Key field of a reference id ('1'-'5'), as character position and width.
bool keyField(char refId, size_t& pos, size_t& width);

std::string describe(const Bytes& rec);  // one line for the log
std::u16string widen(const std::string& ascii);

}  // namespace netman
