#pragma once
// Calls back when a widget gains or loses the focus: the "enter" and "exit" events of
// fields and buttons (field copy, a save button's caption going back).

#include <QWidget>

#include <functional>

namespace korvel {

void OnFocusChange(QWidget* widget, std::function<void()> entered, std::function<void()> left);

}  // namespace korvel
