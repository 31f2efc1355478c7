#pragma once
// One builder per page of the main window. A later part replaces a page by registering
// its own builder for that page (MainWindow::setPageBuilder).

#include <QWidget>

namespace korvel {

class GatewayStatus;
class TFormMain;

// With a status model the tab shows the status page beside the gateway's facts.
QWidget* BuildGatewayTab(TFormMain& form, GatewayStatus* status = nullptr);
QWidget* BuildNetworkTab(TFormMain& form);
QWidget* BuildSettingsTab(TFormMain& form);
QWidget* BuildWlanTab(TFormMain& form);
QWidget* BuildMonitorTab(TFormMain& form);
QWidget* BuildOrderListTab(TFormMain& form);

}  // namespace korvel
