/*
 * Decodes one received packet into a DecodeResult. CheckedFrame isolates ">" through "<", then the
 * address character is checked and the type character selects the four-point decoder, the list
 * decoder, the order of an "f" acknowledgement, or nothing for "l" and "v". Blocks and records are
 * cut by position through ReadFourPointBlock and ReadListRecord, which carry no checks of their
 * own; the decoders add the checks and fill the telegram's fixed report array. Failures record the
 * error and the offending character, and errorText turns them into log lines.
 */
#include "serial/DvxReceivedTelegram.h"

#include "serial/DvxTelegram.h"

namespace korvel::dvx {

namespace {

std::string_view Trim(std::string_view text)
{
    // Text of blanks only gives an empty view; otherwise the view runs from the first to the last
    // non-blank, e.g. "  AB12  " gives "AB12".
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

int DigitValue(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

// frame: ">" through "<"; the layout counts in the body after ">".
void DecodeFourPoint(std::string_view frame, DecodeResult& result)
{
    // Longer "t" telegrams (a fifth block) still carry the four points and the date at
    // their usual positions; the checksum already vouches for every character.
    const std::string_view body = frame.substr(1, frame.size() - 2);
    // Only a minimum length is required, so a longer telegram passes while a shorter one fails
    // before any block is read.
    if (body.size() < layout::kFourPointDateAt + kDateWidth + kTimeWidth) {
        result.error = DecodeError::TelegramData;
        return;
    }
    ReceivedTelegram& t = result.telegram;
    for (size_t i = 1; i <= kFourPointCount; ++i) {
        // reportCount grows for each of the four blocks even when a status is bad, so the caller
        // sees all four, with a faulty one at status -1.
        PointReport& report = t.reports[t.reportCount++];
        report = ReadFourPointBlock(body, static_cast<int>(i));
        if (report.status < 0)
            result.error = DecodeError::TelegramData;
    }
    t.date = layout::Slice(body, layout::DateAfter(layout::kFourPointDateAt));
    t.time = layout::Slice(body, layout::TimeAfter(layout::kFourPointDateAt));
}

void Fail(DecodeResult& result, DecodeError error, char offending)
{
    result.error = error;
    result.offending = offending;
}

void DecodeList(std::string_view frame, DecodeResult& result)
{
    const std::string_view body = frame.substr(1, frame.size() - 2);
    const std::string_view countField = layout::Slice(body, layout::kCount);
    // When the body is too short to hold the count, "<" stands in as the offending character;
    // DigitValue gives -1 for it, so the case ends in ListCount.
    const char countChar = countField.empty() ? '<' : countField[0];
    const int count = DigitValue(countChar);
    if (count < 0)
        return Fail(result, DecodeError::ListCount, countChar);
    const size_t dateAt = layout::ListDateAt(static_cast<size_t>(count));
    // The length must match exactly: for a count of 2, the body must end at ListDateAt(2) plus the
    // 6 date and 4 time characters.
    if (body.size() != dateAt + kDateWidth + kTimeWidth || static_cast<size_t>(count) > kMaxReports)
        return Fail(result, DecodeError::ListLength, countChar);
    // Reject out-of-range points before anything of the telegram is used.
    for (int k = 1; k <= count; ++k) {
        // This first pass only checks point characters, so a telegram with a bad point leaves the
        // report array untouched.
        const PointReport r = ReadListRecord(body, k);
        if (!r.point)
            return Fail(result, DecodeError::ListPoint, r.pointChar);
    }
    ReceivedTelegram& t = result.telegram;
    for (int k = 1; k <= count; ++k) {
        // The record is written into the next free slot before reportCount moves. A record with a
        // bad status is therefore cleared and not counted, while the earlier records stay.
        PointReport& report = t.reports[t.reportCount];
        report = ReadListRecord(body, k);
        if (report.status < 0) {
            Fail(result, DecodeError::ListStatus, report.statusField()[0]);
            report = {};
            break;
        }
        ++t.reportCount;
    }
    // Date and time are taken even after a status failure.
    t.date = layout::Slice(body, layout::DateAfter(dateAt));
    t.time = layout::Slice(body, layout::TimeAfter(dateAt));
}

}  // namespace

PointReport ReadFourPointBlock(std::string_view body, int n)
{
    PointReport report;
    report.point = n;
    report.pointChar = PointToChar(n);
    report.field = layout::Slice(body, layout::Block(static_cast<size_t>(n)));
    const std::string_view status = layout::Slice(report.field, layout::kBlockStatus);
    // The status is the digit's value, or -1 when the field is empty or not a digit.
    report.status = status.empty() ? -1 : DigitValue(status[0]);
    return report;
}

PointReport ReadListRecord(std::string_view body, int k)
{
    PointReport report;
    report.listForm = true;
    report.field = layout::Slice(body, layout::Record(static_cast<size_t>(k)));
    const std::string_view point = layout::Slice(report.field, layout::kRecordPoint);
    const std::string_view status = layout::Slice(report.field, layout::kRecordStatus);
    // pointChar keeps the character as received, even a bad one, so ListPoint can name it;
    // PointFromChar turns bad characters into point 0.
    report.pointChar = point.empty() ? 0 : point[0];
    report.point = PointFromChar(report.pointChar);
    report.status = status.empty() ? -1 : DigitValue(status[0]);
    return report;
}

std::string DecodeResult::errorText() const
{
    // Errors that name no character leave offending at 0.
    const std::string c(1, offending);
    switch (error) {
    case DecodeError::None:
        return {};
    case DecodeError::Checksum:
        return "wrong checksum (XX)";
    case DecodeError::Address:
        return "wrong address [" + c + "]";
    case DecodeError::Protocol:
        return "wrong Protocol [" + c + "]";
    case DecodeError::TelegramData:
        return "wrong telegram data";
    case DecodeError::ListCount:
        return "[DVXIII/01] record count '" + c + "' is not a digit";
    case DecodeError::ListLength:
        return "[DVXIII/01] length does not fit " + c + " records";
    case DecodeError::ListPoint:
        return "[DVXIII/01] wrong point [" + c + "]";
    case DecodeError::ListStatus:
        return "[DVXIII/01] status '" + c + "' is not a digit";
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
    // checksumOk is set as soon as the frame checks, and it stays true when a later step fails.
    result.checksumOk = true;
    ReceivedTelegram& t = result.telegram;
    // Four characters is the shortest frame holding an address and a type, e.g. ">1l<".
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
        // The order is cut by position from the text between ">" and "<", then trimmed of blanks.
        t.releasedOrder = Trim(layout::Slice(frame.substr(1, frame.size() - 2), layout::kOrder));
        break;
    case 'l':
    case 'v':
        break;
    default:
        Fail(result, DecodeError::Protocol, t.type);
    }
    return result;
}

}  // namespace korvel::dvx
