#pragma once
// The controller side's own reading and writing of DVX telegrams: framing, checksum,
// address and point characters, the status and acknowledgement bodies a controller sends,
// the answers the demonstration's gateway stand-in reads, and the cutting of the byte
// stream into telegrams. Written apart from the gateway's codec on purpose: a fault
// there must not be mirrored here and pass every test.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::dvxpeer {

inline constexpr std::string_view kAddressAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr std::string_view kPointAlphabet = "123456789A";
inline constexpr int kAddresses = 36;
inline constexpr std::string_view kCrLf = "\r\n";
inline constexpr size_t kOrderChars = 11;
inline constexpr size_t kPositionChars = 4;
// Order characters of a request without an order number.
inline constexpr std::string_view kNoOrder = "00000000000";

enum PointStatus : int {
    kIdle = 0,
    kReleaseRequest = 1,
    kDispensing = 2,
    kFinished = 3,
    kFinishedWithError = 4,
    kInterrupted = 5,
    kFromMemory = 6,
};

// Address 1..36 <-> its character; 0 / '\0' outside.
char AddressChar(int address);
int AddressOf(char c);
// Point 1..10 <-> its character; 0 / '\0' outside.
char PointChar(int point);
int PointOf(char c);

// ">" + body + "<" + two upper-case hex digits of the byte sum from ">" to "<".
std::string Frame(std::string_view body);
// The body of a received frame whose checksum digits (either case) match; nothing otherwise.
std::optional<std::string_view> CheckedBody(std::string_view packet);
// Without control characters, for log lines.
std::string Printable(std::string_view text);
// Text filled on the left to width; longer text unchanged.
std::string PadLeft(std::string_view text, size_t width, char fill);

struct PointState {
    int point = 1;
    int status = 0;
    std::string order{};     // filled with blanks to 11
    std::string position{};  // list form: filled with "0" to 4
    int64_t quantityMl = 0;
    std::string operatorField{};  // filled with "0" to 3 (four-point) or 4 (list)
};

// Status bodies; empty when the address, a point or a field does not fit.
std::string FourPointStatusBody(int address, const std::vector<PointState>& points, std::string_view date,
                                std::string_view time);
std::string ListStatusBody(int address, const std::vector<PointState>& points, std::string_view date,
                           std::string_view time);
// "f" (with the order, filled to 11), "l" or "v".
std::string AcknowledgeBody(int address, char type, std::string_view order = {});

// What the demonstration's gateway stand-in reads from an answer.
struct AnswerPoint {
    int point = 0;
    int status = 0;
    std::string order;
    std::string position;  // list form only
    std::optional<int64_t> quantityMl;
    std::string operatorField;
};
struct Answer {
    std::string error;  // empty when readable
    char type = 0;
    int address = 0;
    std::string releasedOrder;  // "f", trimmed
    std::vector<AnswerPoint> points;
};
Answer ReadAnswer(std::string_view packet);

// Cuts the line's bytes into telegrams from ">" to LF; a telegram that grows past
// kMaxPacket lost its LF and is dropped.
class TelegramSplitter {
public:
    static constexpr size_t kMaxPacket = 512;
    std::vector<std::string> feed(std::string_view bytes);
    void reset()
    {
        current_.clear();
        inside_ = false;
    }
    // Telegrams dropped for exceeding kMaxPacket.
    size_t dropped() const { return dropped_; }

private:
    std::string current_;
    bool inside_ = false;
    size_t dropped_ = 0;
};

}  // namespace korvel::dvxpeer
