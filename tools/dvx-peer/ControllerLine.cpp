/*
 * Simulates a serial line of controllers. handle() checks a gateway telegram, finds the controller
 * at its address and frames that controller's answer with CR LF. When the check fails, no
 * controller sits at the address or the controller gives no body, the exchange carries no answer,
 * only the check result or a note. AddControllers fills the line from a text list, and
 * LineTimeMicros gives the time a byte count takes on the line.
 */
#include "ControllerLine.h"

#include "PeerCodec.h"

#include <charconv>

namespace korvel::dvxpeer {

bool ControllerLine::add(int address, StatusForm form)
{
    if (address < 1 || address > kAddresses)
        return false;
    // A second entry for the same address replaces the first with a fresh controller.
    controllers_.insert_or_assign(address, SimulatedController(address, form));
    return true;
}

SimulatedController* ControllerLine::find(int address)
{
    auto it = controllers_.find(address);
    return it == controllers_.end() ? nullptr : &it->second;
}

LineExchange ControllerLine::handle(std::string_view packet, std::string_view date, std::string_view time)
{
    LineExchange exchange;
    exchange.check = CheckGatewayTelegram(packet);
    if (!exchange.check.usable)
        return exchange;
    SimulatedController* controller = find(exchange.check.telegram.address);
    if (!controller) {
        exchange.note = "no controller at this address";
        return exchange;
    }
    auto body = controller->answer(exchange.check.telegram, date, time, &exchange.note);
    if (!body) {
        exchange.note = "controller is silent";
        return exchange;
    }
    exchange.answer = Frame(*body) + std::string(kCrLf);
    return exchange;
}

bool AddControllers(ControllerLine& line, std::string_view controllers, std::string* error)
{
    while (!controllers.empty()) {
        const size_t comma = controllers.find(',');
        const std::string_view item = controllers.substr(0, comma);
        // Without a comma this is the last item: "1:t,2:i" yields "1:t", then "2:i".
        controllers = comma == std::string_view::npos ? std::string_view() : controllers.substr(comma + 1);
        const size_t colon = item.find(':');
        int address = 0;
        const std::string_view number = item.substr(0, colon);
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), address);
        // An item without a colon defaults to form t.
        const std::string_view form = colon == std::string_view::npos ? "t" : item.substr(colon + 1);
        const bool formOk = form == "t" || form == "i";
        // Controllers added before a failing item stay on the line.
        if (ec != std::errc() || end != number.data() + number.size() || !formOk ||
            !line.add(address, form == "t" ? StatusForm::FourPoint : StatusForm::List)) {
            if (error)
                *error = "bad controller '" + std::string(item) + "' (expected ADDRESS:t or ADDRESS:i, address 1..36)";
            return false;
        }
    }
    return true;
}

int64_t LineTimeMicros(size_t bytes, int baud)
{
    if (baud <= 0)
        return 0;
    // Ten bits per byte: 10 bytes at 9600 baud give 100,000,000 / 9600 = 10416 µs after integer
    // division.
    return static_cast<int64_t>(bytes) * 10 * 1'000'000 / baud;
}

}  // namespace korvel::dvxpeer
