#pragma once
// State of a ListViewActiveOrders row (see order/OrderLife.h). The letters are what the list
// view shows and what "Orderlist.dat" stores; the code uses the enum.

#include <QString>

#include <optional>

namespace korvel {

enum class ActiveRowState {
    Released,    // "A": released, the device has not started
    Running,     // "D": the device reported the order active
    ResultOwed,  // "R": ended or interrupted; the network has not received the result
};

inline QString ActiveRowLetter(ActiveRowState state)
{
    switch (state) {
    case ActiveRowState::Released:
        return QStringLiteral("A");
    case ActiveRowState::Running:
        return QStringLiteral("D");
    case ActiveRowState::ResultOwed:
        break;
    }
    return QStringLiteral("R");
}

// Nothing for a letter that is none of the three (a hand-edited file).
inline std::optional<ActiveRowState> ActiveRowStateOf(const QString& letter)
{
    if (letter == u"A")
        return ActiveRowState::Released;
    if (letter == u"D")
        return ActiveRowState::Running;
    if (letter == u"R")
        return ActiveRowState::ResultOwed;
    return std::nullopt;
}

}  // namespace korvel
