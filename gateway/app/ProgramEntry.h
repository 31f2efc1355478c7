#pragma once
// From process start to the running main form and back: command line, data root, single
// instance, the form and its ports, and the orderly stop. Shared by the window and the
// headless run.

#include "order/FrmMain.h"
#include "app/QualityLookup.h"
#include "app/ServicesFormPort.h"
#include "app/ShellPorts.h"
#include "shell/UnitStartOnce.h"

#include <QCoreApplication>
#include <QStringList>

#include <memory>

namespace korvel {

struct GatewayOptions {
    bool headless = false;
    QString dataRoot;
    bool logFile = false;     // "Save Console" from the start
    bool logConsole = false;  // "DebugConsole" from the start
    bool help = false;
    bool version = false;
    QString error;            // set when the command line is not understood
};

GatewayOptions ParseGatewayOptions(const QStringList& arguments);
QString GatewayUsage();
// "Korvel" and the program version, as --version prints it.
QString GatewayVersion();

// Exit code of a second start while the gateway already runs.
inline constexpr int kExitAlreadyRunning = 2;

class GatewayProgram {
public:
    explicit GatewayProgram(const GatewayOptions& options);
    ~GatewayProgram();

    // Folders, single instance, form creation (FormCreate). False when this process must
    // end at once, with exitCode().
    bool start();
    int exitCode() const { return exitCode_; }

    TFormMain& form() { return *form_; }
    StartOnce& startOnce() { return *startOnce_; }
    // FormDestroy and the form's end.
    void stop();

private:
    // The services form with the network configuration of the settings file.
    void AddServicesForm(FrmMainPorts& ports);

    GatewayOptions options_;
    std::unique_ptr<StartOnce> startOnce_;
    std::unique_ptr<TFormVelmar> velmar_;  // outlives the main form, which stops its services
    std::unique_ptr<ServicesFormPort> servicesPort_;
    std::unique_ptr<DatabaseQualityLookup> qualities_;
    std::unique_ptr<TFormMain> form_;
    std::unique_ptr<ShellPorts> shellPorts_;
    int exitCode_ = 0;
};

// The headless run until SIGTERM or SIGINT; returns the exit code.
int RunHeadless(int& argc, char** argv, const GatewayOptions& options);

} // namespace korvel
