#pragma once
// Decoding of the telegrams a DVX controller sends: the status forms "t" (four points)
// and "i" (list of busy points), and the acknowledgements "f", "l" and "v".
//
// Decoding checks, in this order: the checksum, the address character, the type, then
// the layout of the type. Failures carry the texts the serial log shows. A telegram
// whose address or point character lies outside 1..36 or 1..10 is rejected whole, so
// it can never reach the status matrix.
//
// Positions in comments are 1-based, ">" being position 1, as on the line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::dvx {

// Status codes of a dispensing point.
enum PointStatusCode : int {
    kIdle = 0,
    kReleaseRequest = 1,
    kDispensing = 2,
    kFinished = 3,
    kFinishedWithError = 4,
    kInterrupted = 5,
    kFromMemory = 6,
};

inline constexpr size_t kFourPointBlockWidth = 20;
inline constexpr size_t kFourPointCount = 4;
inline constexpr size_t kListRecordWidth = 27;
inline constexpr size_t kDateWidth = 6;  // DDMMYY
inline constexpr size_t kTimeWidth = 4;  // HHMM
// An order number of eleven zeros: the operator asked without an order number.
inline constexpr std::string_view kNoOrder = "00000000000";

struct PointReport {
    int point = 0;        // 1..10
    char pointChar = 0;   // list form: as received; four-point form: the point's character
    int status = -1;      // 0..9; -1 when the status field is not a digit (four-point form)
    std::string order{};    // 11 characters as received
    std::string position{}; // list form: 4 characters as received; four-point form: empty
    std::string quantity{}; // millilitre digits as received (5 or 6 characters)
    std::optional<int64_t> quantityMl{};  // empty when the field is not all digits
    std::string operatorField{};           // as received (3 or 4 characters)
    // Four-point form: always set ("_" anywhere or not a number gives 0).
    // List form: set when the field is all digits.
    std::optional<int64_t> operatorNumber{};
    std::string block{};    // four-point form: the 19 characters after the status
};

struct ReceivedTelegram {
    char type = 0;         // 't', 'i', 'f', 'l' or 'v'
    char addressChar = 0;
    int address = 0;       // 1..36
    std::vector<PointReport> points;  // "t": 4 blocks; "i": the records decoded
    std::string date;      // DDMMYY
    std::string time;      // HHMM
    std::string releasedOrder;  // "f": positions 4-14, blanks trimmed
};

struct DecodeResult {
    ReceivedTelegram telegram;
    // Empty on success. Otherwise one of "wrong checksum (XX)", "wrong address [c]",
    // "wrong Protocol [c]", "wrong telegram data", "[DVXIII/01] " + detail.
    std::string error;
    // The checksum held, so the address character (when valid) may be trusted.
    bool checksumOk = false;
    bool ok() const { return error.empty(); }
};

// Decodes one received packet (anything before ">" and after the checksum is ignored).
// Never throws and never reads outside the input.
//
// "t": the layout must be exact ("<" at position 94). A block whose status is not a
//      digit gets status -1 and makes the error "wrong telegram data"; the other
//      blocks are still decoded.
// "i": the count must be a digit and "<" must stand at position 27n + 15; every point
//      character must be one of "123456789A". A status that is not a digit ends the
//      record list there with "[DVXIII/01] ..."; the records before it are kept.
DecodeResult DecodeReceivedTelegram(std::string_view packet);

// Operator rule of the four-point form: "_" anywhere gives 0, else the number, else 0.
int64_t FourPointOperatorNumber(std::string_view field);

// The number when text is 1..18 decimal digits and nothing else.
std::optional<int64_t> ParseDigits(std::string_view text);

} // namespace korvel::dvx
