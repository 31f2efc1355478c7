#pragma once
// Where every field of a DVX telegram stands: the one description of the layout that the
// decoder, the controller-side builders and the monitor's hint read from. Offsets count
// from 0 inside the part named (the body after ">", a four-point block, a list record).

#include <cstddef>
#include <string_view>

namespace korvel::dvx::layout {

struct Field {
    size_t offset;
    size_t width;
};

// The part of text a field covers, cut short (or empty) where text ends; never throws.
constexpr std::string_view Slice(std::string_view text, Field f)
{
    return f.offset >= text.size() ? std::string_view() : text.substr(f.offset, f.width);
}

// Every body: address character, type character, then the fields of the type.
inline constexpr Field kAddress{0, 1};
inline constexpr Field kType{1, 1};
inline constexpr size_t kFieldsStart = 2;  // line position 4

// "F" and "L" from the gateway, "f" from a controller: order, flag, position.
inline constexpr Field kOrder{2, 11};
inline constexpr Field kFlag{13, 1};
inline constexpr Field kPosition{14, 4};

// "t": four blocks of 20 after the type, then date and time.
inline constexpr size_t kBlockWidth = 20;
inline constexpr size_t kFourPointCount = 4;
inline constexpr Field kBlockStatus{0, 1};
inline constexpr Field kBlockOrder{1, 11};
inline constexpr Field kBlockQuantity{12, 5};
inline constexpr Field kBlockOperator{17, 3};
// Block n (1-based) inside the body.
constexpr Field Block(size_t n)
{
    return {kFieldsStart + (n - 1) * kBlockWidth, kBlockWidth};
}

// "i": count digit, records of 27, then date and time.
inline constexpr Field kCount{2, 1};
inline constexpr size_t kRecordWidth = 27;
inline constexpr size_t kMaxRecords = 9;
inline constexpr Field kRecordPoint{0, 1};
inline constexpr Field kRecordStatus{1, 1};
inline constexpr Field kRecordOrder{2, 11};
inline constexpr Field kRecordPosition{13, 4};
inline constexpr Field kRecordQuantity{17, 6};
inline constexpr Field kRecordOperator{23, 4};
// Record k (1-based) inside the body.
constexpr Field Record(size_t k)
{
    return {kCount.offset + 1 + (k - 1) * kRecordWidth, kRecordWidth};
}

// Date (DDMMYY) and time (HHMM) follow the last block or record.
inline constexpr size_t kDateWidth = 6;
inline constexpr size_t kTimeWidth = 4;
constexpr Field DateAfter(size_t offset)
{
    return {offset, kDateWidth};
}
constexpr Field TimeAfter(size_t offset)
{
    return {offset + kDateWidth, kTimeWidth};
}
// Where the date stands in a four-point or a list body.
inline constexpr size_t kFourPointDateAt = kFieldsStart + kFourPointCount * kBlockWidth;
constexpr size_t ListDateAt(size_t count)
{
    return Record(count + 1).offset;
}

static_assert(kBlockOperator.offset + kBlockOperator.width == kBlockWidth);
static_assert(kRecordOperator.offset + kRecordOperator.width == kRecordWidth);
static_assert(kPosition.offset + kPosition.width == 18);          // "F" and "L" bodies are 18 long
static_assert(kFourPointDateAt + kDateWidth + kTimeWidth == 92);  // "<" at line position 94

}  // namespace korvel::dvx::layout
