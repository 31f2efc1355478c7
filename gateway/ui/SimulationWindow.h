#pragma once
// The window of the controller simulator, shown and hidden by the main form's
// "Simulatron" button.

class QWidget;

namespace korvel {

class TFormSimulation;

// A tool window that follows the form's visibility; its closing hides the form.
QWidget* BuildSimulationWindow(QWidget& mainWindow, TFormSimulation& simulation);

}  // namespace korvel
