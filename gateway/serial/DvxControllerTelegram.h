#pragma once
// Bodies of the telegrams a DVX controller sends, for the controller peer, the
// simulator and tests. Frame them with FrameTelegram.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::dvx {

struct PointState {
    int point = 1;           // 1..10 (1..4 in the four-point form)
    int status = 0;          // 0..9
    std::string order{};     // up to 11 characters, filled on the left with blanks
    std::string position{};  // list form: up to 4 digits, filled with "0"
    int64_t quantityMl = 0;
    std::string operatorField{};  // filled with "0" to 3 (four-point) or 4 (list) characters
};

// address + "t" + four 20-character blocks + date (DDMMYY) + time (HHMM). Points not
// given are idle. Empty when the address, a point or a field does not fit its place.
std::string BuildFourPointStatusBody(int address, const std::vector<PointState>& points, std::string_view date,
                                     std::string_view time);

// address + "i" + count + one 27-character record per point + date + time. Empty when
// more than 9 points are given or the address, a point or a field does not fit.
std::string BuildListStatusBody(int address, const std::vector<PointState>& points, std::string_view date,
                                std::string_view time);

// Acknowledgement "f" (with the order filled to 11), "l" or "v". Empty for a bad address or type.
std::string BuildAcknowledgeBody(int address, char type, std::string_view order = {});

}  // namespace korvel::dvx
