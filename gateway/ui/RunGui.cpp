/*
 * Runs the gateway with its Qt window. It sets up the application, the log and the widget dialog
 * backend, then starts the program. If start fails, it returns the program's exit code. Otherwise
 * it builds the main window and its companion windows, runs the event loop, stops the program and
 * returns the loop's code. The windows live in an inner scope, so they are destroyed before
 * program.stop() and before the dialog backend is cleared.
 */
#include "ui/RunGui.h"

#include "platform/Dialogs.h"
#include "shell/ApplicationEvents.h"
#include "shell/StopSignals.h"
#include "shell/Unit_Console.h"
#include "ui/ConnectionCheckPanel.h"
#include "ui/MainWindow.h"
#include "ui/SimulationWindow.h"
#include "ui/OrderListWindow.h"
#include "ui/WidgetDialogs.h"
#include "ui/WlanWindows.h"

#include <QApplication>

#include <cstdio>

namespace korvel {

int RunGui(int& argc, char** argv, const GatewayOptions& options)
{
    ExceptionCatchingApplication<QApplication> app(argc, argv);
    // The window may sit in the tray; only a confirmed close ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    Dialogs::setLogger([](const QString& line) { WriteLog(line); });
    Dialogs::setBackend(std::make_unique<WidgetDialogs>());
    GatewayProgram program(options);
    if (!program.start()) {
        // The dialog backend is cleared on the failure path as well.
        Dialogs::setBackend(nullptr);
        return program.exitCode();
    }
    TFormMain& form = program.form();
    int code = 0;
    {
        MainWindow window(form);
        window.setPageBuilder(form.TabSheetGateway,
                              GatewayPageWithConnectionCheck([&program] { return program.ConnectionCheckConfig(); }));
        InstallWlanWindows(window, program);
        BuildSimulationWindow(window, program.simulation());
        OrderListWindow orders(program.servicesForm(), &window);
        QObject::connect(&program.startOnce(), &StartOnce::raiseRequested, &window, &MainWindow::raiseWindow);
        // A stop signal closes the main form without the usual confirmation.
        InstallStopSignals([&form] { form.CloseWithoutQuestion(); });
        // Shown first in any case; "start minimised" hides it to the tray half a second later.
        window.show();
        std::fprintf(stderr, "Korvel: window open, data root %s\n", form.DataRoot.toLocal8Bit().constData());
        // exec returns only after an explicit quit, because closing the last window does not quit.
        code = app.exec();
    }
    program.stop();
    Dialogs::setBackend(nullptr);
    return code;
}

}  // namespace korvel
