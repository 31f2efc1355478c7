/*
 * Turns the command line into GatewayOptions and runs the gateway from start to stop. start() sets
 * the data folders and debug log, takes the single-instance guard, then builds the main form and
 * each link, fills FrmMainPorts step by step and hands them to the form before FormCreate. The Add
 * steps run in a fixed order because later ones use objects made earlier. stop() frees the same
 * objects in a chosen order and then gives the library a short time for its own events.
 * RunHeadless puts both around a core event loop with service-manager notifications.
 */
#include "app/ProgramEntry.h"

#include "app/ServiceNotify.h"
#include "platform/Dialogs.h"
#include "serial/DvxTelegram.h"
#include "shell/ApplicationEvents.h"
#include "shell/DataFolders.h"
#include "shell/StopSignals.h"
#include "shell/UnitDef.h"
#include "shell/UnitUserGlobalIniDatei.h"
#include "shell/Unit_Console.h"

#include <QElapsedTimer>

#include <cstdio>

namespace korvel {

namespace {

// How long stop() keeps turning the event loop after the services form is destroyed, so the
// library can finish its logout and release.
constexpr int kServiceEndMs = 200;

void printLine(const QString& line)
{
    // Written to stderr in the local 8-bit encoding, so it reaches a terminal even when the debug
    // log does not echo to the console.
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

}  // namespace

GatewayOptions ParseGatewayOptions(const QStringList& arguments)
{
    GatewayOptions options;
    // Starts at 1 to skip the program name. Each unknown argument overwrites error, so only the
    // last one is reported, while arguments starting with -platform or -style are skipped as Qt's
    // own. A bare --data-root as the last argument has no value and lands in the last branch:
    // error becomes "unknown argument: --data-root".
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--headless"))
            options.headless = true;
        else if (a == QLatin1String("--data-root") && i + 1 < arguments.size())
            options.dataRoot = arguments[++i];
        else if (a.startsWith(QLatin1String("--data-root=")))
            options.dataRoot = a.mid(12);
        else if (a == QLatin1String("--log-file"))
            options.logFile = true;
        else if (a == QLatin1String("--log-console"))
            options.logConsole = true;
        else if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            options.help = true;
        else if (a == QLatin1String("--version"))
            options.version = true;
        else if (a == QLatin1String("--check"))
            options.check = true;
        else if (!a.startsWith(QLatin1String("-platform")) && !a.startsWith(QLatin1String("-style")))
            options.error = QStringLiteral("unknown argument: ") + a;
    }
    return options;
}

QString GatewayUsage()
{
    return QStringLiteral(
        "Usage: Korvel [--headless] [--data-root DIR] [--log-file] [--log-console] [--check] [--version]\n"
        "  --headless      run without a window (service); stops on SIGTERM/SIGINT\n"
        "  --data-root DIR folder for settings, language files, database and debug files\n"
        "                  (default: $KORVEL_DATA_ROOT, else the machine's data folder + \"Korvel RVL\")\n"
        "  --log-file      write the daily debug file from the start\n"
        "  --log-console   echo the debug log to the console\n"
        "  --check         test the links to the workshop network, the DVX line and the WLAN units\n"
        "                  and name the first failing layer of each; exit code 0 when all pass\n"
        "  --version       print the program version");
}

QString GatewayVersion()
{
    return QString::fromLatin1(kApplicationTitle) + QLatin1Char(' ') + QString::fromLatin1(kProgramVersion);
}

GatewayProgram::GatewayProgram(const GatewayOptions& options)
    : options_(options)
{
}

GatewayProgram::~GatewayProgram() = default;

bool GatewayProgram::start()
{
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    // The folders and the debug log are set up before the single-instance guard, so even the
    // "already running" line goes to this data root's debug file.
    const DataFolders folders = DataFolders::forRoot(ResolveDataRoot(options_.dataRoot));
    SetUserFolders(folders);
    DebugLog& log = DebugLog::instance();
    log.setFolder(folders.DirUserDebugFiles);
    log.setSaveFile(options_.logFile);
    log.setConsole(options_.logConsole);

    startOnce_ = std::make_unique<StartOnce>(folders.DataRoot);
    // A failed acquire with an empty error means another instance holds the guard: log it, tell
    // the user, end with exit code 2. A non-empty error means the guard itself could not be used.
    if (!startOnce_->acquire()) {
        if (startOnce_->error().isEmpty()) {
            WriteLog(QStringLiteral("Programm läuft schon->HALT"));
            Dialogs::messageBox(QStringLiteral("Programm läuft schon"), QString::fromLatin1(kProgramCaption));
            exitCode_ = kExitAlreadyRunning;
            return false;
        }
        // An unusable data root must not keep the gateway from its work; it runs unguarded.
        printLine(QStringLiteral("Korvel: ") + startOnce_->error());
        WriteLog(QStringLiteral("StartOnce:") + startOnce_->error());
    }

    // Here a second start only leads to a log line.
    QObject::connect(startOnce_.get(), &StartOnce::raiseRequested, startOnce_.get(),
                     [] { WriteLog(QStringLiteral("StartOnce:zweiter Start, Fenster nach vorn")); });

    // The form exists before any port object, since each of them keeps a reference to it.
    form_ = std::make_unique<TFormMain>();
    shellPorts_ = std::make_unique<ShellPorts>(*form_);
    // Ports() gives the form's current set, each Add step fills its own members, and SetPorts
    // hands the completed set back only after all of them, before FormCreate uses it.
    FrmMainPorts ports = form_->Ports();
    shellPorts_->AddTo(ports);
    AddServicesForm(ports);
    AddSerialLink(ports);
    AddWlanLink(ports, folders);
    // Must follow AddSerialLink and AddWlanLink: it dereferences verbindung_ and udp_ and hooks
    // itself into their hosts.
    AddSimulation();
    // velmar_ is made by AddServicesForm, so this line needs that step to have run.
    velmar_->SetUserDataDir(folders.DirUserData);
    form_->LanguageForms << velmar_.get();
    form_->SetPorts(ports);
    form_->SetFolders(folders);
    // Exceptions are reported to the form while it exists; stop() clears this reporter before the
    // form is freed.
    SetExceptionReporter([form = form_.get()](const QObject* sender, const QString& type, const QString& message) {
        form->ApplicationEventsException(sender, type, message);
    });
    form_->FormCreate();
    return true;
}

check::CheckConfig GatewayProgram::ConnectionCheckConfig() const
{
    // A fresh config is read from the settings file at each call.
    check::CheckConfig config = check::CheckConfig::FromSettings(SettingsFilePath());
    // The line and the UDP port are the gateway's own: read their state, never open them twice.
    config.live.dvx = [link = verbindung_.get()] {
        check::LiveLinks::Dvx state;
        state.portOpen = link && link->PortOpen();
        for (int a = 1; link && a <= dvx::kMaxAddress; ++a)
            state.controllersOnline += link->OnlineState(a) == 0 ? 1 : 0;
        return state;
    };
    config.live.udpBound = [udp = udp_.get()] { return udp && udp->Active(); };
    return config;
}

void GatewayProgram::AddServicesForm(FrmMainPorts& ports)
{
    velmar_ = std::make_unique<TFormVelmar>();
    velmar_->SetLog([](const QString& line) { WriteLog(line); });
    velmar_->SetWmQov([form = form_.get()](const TQovEventMessage& m) { form->WmQov(m.Event, m.Service); });
    TQovSimpleService3::SetExceptionHandler(
        [](const QString& type, const QString& message) { ReportException(nullptr, type, message); });
    // Made and installed before any service starts, and as a member declared before velmar_ it is
    // destroyed after it, so the hook stays valid while services can still offer a time.
    networkClock_ = std::make_unique<NetworkClock>(NetworkClock::SetAllowedBySettings());
    networkClock_->Install();
    const NetworkConfig network = NetworkConfig::FromSettings();
    velmar_->QovControl31->setAddress(network.address);  // the order list finds the same manager
    velmar_->QovControl31->ServiceKey = network.orderKey;
    servicesPort_ = std::make_unique<ServicesFormPort>(*velmar_, network);
    ports.orderService = servicesPort_.get();
    // The database is asked for at each lookup; while it is closed the lookup gets null and
    // answers empty.
    qualities_ = std::make_unique<DatabaseQualityLookup>([form = form_.get()]() -> SqliteDatabase* {
        return form->Database.isOpen() ? &form->Database.main() : nullptr;
    });
    ports.qualities = qualities_.get();
}

void GatewayProgram::AddSerialLink(FrmMainPorts& ports)
{
    serialHost_ = std::make_unique<MainFormSerialHost>(*form_);
    // The link reads its own settings from the settings file, and the main form becomes its order
    // heart.
    verbindung_ = std::make_unique<TFormVerbindung>(*serialHost_, SettingsFilePath());
    verbindung_->SetOrderHeart(form_.get());
    ports.serialLink = verbindung_.get();
}

void GatewayProgram::AddWlanLink(FrmMainPorts& ports, const DataFolders& folders)
{
    wlanHost_ = std::make_unique<WlanHostPort>(*form_);
    udp_ = std::make_unique<TFormUDP>(*wlanHost_, *form_);
    // Its saved state lives in the user data folder of this data root.
    udp_->SetStateFolder(folders.DirUserData);
    configWlan_ = std::make_unique<TFormConfigWLAN>();
    wlanTab_ = std::make_unique<WlanTabWiring>(*form_, *udp_, *configWlan_);
    ports.wlanLink = udp_.get();
}

void GatewayProgram::AddSimulation()
{
    simulationHost_ = std::make_unique<SimulationHostPort>(*form_, *verbindung_, *udp_);
    simulation_ = std::make_unique<TFormSimulation>(*simulationHost_);
    // Both hosts forward to the simulator; the serial host's QPointer lets it drop data once the
    // simulator is gone.
    serialHost_->SetSimulation(simulation_.get());
    wlanHost_->SetSimulation(simulation_.get());
    form_->LanguageForms << simulation_.get();
    QObject::connect(form_->ButtonSimulator, &TButton::onClick, simulation_.get(), &TFormSimulation::toggle);
}

void GatewayProgram::stop()
{
    // Nothing to undo when start() returned before making the form; a second call also returns
    // here, since form_ is reset below.
    if (!form_)
        return;
    // The simulator leaves the language list before it is freed, so the form never reaches a
    // deleted object through it.
    form_->LanguageForms.removeAll(simulation_.get());
    simulation_.reset();  // it feeds the links: gone before them
    simulationHost_.reset();
    verbindung_.reset();  // writes the controllers' on-line states
    // FormDestroy runs after the serial link is gone but while the WLAN link still exists.
    form_->FormDestroy();
    // The WLAN link ends before the form whose lists it fills: workers finish, registry saved.
    wlanTab_->SaveSettings();
    wlanTab_.reset();
    configWlan_.reset();
    udp_.reset();
    // Cleared before form_ is freed, because the reporter calls into the form through a raw
    // pointer.
    SetExceptionReporter({});
    form_.reset();
    // velmar_ outlives the form, and its WmQov callback holds the freed form's pointer, so it is
    // cleared before FormDestroy and the event loop below can call it.
    velmar_->SetWmQov({});
    velmar_->FormDestroy();
    // The library ends its services from its own events (logout, then release): give them
    // their turn before the process goes.
    QElapsedTimer waited;
    waited.start();
    // Turns the loop in slices of at most 20 ms until 200 ms have passed, whether or not the
    // library had work.
    while (waited.elapsed() < kServiceEndMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

int RunHeadless(int& argc, char** argv, const GatewayOptions& options)
{
    ExceptionCatchingApplication<QCoreApplication> app(argc, argv);
    // A headless dialog cannot be seen, so each one becomes a log line, plus a stderr line when
    // the log does not echo to the console already.
    Dialogs::setLogger([](const QString& line) {
        WriteLog(line);
        if (!DebugLog::instance().console())
            printLine(line);  // nobody sees a headless dialog otherwise
    });
    GatewayProgram program(options);
    // A false start, such as a second instance, ends with the program's exit code, for example 2.
    if (!program.start())
        return program.exitCode();
    TFormMain& form = program.form();
    // Queued, so quit runs after FormClosed's handlers return rather than inside the closing form.
    QObject::connect(&form, &TFormMain::FormClosed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // SIGTERM and SIGINT close the form without asking, rather than ending the process at once.
    InstallStopSignals([&form] { form.CloseWithoutQuestion(); });
    form.FormShow();
    printLine(QStringLiteral("Korvel: running headless, data root ") + form.DataRoot);
    ServiceNotify service;
    // Ready goes out only once the form is shown, and Stopping as soon as the loop ends, before
    // the teardown.
    service.Ready();
    const int code = app.exec();
    service.Stopping();
    program.stop();
    printLine(QStringLiteral("Korvel: stopped"));
    return code;
}

}  // namespace korvel
