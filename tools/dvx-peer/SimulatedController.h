#pragma once
// One DVX controller as the gateway sees it: up to 10 dispensing points, each with a
// status, order, position, quantity and operator; it answers polls in its status form
// and acts on release, refusal and clear telegrams.
//
// Life of a point (the mechanic's side is driven by the script):
//   idle 0 --requestRelease--> 1 --F release--> 2 (quantity grows each poll) --> 3/4/5
//   1 --F refusal--> 0;   3/4/5/6 --L--> 0;   idle --reportFromMemory--> 6 (list form)

#include "GatewayTelegram.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::dvxpeer {

enum class StatusForm { FourPoint, List };

struct SimulatedPoint {
    int status = 0;
    std::string order;       // 11 characters
    std::string position;    // 4 digits
    int64_t quantityMl = 0;  // requested (status 1) or dispensed so far
    int64_t targetMl = 0;
    std::string operatorNumber;
    int finalStatus = 3;  // 3 finished, 4 finished with error, 5 interrupted
};

class SimulatedController {
public:
    // A running dispensing reaches its target in this many polls.
    static constexpr int kDispensePolls = 4;

    SimulatedController(int address, StatusForm form);

    int address() const { return address_; }
    StatusForm form() const { return form_; }
    int pointCount() const;
    const SimulatedPoint& point(int point) const { return points_.at(static_cast<size_t>(point - 1)); }

    // The mechanic asks for a release; order "0" means no order number. False when the
    // point does not exist in this form, is busy, or a field does not fit the telegram.
    bool requestRelease(int point, std::string_view order, int64_t quantityMl, std::string_view operatorNumber,
                        std::string_view position = "0", int finalStatus = 3);
    // A finished dispensing kept in memory is reported with status 6 (list form only).
    bool reportFromMemory(int point, std::string_view order, int64_t quantityMl, std::string_view operatorNumber,
                          std::string_view position = "0");

    bool silent() const { return silent_; }
    void setSilent(bool silent) { silent_ = silent; }

    // The answer body to a usable telegram for this address, or nothing when silent.
    // note receives what the controller did, for the log.
    std::optional<std::string> answer(const GatewayTelegram& telegram, std::string_view date, std::string_view time,
                                      std::string* note = nullptr);

private:
    std::string statusBody(std::string_view date, std::string_view time) const;
    void advanceDispensing();
    SimulatedPoint* findPoint(std::string_view order, bool (*statusMatches)(int));
    std::string onRelease(const GatewayTelegram& telegram, std::string* note);
    std::string onClear(const GatewayTelegram& telegram, std::string* note);
    bool validPoint(int point) const { return point >= 1 && point <= pointCount(); }

    int address_;
    StatusForm form_;
    bool silent_ = false;
    std::array<SimulatedPoint, 10> points_{};
};

}  // namespace korvel::dvxpeer
