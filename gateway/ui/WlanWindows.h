#pragma once
// The WLAN link's own windows: the network explorer (shown from the WLAN tab in debug
// mode) and the modal "WLAN" configuration dialog.

class QDialog;
class QWidget;

namespace korvel {

class GatewayProgram;
class NetworkExplorer;
class TFormConfigWLAN;

// A tool window that follows the explorer's visibility, placed above the main window.
QWidget* BuildNetworkExplorerWindow(QWidget& mainWindow, NetworkExplorer& explorer);
QDialog* BuildConfigWlanDialog(QWidget& mainWindow, TFormConfigWLAN& config);
// Both, with the WLAN tab's "WLAN-Setup" opening the dialog.
void InstallWlanWindows(QWidget& mainWindow, GatewayProgram& program);

}  // namespace korvel
