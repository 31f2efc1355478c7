#include "serial/DvxReceivedTelegram.h"

#include "serial/DvxTelegram.h"

namespace korvel::dvx {

namespace {

// 0-based index of 1-based line position p.
constexpr size_t At(size_t p)
{
    return p - 1;
}

// Offsets inside a four-point block (status first).
constexpr size_t kBlockOrder = 1, kBlockQuantity = 12, kBlockOperator = 17;
constexpr size_t kFourPointQuantityWidth = 5, kFourPointOperatorWidth = 3;
// Offsets inside a list record (point character first).
constexpr size_t kRecordStatus = 1, kRecordOrder = 2, kRecordPosition = 13, kRecordQuantity = 17,
                 kRecordOperator = 23;
constexpr size_t kListQuantityWidth = 6, kListOperatorWidth = 4;

constexpr size_t kFirstField = At(4);
constexpr size_t kFourPointEnd = At(94);  // where "<" stands in a "t" telegram

std::string_view Trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

int DigitValue(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

PointReport DecodeFourPointBlock(std::string_view block, int point)
{
    PointReport report;
    report.point = point;
    report.pointChar = PointToChar(point);
    report.status = DigitValue(block[0]);
    report.order = std::string(block.substr(kBlockOrder, kOrderWidth));
    report.quantity = std::string(block.substr(kBlockQuantity, kFourPointQuantityWidth));
    report.quantityMl = ParseDigits(report.quantity);
    report.operatorField = std::string(block.substr(kBlockOperator, kFourPointOperatorWidth));
    report.operatorNumber = FourPointOperatorNumber(report.operatorField);
    report.block = std::string(block.substr(1));
    return report;
}

void DecodeFourPoint(std::string_view frame, DecodeResult& result)
{
    if (frame.find('<') != kFourPointEnd) {
        result.error = "wrong telegram data";
        return;
    }
    ReceivedTelegram& t = result.telegram;
    for (size_t i = 0; i < kFourPointCount; ++i) {
        const std::string_view block = frame.substr(kFirstField + i * kFourPointBlockWidth, kFourPointBlockWidth);
        t.points.push_back(DecodeFourPointBlock(block, static_cast<int>(i) + 1));
        if (t.points.back().status < 0)
            result.error = "wrong telegram data";
    }
    const size_t dateAt = kFirstField + kFourPointCount * kFourPointBlockWidth;
    t.date = std::string(frame.substr(dateAt, kDateWidth));
    t.time = std::string(frame.substr(dateAt + kDateWidth, kTimeWidth));
}

PointReport DecodeListRecord(std::string_view record)
{
    PointReport report;
    report.pointChar = record[0];
    report.point = PointFromChar(record[0]);
    report.status = DigitValue(record[kRecordStatus]);
    report.order = std::string(record.substr(kRecordOrder, kOrderWidth));
    report.position = std::string(record.substr(kRecordPosition, kPositionWidth));
    report.quantity = std::string(record.substr(kRecordQuantity, kListQuantityWidth));
    report.quantityMl = ParseDigits(report.quantity);
    report.operatorField = std::string(record.substr(kRecordOperator, kListOperatorWidth));
    report.operatorNumber = ParseDigits(report.operatorField);
    return report;
}

void DecodeList(std::string_view frame, DecodeResult& result)
{
    const int count = DigitValue(frame[kFirstField]);
    if (count < 0) {
        result.error = "[DVXIII/01] record count '" + std::string(1, frame[kFirstField]) + "' is not a digit";
        return;
    }
    const size_t recordsAt = kFirstField + 1;
    const size_t dateAt = recordsAt + static_cast<size_t>(count) * kListRecordWidth;
    const size_t endAt = dateAt + kDateWidth + kTimeWidth;
    if (frame.find('<') != endAt) {
        result.error = "[DVXIII/01] length does not fit " + std::to_string(count) + " records";
        return;
    }
    // Reject out-of-range points before anything of the telegram is used.
    for (int k = 0; k < count; ++k) {
        const char pointChar = frame[recordsAt + static_cast<size_t>(k) * kListRecordWidth];
        if (!PointFromChar(pointChar)) {
            result.error = "[DVXIII/01] wrong point [" + std::string(1, pointChar) + "]";
            return;
        }
    }
    ReceivedTelegram& t = result.telegram;
    for (int k = 0; k < count; ++k) {
        PointReport report = DecodeListRecord(frame.substr(recordsAt + static_cast<size_t>(k) * kListRecordWidth,
                                                           kListRecordWidth));
        if (report.status < 0) {
            result.error = "[DVXIII/01] status '" + std::string(1, frame[recordsAt + k * kListRecordWidth + 1])
                           + "' is not a digit";
            break;
        }
        t.points.push_back(std::move(report));
    }
    t.date = std::string(frame.substr(dateAt, kDateWidth));
    t.time = std::string(frame.substr(dateAt + kDateWidth, kTimeWidth));
}

} // namespace

std::optional<int64_t> ParseDigits(std::string_view text)
{
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        const int d = DigitValue(c);
        if (d < 0)
            return std::nullopt;
        value = value * 10 + d;
    }
    return value;
}

int64_t FourPointOperatorNumber(std::string_view field)
{
    if (field.find('_') != std::string_view::npos)
        return 0;
    return ParseDigits(field).value_or(0);
}

DecodeResult DecodeReceivedTelegram(std::string_view packet)
{
    DecodeResult result;
    if (!TelegramChecksumOk(packet)) {
        result.error = "wrong checksum (XX)";
        return result;
    }
    result.checksumOk = true;
    // From ">" through "<": the checksum held, so both exist.
    std::string_view frame = packet.substr(packet.find('>'));
    frame = frame.substr(0, frame.find('<') + 1);
    ReceivedTelegram& t = result.telegram;
    if (frame.size() < 4) {  // ">" + address + type + "<"
        result.error = "wrong telegram data";
        return result;
    }
    t.addressChar = frame[1];
    t.address = AddressFromChar(frame[1]);
    if (!t.address) {
        result.error = "wrong address [" + std::string(1, frame[1]) + "]";
        return result;
    }
    t.type = frame[2];
    switch (t.type) {
    case 't':
        DecodeFourPoint(frame, result);
        break;
    case 'i':
        DecodeList(frame, result);
        break;
    case 'f':
        t.releasedOrder = std::string(Trim(frame.substr(kFirstField, std::min(kOrderWidth, frame.size() - 1 - kFirstField))));
        break;
    case 'l':
    case 'v':
        break;
    default:
        result.error = "wrong Protocol [" + std::string(1, t.type) + "]";
    }
    return result;
}

} // namespace korvel::dvx
