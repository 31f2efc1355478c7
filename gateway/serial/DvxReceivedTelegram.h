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

#include "serial/DvxTelegramLayout.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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

inline constexpr size_t kFourPointBlockWidth = layout::kBlockWidth;
inline constexpr size_t kFourPointCount = layout::kFourPointCount;
inline constexpr size_t kListRecordWidth = layout::kRecordWidth;
inline constexpr size_t kDateWidth = layout::kDateWidth;  // DDMMYY
inline constexpr size_t kTimeWidth = layout::kTimeWidth;  // HHMM
// An order number of eleven zeros: the operator asked without an order number.
inline constexpr std::string_view kNoOrder = "00000000000";

// The number when text is 1..18 decimal digits and nothing else. Inline and without
// branches per character: the status evaluation reads two numbers per point.
inline std::optional<int64_t> ParseDigits(std::string_view text)
{
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    int64_t value = 0;
    bool digits = true;
    for (char c : text) {
        const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
        digits &= d <= 9;
        value = value * 10 + d;
    }
    return digits ? std::optional<int64_t>(value) : std::nullopt;
}

// Operator rule of the four-point form: "_" anywhere gives 0, else the number, else 0.
// ("_" is no digit, so both rules meet in "not a number gives 0".)
inline int64_t FourPointOperatorNumber(std::string_view field)
{
    return ParseDigits(field).value_or(0);
}

// One point block ("t") or record ("i"). Texts are views into the packet given to
// DecodeReceivedTelegram: keep the packet alive while the result is used. Fields are
// cut and numbers parsed on demand, so decoding itself allocates and parses nothing
// the caller may not need.
struct PointReport {
    int point = 0;       // 1..10
    char pointChar = 0;  // list form: as received; four-point form: the point's character
    int status = -1;     // 0..9; -1 when the status field is not a digit (four-point form)
    bool listForm = false;
    std::string_view field{};  // the whole 20-character block or 27-character record

    // 11 characters as received.
    std::string_view order() const { return at(layout::kRecordOrder, layout::kBlockOrder); }
    // List form: 4 characters as received; four-point form: empty.
    std::string_view position() const
    {
        return listForm ? layout::Slice(field, layout::kRecordPosition) : std::string_view();
    }
    // The status character as received.
    std::string_view statusField() const { return at(layout::kRecordStatus, layout::kBlockStatus); }
    // Millilitre digits as received (5 or 6 characters).
    std::string_view quantity() const { return at(layout::kRecordQuantity, layout::kBlockQuantity); }
    // Empty when the field is not all digits.
    std::optional<int64_t> quantityMl() const { return ParseDigits(quantity()); }
    // As received (3 or 4 characters).
    std::string_view operatorField() const { return at(layout::kRecordOperator, layout::kBlockOperator); }
    // Four-point form: always set ("_" anywhere or not a number gives 0).
    // List form: set when the field is all digits.
    std::optional<int64_t> operatorNumber() const
    {
        return listForm ? ParseDigits(operatorField()) : std::optional(FourPointOperatorNumber(operatorField()));
    }
    // Four-point form: the 19 characters after the status.
    std::string_view block() const
    {
        return listForm ? std::string_view() : layout::Slice(field, {1, layout::kBlockWidth - 1});
    }

private:
    std::string_view at(layout::Field inRecord, layout::Field inBlock) const
    {
        return layout::Slice(field, listForm ? inRecord : inBlock);
    }
};

// Block n (1-based) or record k of a body (the text after ">") read by position alone,
// without any check and cut short where the text ends: for the monitor's hint, which
// explains whatever stands on the line. The decoder reads its blocks and records with them.
PointReport ReadFourPointBlock(std::string_view body, int n);
PointReport ReadListRecord(std::string_view body, int k);

// At most 9 list records (one count digit) or 4 four-point blocks.
inline constexpr size_t kMaxReports = 9;

struct ReceivedTelegram {
    char type = 0;  // 't', 'i', 'f', 'l' or 'v'
    char addressChar = 0;
    int address = 0;  // 1..36
    std::array<PointReport, kMaxReports> reports{};
    size_t reportCount = 0;
    std::string_view date{};           // DDMMYY
    std::string_view time{};           // HHMM
    std::string_view releasedOrder{};  // "f": positions 4-14, blanks trimmed

    // "t": the 4 blocks; "i": the records decoded.
    std::span<const PointReport> points() const { return {reports.data(), reportCount}; }
};

enum class DecodeError {
    None,
    Checksum,      // "wrong checksum (XX)"
    Address,       // "wrong address [c]": not one of the 36 address characters
    Protocol,      // "wrong Protocol [c]": not "t", "i", "f", "l" or "v"
    TelegramData,  // "wrong telegram data": a four-point telegram or block is malformed
    ListCount,     // "[DVXIII/01] ...": the record count is not a digit
    ListLength,    // the telegram's length does not fit the record count
    ListPoint,     // a point character outside "123456789A"
    ListStatus,    // a record status is not a digit
};

struct DecodeResult {
    ReceivedTelegram telegram;
    DecodeError error = DecodeError::None;
    char offending = 0;  // the character named in the error text
    // The checksum held, so the address character (when valid) may be trusted.
    bool checksumOk = false;

    bool ok() const { return error == DecodeError::None; }
    // The failure text of the serial log; empty on success.
    std::string errorText() const;
};

// Decodes one received packet (anything before ">" and after the checksum is ignored).
// Never throws, never allocates and never reads outside the input.
//
// "t": "<" at position 94 or later; a longer telegram (a fifth block) is read by the
//      positions of the four-point form. A block whose status is not a
//      digit gets status -1 and makes the error TelegramData; the other blocks are
//      still decoded.
// "i": the count must be a digit and "<" must stand at position 27n + 15; every point
//      character must be one of "123456789A". A status that is not a digit ends the
//      record list there (ListStatus); the records before it are kept.
DecodeResult DecodeReceivedTelegram(std::string_view packet);
// The result would point into a temporary: keep the packet in a variable.
DecodeResult DecodeReceivedTelegram(std::string&& packet) = delete;

}  // namespace korvel::dvx
