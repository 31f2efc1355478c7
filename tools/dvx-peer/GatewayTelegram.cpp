/*
 * Checks a telegram from the gateway against the line format and splits it into address and type,
 * plus order, flag and position for F and L. Checking goes on after a fault, so every deviation in
 * one telegram is listed. The usable flag records whether a controller could still act on the
 * telegram: it starts from whether the checksum was right and is cleared by any field error.
 */
#include "GatewayTelegram.h"

#include "PeerCodec.h"

#include <cctype>

namespace korvel::dvxpeer {

namespace {

// Address, type, order, flag and position; with an 11-character order and a 4-digit position this
// is 18.
constexpr size_t kOrderAndFieldsBody = 2 + kOrderChars + 1 + kPositionChars;  // "F" and "L"

bool AllDigits(std::string_view text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    // Empty text does not count as all digits.
    return !text.empty();
}

bool UpperHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// Framing around the body: ">" ... "<" XX CR LF. Returns the body, or nothing usable.
std::string_view CheckFrame(std::string_view packet, std::vector<std::string>& violations, bool& frameOk)
{
    frameOk = false;
    // A missing leading '>' is reported, but parsing still goes on from the first '>' found
    // further in.
    if (packet.empty() || packet[0] != '>')
        violations.push_back("does not start with '>'");
    const size_t start = packet.find('>');
    const size_t end = packet.find('<', start == std::string_view::npos ? 0 : start);
    if (start == std::string_view::npos || end == std::string_view::npos) {
        violations.push_back("no '<' end of body");
        return {};
    }
    if (packet.size() < end + 3) {
        violations.push_back("checksum digits missing");
        return {};
    }
    // The body is still returned on a bad checksum so the field checks can report further faults;
    // only frameOk records the checksum.
    if (!CheckedBody(packet))
        violations.push_back("wrong checksum");
    else
        frameOk = true;
    // CheckedBody also accepts lower-case digits, so case is checked here on its own.
    if (!UpperHex(packet[end + 1]) || !UpperHex(packet[end + 2]))
        violations.push_back("checksum digits not upper-case hexadecimal");
    // Anything but exactly CR LF after the two digits, including nothing at all, is reported.
    if (packet.substr(end + 3) != kCrLf)
        violations.push_back("not ended by exactly CR LF after the checksum");
    return packet.substr(start + 1, end - start - 1);
}

void CheckOrderFields(std::string_view body, GatewayCheck& check)
{
    GatewayTelegram& t = check.telegram;
    if (body.size() != kOrderAndFieldsBody) {
        check.violations.push_back(std::string(1, t.type) + " body has " + std::to_string(body.size()) +
                                   " characters, not " + std::to_string(kOrderAndFieldsBody));
        check.usable = false;
        return;
    }
    // The order is taken as it stands, spaces included; only flag and position are checked.
    t.order = std::string(body.substr(2, kOrderChars));
    t.flag = body[2 + kOrderChars];
    t.position = std::string(body.substr(3 + kOrderChars, kPositionChars));
    const bool flagOk = t.type == 'F' ? (t.flag == '0' || t.flag == '1') : t.flag == '0';
    if (!flagOk) {
        check.violations.push_back(std::string("flag '") + t.flag + "' not allowed in " + t.type);
        check.usable = false;
    }
    if (!AllDigits(t.position)) {
        check.violations.push_back("position '" + t.position + "' is not 4 digits");
        check.usable = false;
    }
}

}  // namespace

GatewayCheck CheckGatewayTelegram(std::string_view packet)
{
    GatewayCheck check;
    bool frameOk = false;
    const std::string_view body = CheckFrame(packet, check.violations, frameOk);
    // A frame fault already explains an empty body, so the short-body violation is added only when
    // the checksum was right.
    if (body.size() < 2) {
        if (frameOk)
            check.violations.push_back("body shorter than address and type");
        return check;
    }
    GatewayTelegram& t = check.telegram;
    t.addressChar = body[0];
    t.address = AddressOf(body[0]);
    t.type = body[1];
    // From here on, usable can only be cleared.
    check.usable = frameOk;
    if (!t.address) {
        check.violations.push_back(std::string("address character '") + body[0] + "' outside 1..36");
        check.usable = false;
    }
    switch (t.type) {
    case 'T':
        if (body.size() != 2) {
            check.violations.push_back("T body has " + std::to_string(body.size()) + " characters, not 2");
            check.usable = false;
        }
        break;
    case 'F':
    case 'L':
        CheckOrderFields(body, check);
        break;
    default:
        check.violations.push_back(std::string("unknown type '") + t.type + "'");
        check.usable = false;
    }
    return check;
}

}  // namespace korvel::dvxpeer
