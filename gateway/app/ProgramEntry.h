#pragma once
// From process start to the running main form and back: command line, data root, single
// instance, the form and its ports, and the orderly stop. Shared by the window and the
// headless run.

#include "order/FrmMain.h"
#include "app/NetworkClock.h"
#include "app/QualityLookup.h"
#include "app/ServicesFormPort.h"
#include "app/SerialLinkWiring.h"
#include "app/SimulationHostPort.h"
#include "app/ShellPorts.h"
#include "app/WlanHostPort.h"
#include "app/WlanTabWiring.h"
#include "check/ConnectionCheck.h"
#include "serial/F_FormVerbindung.h"
#include "serial/FrmSimlation.h"
#include "wlan/FrmConfigWLAN.h"
#include "wlan/UnitUDP.h"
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
    bool check = false;  // the connection test, then end
    QString error;       // set when the command line is not understood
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
    // The services form, also the window "Aufträge".
    TFormVelmar& servicesForm() { return *velmar_; }
    StartOnce& startOnce() { return *startOnce_; }
    // The WLAN link (its network explorer) and the WLAN configuration dialog for the window.
    TFormUDP& wlanLink() { return *udp_; }
    TFormConfigWLAN& configWlan() { return *configWlan_; }
    WlanTabWiring& wlanTab() { return *wlanTab_; }
    // The controller simulator ("Simulatron" in debug mode).
    TFormSimulation& simulation() { return *simulation_; }
    // The connection test's settings, with the running links' own state.
    check::CheckConfig ConnectionCheckConfig() const;
    // FormDestroy and the form's end.
    void stop();

private:
    // The services form with the network configuration of the settings file.
    void AddServicesForm(FrmMainPorts& ports);
    // The serial link form with its view of the main form; the form is its order heart.
    void AddSerialLink(FrmMainPorts& ports);
    // The WLAN meter link with its view of the main form and its tab.
    void AddWlanLink(FrmMainPorts& ports, const DataFolders& folders);
    // The controller simulator between the links it feeds and the main form's button.
    void AddSimulation();

    GatewayOptions options_;
    std::unique_ptr<StartOnce> startOnce_;
    std::unique_ptr<NetworkClock> networkClock_;  // the library's clock hook outlives its services
    std::unique_ptr<TFormVelmar> velmar_;         // outlives the main form, which stops its services
    std::unique_ptr<ServicesFormPort> servicesPort_;
    std::unique_ptr<DatabaseQualityLookup> qualities_;
    std::unique_ptr<TFormMain> form_;
    std::unique_ptr<ShellPorts> shellPorts_;
    // The controller line; goes before the main form it reports to.
    std::unique_ptr<MainFormSerialHost> serialHost_;
    std::unique_ptr<TFormVerbindung> verbindung_;
    // The WLAN meter link; goes before the main form whose lists it fills.
    std::unique_ptr<WlanHostPort> wlanHost_;
    std::unique_ptr<TFormUDP> udp_;
    std::unique_ptr<TFormConfigWLAN> configWlan_;
    std::unique_ptr<WlanTabWiring> wlanTab_;
    std::unique_ptr<SimulationHostPort> simulationHost_;
    std::unique_ptr<TFormSimulation> simulation_;
    int exitCode_ = 0;
};

// The headless run until SIGTERM or SIGINT; returns the exit code.
int RunHeadless(int& argc, char** argv, const GatewayOptions& options);

}  // namespace korvel
