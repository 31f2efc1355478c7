#include "serial/DvxReceivedTelegram.h"

#include "serial/DvxTelegram.h"

namespace korvel::dvx {

namespace {

// 0-based index of 1-based line position p.
constexpr size_t At(size_t p)
{
    return p - 1;
}

// Offset of the status inside a list record (the point character comes first).
constexpr size_t kRecordStatus = 1;

constexpr size_t kFirstField = At(4);
constexpr size_t kFourPointEnd = At(94);  // where "<" stands in a four-point "t" telegram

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

void DecodeFourPointBlock(std::string_view block, int point, PointReport& report)
{
    report.point = point;
    report.pointChar = PointToChar(point);
    report.status = DigitValue(block[0]);
    report.field = block;
}

void DecodeFourPoint(std::string_view frame, DecodeResult& result)
{
    // Longer "t" telegrams (a fifth block) still carry the four points and the date at
    // their usual positions; the checksum already vouches for every character.
    if (frame.size() < kFourPointEnd + 1) {
        result.error = DecodeError::TelegramData;
        return;
    }
    ReceivedTelegram& t = result.telegram;
    for (size_t i = 0; i < kFourPointCount; ++i) {
        PointReport& report = t.reports[t.reportCount++];
        DecodeFourPointBlock(frame.substr(kFirstField + i * kFourPointBlockWidth, kFourPointBlockWidth),
                             static_cast<int>(i) + 1, report);
        if (report.status < 0)
            result.error = DecodeError::TelegramData;
    }
    const size_t dateAt = kFirstField + kFourPointCount * kFourPointBlockWidth;
    t.date = frame.substr(dateAt, kDateWidth);
    t.time = frame.substr(dateAt + kDateWidth, kTimeWidth);
}

void DecodeListRecord(std::string_view record, PointReport& report)
{
    report.pointChar = record[0];
    report.point = PointFromChar(record[0]);
    report.status = DigitValue(record[kRecordStatus]);
    report.listForm = true;
    report.field = record;
}

void Fail(DecodeResult& result, DecodeError error, char offending)
{
    result.error = error;
    result.offending = offending;
}

void DecodeList(std::string_view frame, DecodeResult& result)
{
    const int count = DigitValue(frame[kFirstField]);
    if (count < 0)
        return Fail(result, DecodeError::ListCount, frame[kFirstField]);
    const size_t recordsAt = kFirstField + 1;
    const size_t dateAt = recordsAt + static_cast<size_t>(count) * kListRecordWidth;
    if (frame.size() != dateAt + kDateWidth + kTimeWidth + 1 || static_cast<size_t>(count) > kMaxReports)
        return Fail(result, DecodeError::ListLength, frame[kFirstField]);
    auto record = [&](int k) { return frame.substr(recordsAt + static_cast<size_t>(k) * kListRecordWidth, kListRecordWidth); };
    // Reject out-of-range points before anything of the telegram is used.
    for (int k = 0; k < count; ++k)
        if (!PointFromChar(record(k)[0]))
            return Fail(result, DecodeError::ListPoint, record(k)[0]);
    ReceivedTelegram& t = result.telegram;
    for (int k = 0; k < count; ++k) {
        PointReport& report = t.reports[t.reportCount];
        DecodeListRecord(record(k), report);
        if (report.status < 0) {
            report = {};
            Fail(result, DecodeError::ListStatus, record(k)[kRecordStatus]);
            break;
        }
        ++t.reportCount;
    }
    t.date = frame.substr(dateAt, kDateWidth);
    t.time = frame.substr(dateAt + kDateWidth, kTimeWidth);
}

} // namespace

std::string DecodeResult::errorText() const
{
    const std::string c(1, offending);
    switch (error) {
    case DecodeError::None: return {};
    case DecodeError::Checksum: return "wrong checksum (XX)";
    case DecodeError::Address: return "wrong address [" + c + "]";
    case DecodeError::Protocol: return "wrong Protocol [" + c + "]";
    case DecodeError::TelegramData: return "wrong telegram data";
    case DecodeError::ListCount: return "[DVXIII/01] record count '" + c + "' is not a digit";
    case DecodeError::ListLength: return "[DVXIII/01] length does not fit " + c + " records";
    case DecodeError::ListPoint: return "[DVXIII/01] wrong point [" + c + "]";
    case DecodeError::ListStatus: return "[DVXIII/01] status '" + c + "' is not a digit";
    }
    return "unknown error";
}

DecodeResult DecodeReceivedTelegram(std::string_view packet)
{
    DecodeResult result;
    const std::string_view frame = CheckedFrame(packet);  // ">" through "<"
    if (frame.empty()) {
        result.error = DecodeError::Checksum;
        return result;
    }
    result.checksumOk = true;
    ReceivedTelegram& t = result.telegram;
    if (frame.size() < 4) {  // ">" + address + type + "<"
        result.error = DecodeError::TelegramData;
        return result;
    }
    t.addressChar = frame[1];
    t.address = AddressFromChar(frame[1]);
    if (!t.address) {
        Fail(result, DecodeError::Address, frame[1]);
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
        t.releasedOrder = Trim(frame.substr(kFirstField, std::min(kOrderWidth, frame.size() - 1 - kFirstField)));
        break;
    case 'l':
    case 'v':
        break;
    default:
        Fail(result, DecodeError::Protocol, t.type);
    }
    return result;
}

} // namespace korvel::dvx
