// dvx-peer: stands in for up to 36 DVX controllers on one RS-485 line.
//
//   dvx-peer [--port DEVICE] [--baud N] [--controllers 1:t,2:i] [--script FILE] [--control] [--verbose]
//   dvx-peer --demo
//
// Without --port it opens a pseudo-terminal and prints the device path for the
// gateway as its first output line. With --control, script steps written to its standard
// input run as they arrive, after the script.

#include "ControlChannel.h"
#include "ControllerLine.h"
#include "DemoMaster.h"
#include "DvxPeer.h"
#include "LinePort.h"
#include "PeerScript.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace korvel::dvxpeer;

namespace {

const char* const kDemoScript = R"(
wait 900
request 1 2 12345 5000 7
wait 3600
request 2 10 4711 2000 12 pos=1
wait 1400
memory 2 3 815 1500 3 pos=2
wait 1400
silent 2
wait 3600
quit
)";

QTextStream& Out()
{
    // One stream shared by every Print keeps output in order; Qt::endl flushes each line, so a
    // process reading stdout sees the device path at once.
    static QTextStream out(stdout);
    return out;
}

void Print(const QString& text)
{
    Out() << text << Qt::endl;
}

// Setup errors exit with 2, apart from the 1 used for format violations.
int Fail(const QString& text)
{
    QTextStream(stderr) << "dvx-peer: " << text << Qt::endl;
    return 2;
}

int RunDemo(QCoreApplication& app, int baud)
{
    ControllerLine line;
    line.add(1, StatusForm::FourPoint);
    line.add(2, StatusForm::List);
    LinePort peerEnd;
    LinePort gatewayEnd;
    QString error;
    // The peer end must be opened first, because the gateway end opens the device path it reports;
    // both sides of the line then live in this one process.
    if (!peerEnd.openPseudoTerminal(&error) || !gatewayEnd.openDevice(peerEnd.devicePath(), 0, &error))
        return Fail(error);

    DvxPeer peer(line, peerEnd);
    peer.setBaud(baud);
    DemoMaster gateway(gatewayEnd, {1, 2});
    gateway.setKnownOrders({"12345"});

    QElapsedTimer clock;
    clock.start();
    auto stamped = [&clock](const QString& text) {
        // Elapsed seconds with three decimals in a six-wide field: 1500 ms gives " 1.500 s  ..."
        // before the message.
        Print(QStringLiteral("%1 s  %2").arg(clock.elapsed() / 1000.0, 6, 'f', 3).arg(text));
    };
    // Peer messages get "** " to tell the controller side from the gateway side, as the legend
    // printed below explains.
    QObject::connect(&peer, &DvxPeer::logLine, [&](const QString& t) { stamped("** " + t); });
    QObject::connect(&gateway, &DemoMaster::logLine, stamped);
    // The script's quit step ends the event loop; the gateway is stopped once exec returns, before
    // the summary is printed.
    QObject::connect(&peer, &DvxPeer::quitRequested, &app, &QCoreApplication::quit);

    Print("DVX controller line: demonstration");
    Print("The peer plays two DVX controllers on the pseudo-terminal " + peerEnd.devicePath() +
          ": address 1 answers polls in the four-point form \"t\", address 2 in the list form \"i\".");
    Print("A small stand-in for the gateway polls them every 200 ms, releases order 12345, refuses orders "
          "it does not know and clears every finished dispensing.");
    Print("Lines starting with ** are what happens at the controllers. Repeated identical poll answers are not shown.");
    Print("");

    std::string scriptError;
    peer.runScript(ParseScript(kDemoScript, &scriptError));
    gateway.start();
    app.exec();
    gateway.stop();

    Print("");
    Print(QStringLiteral("Summary: the gateway side sent %1 telegrams and got %2 answers, %3 time-outs, "
                         "%4 undecodable answers; the peer found %5 format violations.")
              .arg(gateway.sent())
              .arg(gateway.answers())
              .arg(gateway.timeouts())
              .arg(gateway.errors())
              .arg(peer.violations()));
    // Only undecodable answers and format violations fail the run; time-outs are not counted, so
    // those caused by the script's silent step do not fail it.
    return gateway.errors() == 0 && peer.violations() == 0 ? 0 : 1;
}

}  // namespace

