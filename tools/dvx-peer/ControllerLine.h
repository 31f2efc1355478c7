#pragma once
// Up to 36 simulated controllers on one line. A telegram is checked, then answered by
// the addressed controller only; nobody answers an address that is absent or silent.

#include "SimulatedController.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::dvxpeer {

struct LineExchange {
    GatewayCheck check;
    std::optional<std::string> answer;  // framed, with CR LF
    std::string note;                   // what the controller did
};

class ControllerLine {
public:
    // Adds or replaces the controller at address (1..36); false outside the range.
    bool add(int address, StatusForm form);
    SimulatedController* find(int address);
    const std::map<int, SimulatedController>& controllers() const { return controllers_; }

    LineExchange handle(std::string_view packet, std::string_view date, std::string_view time);

private:
    std::map<int, SimulatedController> controllers_;
};

// Parses "1:t,2:i,11:i" (address:form, form "t" four-point or "i" list); false on error.
bool AddControllers(ControllerLine& line, std::string_view controllers, std::string* error);

// Time the line needs for bytes at baud: 10 bits per byte (start, 8 data, stop).
int64_t LineTimeMicros(size_t bytes, int baud);

}  // namespace korvel::dvxpeer
