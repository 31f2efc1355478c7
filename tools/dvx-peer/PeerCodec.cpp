/*
 * Encodes and decodes the telegrams between gateway and controllers. Frame wraps a body as '>'
 * body '<' plus a two-digit checksum, and CheckedBody undoes that. The status and acknowledge
 * builders lay out controller answers in fixed-width fields and return an empty string when any
 * value does not fit. ReadAnswer parses such answers back, and TelegramSplitter cuts a byte stream
 * into packets ending in LF.
 */
#include "PeerCodec.h"

#include <cstdio>

namespace korvel::dvxpeer {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

unsigned ByteSum(std::string_view text)
{
    unsigned sum = 0;
    for (unsigned char c : text)
        sum += c;
    // Only the low eight bits count: e.g. a sum of 322 gives 66, written as "42".
    return sum & 0xFF;
}

std::optional<int64_t> Number(std::string_view digits)
{
    // Empty text or any non-digit, including a padding space, gives no value.
    if (digits.empty())
        return std::nullopt;
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string Trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    // An all-space field trims to empty.
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The fields of one point, each checked against its width.
bool AppendPoint(std::string& body, const PointState& p, size_t quantityWidth, size_t operatorWidth, bool withPosition)
{
    // All checks, the quantity's included, come before the first append, so a refused point leaves
    // body unchanged.
    if (p.status < 0 || p.status > 9 || p.order.size() > kOrderChars || p.quantityMl < 0 ||
        p.operatorField.size() > operatorWidth || (withPosition && p.position.size() > kPositionChars))
        return false;
    const std::string quantity = PadLeft(std::to_string(p.quantityMl), quantityWidth, '0');
    // PadLeft never cuts, so a number too long shows up here: 123456 at width 5 stays six
    // characters and is refused.
    if (quantity.size() > quantityWidth)
        return false;
    body += static_cast<char>('0' + p.status);
    // The order is space-padded on the left; position, quantity and operator are zero-padded.
    body += PadLeft(p.order, kOrderChars, ' ');
    if (withPosition)
        body += PadLeft(p.position, kPositionChars, '0');
    body += quantity;
    body += PadLeft(p.operatorField, operatorWidth, '0');
    return true;
}

bool DateAndTimeFit(std::string_view date, std::string_view time)
{
    return date.size() == 6 && time.size() == 4;
}

void ReadFourPoint(std::string_view body, Answer& a)
{
    // body: address, "t", four blocks of 20, date 6, time 4 (a fifth block may follow)
    if (body.size() < 2 + 4 * 20 + 10) {
        // Fewer than 2 + 80 + 10 = 92 characters cannot hold the four blocks, date and time.
        a.error = "four-point status too short";
        return;
    }
    for (int n = 0; n < 4; ++n) {
        const std::string_view block = body.substr(2 + static_cast<size_t>(n) * 20, 20);
        AnswerPoint p;
        p.point = n + 1;
        // A bad status is stored as -1 and reading goes on, so all four points come back and the
        // error names the last bad one.
        p.status = block[0] >= '0' && block[0] <= '9' ? block[0] - '0' : -1;
        p.order = std::string(block.substr(1, 11));
        // Each block is status 1, order 11, quantity 5 and operator 3: the 20 characters
        // AppendPoint writes with widths 5 and 3.
        p.quantityMl = Number(block.substr(12, 5));
        p.operatorField = std::string(block.substr(17, 3));
        if (p.status < 0)
            a.error = "status of point " + std::to_string(n + 1) + " is not a digit";
        a.points.push_back(std::move(p));
    }
}

void ReadList(std::string_view body, Answer& a)
{
    const int count = body.size() > 2 && body[2] >= '0' && body[2] <= '9' ? body[2] - '0' : -1;
    // A record is point 1, status 1, order 11, position 4, quantity 6 and operator 4, which makes
    // 27, and date and time add 10 at the end: e.g. count 2 needs 3 + 54 + 10 = 67.
    if (count < 0 || body.size() != 3 + static_cast<size_t>(count) * 27 + 10) {
        a.error = "list status does not fit its count";
        return;
    }
    for (int k = 0; k < count; ++k) {
        const std::string_view r = body.substr(3 + static_cast<size_t>(k) * 27, 27);
        AnswerPoint p;
        p.point = PointOf(r[0]);
        p.status = r[1] >= '0' && r[1] <= '9' ? r[1] - '0' : -1;
        p.order = std::string(r.substr(2, 11));
        p.position = std::string(r.substr(13, 4));
        p.quantityMl = Number(r.substr(17, 6));
        p.operatorField = std::string(r.substr(23, 4));
        if (!p.point || p.status < 0) {
            // Reading stops at the first bad record and keeps the records before it.
            a.error = "record " + std::to_string(k + 1) + " has a bad point or status";
            return;
        }
        a.points.push_back(std::move(p));
    }
}

}  // namespace

char AddressChar(int address)
{
    return address >= 1 && address <= kAddresses ? kAddressAlphabet[static_cast<size_t>(address - 1)] : '\0';
}

int AddressOf(char c)
{
    const size_t at = kAddressAlphabet.find(c);
    // The c test keeps NUL at 0, which means no address; valid addresses start at 1.
    return c && at != std::string_view::npos ? static_cast<int>(at) + 1 : 0;
}

char PointChar(int point)
{
    return point >= 1 && point <= 10 ? kPointAlphabet[static_cast<size_t>(point - 1)] : '\0';
}

int PointOf(char c)
{
    const size_t at = kPointAlphabet.find(c);
    return c && at != std::string_view::npos ? static_cast<int>(at) + 1 : 0;
}

std::string Frame(std::string_view body)
{
    std::string frame;
    frame.reserve(body.size() + 4);
    frame.append(1, '>').append(body).append(1, '<');
    char digits[3];
    // The checksum covers '>' and '<' as well as the body; CR LF is not added here.
    std::snprintf(digits, sizeof digits, "%02X", ByteSum(frame));
    return frame.append(digits, 2);
}

std::optional<std::string_view> CheckedBody(std::string_view packet)
{
    // Bytes before the first '>' and after the two checksum digits are ignored.
    const size_t start = packet.find('>');
    if (start == std::string_view::npos)
        return std::nullopt;
    const size_t end = packet.find('<', start);
    if (end == std::string_view::npos || packet.size() < end + 3)
        return std::nullopt;
    const int high = HexValue(packet[end + 1]);
    const int low = HexValue(packet[end + 2]);
    // Compared with the same low-eight-bit sum that Frame writes.
    if (high < 0 || low < 0 || static_cast<unsigned>(high * 16 + low) != ByteSum(packet.substr(start, end - start + 1)))
        return std::nullopt;
    return packet.substr(start + 1, end - start - 1);
}

std::string Printable(std::string_view text)
{
    std::string out;
    // Keeps only bytes above 31, so CR, LF and other control characters vanish from log lines,
    // while bytes of 128 and up stay.
    for (char c : text)
        if (static_cast<unsigned char>(c) > 31)
            out += c;
    return out;
}

std::string PadLeft(std::string_view text, size_t width, char fill)
{
    std::string out;
    if (text.size() < width)
        out.assign(width - text.size(), fill);
    return out.append(text);
}

std::string FourPointStatusBody(int address, const std::vector<PointState>& points, std::string_view date,
                                std::string_view time)
{
    const char a = AddressChar(address);
    if (!a || !DateAndTimeFit(date, time))
        return {};
    // Points not given keep default fields apart from their number; a later point with the same
    // number replaces an earlier one.
    std::vector<PointState> blocks(4);
    for (int n = 0; n < 4; ++n)
        blocks[static_cast<size_t>(n)].point = n + 1;
    for (const PointState& p : points) {
        if (p.point < 1 || p.point > 4)
            return {};
        blocks[static_cast<size_t>(p.point - 1)] = p;
    }
    std::string body{a, 't'};
    for (const PointState& p : blocks)
        if (!AppendPoint(body, p, 5, 3, false))
            return {};
    return body + std::string(date) + std::string(time);
}

std::string ListStatusBody(int address, const std::vector<PointState>& points, std::string_view date,
                           std::string_view time)
{
    const char a = AddressChar(address);
    // The count is written as one digit, hence at most nine points.
    if (!a || points.size() > 9 || !DateAndTimeFit(date, time))
        return {};
    std::string body{a, 'i', static_cast<char>('0' + points.size())};
    for (const PointState& p : points) {
        const char point = PointChar(p.point);
        if (!point)
            return {};
        body += point;
        // Points go out in the given order; a point without a point character empties the whole
        // body.
        if (!AppendPoint(body, p, 6, 4, true))
            return {};
    }
    return body + std::string(date) + std::string(time);
}

std::string AcknowledgeBody(int address, char type, std::string_view order)
{
    const char a = AddressChar(address);
    if (!a || (type != 'f' && type != 'l' && type != 'v'))
        return {};
    std::string body{a, type};
    // Only f repeats the order; l and v carry address and type alone.
    if (type == 'f')
        body += PadLeft(order, kOrderChars, ' ');
    return body;
}

Answer ReadAnswer(std::string_view packet)
{
    Answer a;
    const auto body = CheckedBody(packet);
    if (!body) {
        // Any framing fault, not only a bad sum, is reported as a wrong checksum.
        a.error = "wrong checksum";
        return a;
    }
    if (body->size() < 2 || !AddressOf((*body)[0])) {
        a.error = "no address";
        return a;
    }
    a.address = AddressOf((*body)[0]);
    a.type = (*body)[1];
    switch (a.type) {
    case 't':
        ReadFourPoint(*body, a);
        break;
    case 'i':
        ReadList(*body, a);
        break;
    case 'f':
        // Spaces from left padding are trimmed, so the order compares with digits written without
        // them.
        a.releasedOrder = Trim(body->substr(2, kOrderChars));
        break;
    case 'l':
    case 'v':
        break;
    default:
        a.error = std::string("unknown type ") + a.type;
    }
    return a;
}

std::vector<std::string> TelegramSplitter::feed(std::string_view bytes)
{
    std::vector<std::string> done;
    for (char c : bytes) {
        // Bytes outside a telegram are skipped until a '>' starts one.
        if (!inside_) {
            if (c != '>')
                continue;
            inside_ = true;
        }
        current_ += c;
        if (c == '\n') {
            done.push_back(std::move(current_));
            reset();
        } else if (current_.size() > kMaxPacket) {
            reset();
            ++dropped_;
        }
    }
    return done;
}

}  // namespace korvel::dvxpeer