// Without --demo, the program runs controllers from --controllers, with an optional script and
// stdin control, on a real port or a new pseudo-terminal.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("dvx-peer");
    QCommandLineParser parser;
    parser.setApplicationDescription("Stands in for up to 36 DVX dispensing controllers on one RS-485 line.");
    parser.addHelpOption();
    parser.addOptions({
        {"port", "Serial device to use instead of a new pseudo-terminal.", "device"},
        {"baud", "Pace answers by the line's byte time at this rate (and set a real port to it).", "rate"},
        {"controllers", "Controllers as ADDRESS:FORM list, FORM t (four points) or i (list).", "list", "1:t"},
        {"script", "Script of mechanics' actions (see PeerScript.h).", "file"},
        {"control", "Take further script steps from standard input, one per line, as they arrive."},
        {"verbose", "Log every telegram and answer."},
        {"demo", "Run the built-in demonstration with a stand-in gateway and end."},
    });
    parser.process(app);

    // Zero means no --baud was given and is passed on as such to the port and the peer.
    int baud = 0;
    if (parser.isSet("baud")) {
        bool ok = false;
        baud = parser.value("baud").toInt(&ok);
        if (!ok || baud <= 0)
            return Fail("--baud needs a positive number");
    }
    // --demo returns before --controllers, --script, --port and --control are read, so with --demo
    // only --baud has an effect.
    if (parser.isSet("demo"))
        return RunDemo(app, baud);

    ControllerLine line;
    std::string error;
    // The default list "1:t" gives one four-point controller at address 1.
    if (!AddControllers(line, parser.value("controllers").toStdString(), &error))
        return Fail(QString::fromStdString(error));
    std::vector<ScriptStep> steps;
    if (parser.isSet("script")) {
        QFile file(parser.value("script"));
        if (!file.open(QIODevice::ReadOnly))
            return Fail("cannot read " + file.fileName() + ": " + file.errorString());
        steps = ParseScript(file.readAll().toStdString(), &error);
        // ParseScript sets the error only on failure, so this check tells a bad script from an
        // empty one.
        if (!error.empty())
            return Fail(file.fileName() + ": " + QString::fromStdString(error));
    }

    LinePort port;
    QString portError;
    // Only a real device is given the rate; a new pseudo-terminal is opened without one.
    const bool opened = parser.isSet("port") ? port.openDevice(parser.value("port"), baud, &portError)
                                             : port.openPseudoTerminal(&portError);
    if (!opened)
        return Fail(portError);
    // The device path is printed before anything else, so a gateway started by a wrapper can read
    // it from the first line.
    Print(port.devicePath());

    DvxPeer peer(line, port);
    peer.setBaud(baud);
    peer.setLogTelegrams(parser.isSet("verbose"));
    QObject::connect(&peer, &DvxPeer::logLine, [](const QString& t) { Print(t); });
    QObject::connect(&peer, &DvxPeer::quitRequested, &app, &QCoreApplication::quit);
    QObject::connect(&port, &LinePort::failed, [](const QString& t) { Print("line: " + t); });
    // The script is handed over before the event loop starts.
    peer.runScript(std::move(steps));
    std::unique_ptr<ControlChannel> control;
    if (parser.isSet("control")) {
        control = std::make_unique<ControlChannel>();
        // Steps typed on stdin are appended to the peer's steps, so they run after the script.
        QObject::connect(control.get(), &ControlChannel::stepsArrived, &peer, &DvxPeer::appendSteps);
        QObject::connect(control.get(), &ControlChannel::logLine, [](const QString& t) { Print(t); });
    }
    app.exec();
    // Exits with 1 when the peer found format violations in what the gateway sent, 0 otherwise.
    return peer.violations() == 0 ? 0 : 1;
}
