/*
 * Simulates one controller's points, changed both by the script and by gateway telegrams.
 * requestRelease and reportFromMemory put an idle point into status 1 or 6 after checking that
 * every field fits the status telegram. answer dispatches on the telegram type: a poll returns the
 * current status body and then moves running dispensings on, a release or refusal acts on the
 * point whose status-1 order matches, and a clear resets a point in status 3 to 6 whose order
 * matches. Points are found by their order digits, never by a point number in the telegram, and a
 * silent controller returns nothing for any telegram.
 */
#include "SimulatedController.h"

#include "PeerCodec.h"

#include <algorithm>

namespace korvel::dvxpeer {

namespace {

// The gateway fills orders with blanks, the keypad with zeros: compare the digits.
std::string_view OrderDigits(std::string_view order)
{
    // Strips leading blanks and zeros and trailing blanks, so "00000012345" and "12345      " both
    // give "12345". An all-zero or all-blank order gives an empty view, so a request without an
    // order number matches the gateway's blank-filled order.
    const size_t first = order.find_first_not_of(" 0");
    if (first == std::string_view::npos)
        return {};
    const size_t last = order.find_last_not_of(' ');
    return order.substr(first, last - first + 1);
}

bool IsRequest(int status)
{
    return status == kReleaseRequest;
}

// Status 6 is included, so a clear telegram also resets points that reported from memory.
bool IsFinished(int status)
{
    return status >= kFinished && status <= kFromMemory;
}

// Each reset also puts finalStatus back to 3, so a later request without end= does not inherit 4
// or 5.
SimulatedPoint Idle()
{
    return {.status = kIdle,
            .order = std::string(kNoOrder),
            .position = "0000",
            .quantityMl = 0,
            .targetMl = 0,
            .operatorNumber = "0",
            .finalStatus = kFinished};
}

}  // namespace

SimulatedController::SimulatedController(int address, StatusForm form)
    : address_(address)
    , form_(form)
{
    points_.fill(Idle());
}

int SimulatedController::pointCount() const
{
    // The four-point form uses only the first four array entries; entries 5 to 10 stay idle and
    // are never reported.
    return form_ == StatusForm::FourPoint ? 4 : 10;
}

bool SimulatedController::requestRelease(int point, std::string_view order, int64_t quantityMl,
                                         std::string_view operatorNumber, std::string_view position, int finalStatus)
{
    const bool fourPoint = form_ == StatusForm::FourPoint;
    const size_t operatorWidth = fourPoint ? 3 : 4;
    const int64_t maxQuantity = fourPoint ? 99999 : 999999;  // 5 or 6 digits on the line
    // Either every check passes or the point is left untouched; finalStatus must be 3, 4 or 5.
    if (!validPoint(point) || points_[point - 1].status != kIdle || order.size() > kOrderChars ||
        position.size() > kPositionChars || operatorNumber.size() > operatorWidth || quantityMl < 0 ||
        quantityMl > maxQuantity || finalStatus < kFinished || finalStatus > kInterrupted)
        return false;
    SimulatedPoint& p = points_[point - 1];
    // Order and position are filled with zeros on the left: order "12345" becomes "00000012345",
    // position "0" becomes "0000". The requested quantity is also the target, and quantityMl is
    // set back to 0 on release.
    p = {.status = kReleaseRequest,
         .order = PadLeft(order, kOrderChars, '0'),
         .position = PadLeft(position, kPositionChars, '0'),
         .quantityMl = quantityMl,
         .targetMl = quantityMl,
         .operatorNumber = std::string(operatorNumber),
         .finalStatus = finalStatus};
    return true;
}

bool SimulatedController::reportFromMemory(int point, std::string_view order, int64_t quantityMl,
                                           std::string_view operatorNumber, std::string_view position)
{
    // Reuses requestRelease's checks and filling, so the point must be idle and the fields must
    // fit; only then is status 1 overwritten with 6.
    if (form_ != StatusForm::List || !requestRelease(point, order, quantityMl, operatorNumber, position))
        return false;
    points_[point - 1].status = kFromMemory;
    return true;
}

std::optional<std::string> SimulatedController::answer(const GatewayTelegram& telegram, std::string_view date,
                                                       std::string_view time, std::string* note)
{
    if (silent_)
        return std::nullopt;
    switch (telegram.type) {
    case 'T': {
        // The body is built before advancing, so each answer shows the state at the poll; the
        // first poll after a release shows 0 ml.
        std::string body = statusBody(date, time);
        advanceDispensing();
        return body;
    }
    case 'F':
        return onRelease(telegram, note);
    case 'L':
        return onClear(telegram, note);
    default:
        return std::nullopt;
    }
}

std::string SimulatedController::statusBody(std::string_view date, std::string_view time) const
{
    std::vector<PointState> states;
    for (int i = 0; i < pointCount(); ++i) {
        const SimulatedPoint& p = points_[i];
        // The list form leaves out idle points and reports at most nine busy ones, taken in point
        // order. The four-point form always reports all four points, idle ones included.
        if (form_ == StatusForm::List && (p.status == kIdle || states.size() == 9))
            continue;
        states.push_back({.point = i + 1,
                          .status = p.status,
                          .order = p.order,
                          .position = p.position,
                          .quantityMl = p.quantityMl,
                          .operatorField = p.operatorNumber});
    }
    return form_ == StatusForm::FourPoint ? FourPointStatusBody(address_, states, date, time)
                                          : ListStatusBody(address_, states, date, time);
}

// Called after each status answer, so the gateway sees every step of the quantity.
void SimulatedController::advanceDispensing()
{
    for (SimulatedPoint& p : points_) {
        if (p.status != kDispensing)
            continue;
        // A point that has reached its target changes to its final status one poll later. With
        // target 5000 and 4 polls, the answers show 0, 1250, 2500, 3750, 5000 with status 2, and
        // status 3 from the sixth poll on. A target below 4 ml grows by 1 per poll.
        if (p.quantityMl >= p.targetMl) {
            p.status = p.finalStatus;
            continue;
        }
        const int64_t step = std::max<int64_t>(1, p.targetMl / kDispensePolls);
        p.quantityMl = std::min(p.targetMl, p.quantityMl + step);
        // An interrupted dispensing stops once half the target is reached: target 2000 reaches
        // 1000 after two advances and switches to status 5, and since its status is no longer 2 it
        // is not advanced again.
        if (p.finalStatus == kInterrupted && p.quantityMl * 2 >= p.targetMl)
            p.status = kInterrupted;
    }
}

SimulatedPoint* SimulatedController::findPoint(std::string_view order, bool (*statusMatches)(int))
{
    // The lowest-numbered matching point wins when two points hold the same order.
    for (int i = 0; i < pointCount(); ++i)
        if (statusMatches(points_[i].status) && OrderDigits(points_[i].order) == OrderDigits(order))
            return &points_[i];
    return nullptr;
}

std::string SimulatedController::onRelease(const GatewayTelegram& telegram, std::string* note)
{
    SimulatedPoint* p = findPoint(telegram.order, IsRequest);
    // Only a point waiting in status 1 can be released or refused; anything else gets 'v' and no
    // state changes.
    if (!p) {
        if (note)
            *note = "no request for this order: acknowledged with v";
        return AcknowledgeBody(address_, 'v');
    }
    // Flag '0' refuses the request and resets the point; any other flag value releases it.
    if (telegram.flag == '0') {
        *p = Idle();
        if (note)
            *note = "refused: the point returns to idle";
        return AcknowledgeBody(address_, 'l');
    }
    p->status = kDispensing;
    p->quantityMl = 0;
    if (note)
        *note = "released: dispensing starts";
    // The 'f' acknowledgement repeats the gateway's order text, not the point's zero-filled copy.
    return AcknowledgeBody(address_, 'f', telegram.order);
}

std::string SimulatedController::onClear(const GatewayTelegram& telegram, std::string* note)
{
    if (SimulatedPoint* p = findPoint(telegram.order, IsFinished)) {
        *p = Idle();
        if (note)
            *note = "cleared: the point is idle";
    } else if (note) {
        *note = "nothing to clear for this order";
    }
    // A clear telegram is acknowledged with 'l' whether or not a point matched.
    return AcknowledgeBody(address_, 'l');
}

}  // namespace korvel::dvxpeer
