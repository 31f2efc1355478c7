#pragma once
// The WLAN link's own windows: the network explorer (shown from the WLAN tab in debug
// mode) and the modal "WLAN" configuration dialog.

class QWidget;

namespace korvel {

class GatewayProgram;

void InstallWlanWindows(QWidget& mainWindow, GatewayProgram& program);

} // namespace korvel
