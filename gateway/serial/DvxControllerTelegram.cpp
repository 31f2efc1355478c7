/*
 * Builds the bodies of controller telegrams: the four-point "t" status, the list "i" status and
 * the "f", "l" and "v" acknowledgements. Each field goes through a helper that fills it to its
 * layout width or yields nothing. Any missing field makes the whole builder return an empty string
 * instead of a body with shifted positions. Addresses and points become characters through the
 * DvxTelegram mapping, and the result still has to be framed with FrameTelegram.
 */
#include "serial/DvxControllerTelegram.h"

#include "serial/DvxReceivedTelegram.h"
#include "serial/DvxTelegram.h"

#include <optional>

namespace korvel::dvx {

namespace {

constexpr size_t kFourPointQuantityWidth = layout::kBlockQuantity.width;
constexpr size_t kFourPointOperatorWidth = layout::kBlockOperator.width;
constexpr size_t kListQuantityWidth = layout::kRecordQuantity.width;
constexpr size_t kListOperatorWidth = layout::kRecordOperator.width;
constexpr size_t kMaxListRecords = layout::kMaxRecords;  // the count is one digit

// text filled to exactly width, or nothing when it is too long.
std::optional<std::string> Fit(std::string_view text, size_t width, char fill)
{
    // Over-long text is refused here, because LeftFill would return it unchanged and push every
    // later field out of its position.
    if (text.size() > width)
        return std::nullopt;
    return LeftFill(text, width, fill);
}

std::optional<std::string> StatusDigit(int status)
{
    // Only a single digit fits the one status character: status 4 gives "4", while 10 or -1 yield
    // nothing.
    if (status < 0 || status > 9)
        return std::nullopt;
    return std::string(1, static_cast<char>('0' + status));
}

std::optional<std::string> Quantity(int64_t ml, size_t width)
{
    // Example: 1500 ml in a width of 6 gives "001500". A negative amount yields nothing, because
    // its "-" has no place in a digit field.
    return ml < 0 ? std::nullopt : Fit(std::to_string(ml), width, '0');
}

bool ValidDate(std::string_view date, std::string_view time)
{
    // Date and time are checked by length alone (6 and 4 characters); their contents are not
    // looked at.
    return date.size() == kDateWidth && time.size() == kTimeWidth;
}

std::optional<std::string> FourPointBlock(const PointState& p)
{
    auto status = StatusDigit(p.status);
    auto order = Fit(p.order, layout::kBlockOrder.width, ' ');
    auto quantity = Quantity(p.quantityMl, kFourPointQuantityWidth);
    auto op = Fit(p.operatorField, kFourPointOperatorWidth, '0');
    if (!status || !order || !quantity || !op)
        return std::nullopt;
    return *status + *order + *quantity + *op;
}

std::optional<std::string> ListRecord(const PointState& p)
{
    const char pointChar = PointToChar(p.point);
    auto status = StatusDigit(p.status);
    auto order = Fit(p.order, layout::kRecordOrder.width, ' ');
    auto position = Fit(p.position, layout::kRecordPosition.width, '0');
    auto quantity = Quantity(p.quantityMl, kListQuantityWidth);
    auto op = Fit(p.operatorField, kListOperatorWidth, '0');
    if (!pointChar || !status || !order || !position || !quantity || !op)
        return std::nullopt;
    return pointChar + *status + *order + *position + *quantity + *op;
}

}  // namespace

std::string BuildFourPointStatusBody(int address, const std::vector<PointState>& points, std::string_view date,
                                     std::string_view time)
{
    const char a = AddressToChar(address);
    if (!a || !ValidDate(date, time))
        return {};
    // Each of the four slots starts as an idle point (status 0) with the eleven-zero no-order
    // number, so points the caller leaves out still give a complete block.
    std::vector<PointState> blocks(kFourPointCount);
    for (size_t i = 0; i < blocks.size(); ++i) {
        blocks[i].point = static_cast<int>(i) + 1;
        blocks[i].order = std::string(kNoOrder);
    }
    for (const PointState& p : points) {
        // One point outside 1..4 empties the whole body.
        if (p.point < 1 || p.point > static_cast<int>(kFourPointCount))
            return {};
        // A later entry for the same point replaces an earlier one.
        blocks[p.point - 1] = p;
    }
    std::string body{a, 't'};
    for (const PointState& p : blocks) {
        auto block = FourPointBlock(p);
        if (!block)
            return {};
        body += *block;
    }
    return body + std::string(date) + std::string(time);
}

std::string BuildListStatusBody(int address, const std::vector<PointState>& points, std::string_view date,
                                std::string_view time)
{
    const char a = AddressToChar(address);
    if (!a || points.size() > kMaxListRecords || !ValidDate(date, time))
        return {};
    // The count character is '0' plus the number of records; the check above keeps that number at
    // 9 or less, so it stays one digit.
    std::string body{a, 'i', static_cast<char>('0' + points.size())};
    for (const PointState& p : points) {
        auto record = ListRecord(p);
        if (!record)
            return {};
        body += *record;
    }
    return body + std::string(date) + std::string(time);
}

std::string BuildAcknowledgeBody(int address, char type, std::string_view order)
{
    const char a = AddressToChar(address);
    if (!a || (type != 'f' && type != 'l' && type != 'v'))
        return {};
    std::string body{a, type};
    // Only "f" carries the order, filled with blanks to kOrderWidth; "l" and "v" are the address
    // and type alone.
    if (type == 'f')
        body += LeftFill(order, kOrderWidth, ' ');
    return body;
}

}  // namespace korvel::dvx
