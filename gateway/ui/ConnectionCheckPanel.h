#pragma once
// The connection test on the gateway page: a button that runs the test on the event loop
// (the window stays live) and the report under it, in the page's language.

#include "check/ConnectionCheck.h"

#include <QGroupBox>

#include <functional>

namespace korvel {

class TFormMain;

// config is taken at each click (settings may have changed); texts(number) gives the
// language file's text for the current language.
QGroupBox* BuildConnectionCheckGroup(std::function<check::CheckConfig()> config, std::function<QString(int)> texts,
                                     QWidget* parent);

// Puts the group on a page built by BuildGatewayTab, above its closing stretch; its texts
// follow the form's language.
void AddConnectionCheckToPage(QWidget& page, TFormMain& form, std::function<check::CheckConfig()> config);

// The gateway page with the connection test, for MainWindow::setPageBuilder.
std::function<QWidget*(TFormMain&)> GatewayPageWithConnectionCheck(std::function<check::CheckConfig()> config);

}  // namespace korvel
