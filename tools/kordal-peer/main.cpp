// kordal-peer: stands in for a Kordal or JYX WLAN unit.
//
//   kordal-peer [--gateway ADDR:PORT] [--from ADDR] [--source-port P] [--listen P[,P...]]
//               [--works N] [--type 3|4] [--product Q] [--blank] [--script FILE | --demo]
//
// Sends the script's messages from ADDR to the gateway, takes the gateway's answer lines on
// its source port and the --listen ports, checks each one and logs violations. Exit code:
// 0 when every expectation was met and no line broke the rules.

#include "KordalUnit.h"
#include "PeerScript.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

using namespace korvel::kordalpeer;

namespace {

// Used when --script is not given. It follows the grammar in PeerScript.h, and quantities are in
// ml, so 5250 is the 5.25 l named in the first say line and 400 is below the 0.5 l limit.
const char* const DemoScript = R"(
say a Kordal meter announces itself, asks for order 4712 (quality 013 at point 1) and reports 5.25 l
register
expect announce
request 4712 5250 pos=1 op=7 product=13 point=1
expect 2 4712 within=20000
wait 1000
dispense 4712 5250 pos=1 op=7 product=13 point=1
expect 3 4712 within=20000
say the same data again: only acknowledged
repeat
expect 3 4712
say a quantity below 0.5 l is neither reported nor acknowledged
dispense 4712 400 pos=1 op=7 product=13 point=1
expect-none 2000
quit
)";

void print(const QString& text)
{
    QTextStream(stdout) << text << Qt::endl;
}

// Exit code 2 marks a setup error, apart from 1, which means the script ran but had failures.
int fail(const QString& text)
{
    QTextStream(stderr) << "kordal-peer: " << text << Qt::endl;
    return 2;
}

// Fills gateway and port even from bad text, and the return value says whether both are usable.
bool parseHostPort(const QString& text, UnitConfig& config)
{
    const QString host = text.section(u':', 0, 0);
    bool ok = false;
    const uint port = text.section(u':', 1).toUInt(&ok);
    config.gateway = QHostAddress(host);
    config.gatewayPort = static_cast<quint16>(port);
    // The range is checked on the full unsigned value, so e.g. 70000 is rejected even though its
    // narrowed copy is already stored.
    return ok && port > 0 && port < 65536 && !config.gateway.isNull();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A WLAN unit (Kordal, JYX) for tests, demonstrations and service."));
    parser.addHelpOption();
    parser.addOptions({
        {"gateway", "Gateway address and UDP port.", "ADDR:PORT", "127.0.0.1:64936"},
        {"from", "The unit's own address.", "ADDR", "127.0.0.2"},
        {"source-port", "UDP source port; answers are taken here too (0: any).", "P", "0"},
        {"listen", "Further TCP ports for answers (released answers go to the gateway's port).", "P,P"},
        {"works", "Works number.", "N", "4711"},
        {"type", "Unit type: 3 Kordal, 4 JYX.", "T", "3"},
        {"product", "Product number of the announcement.", "Q", "11"},
        {"blank", "Blank-separated messages instead of \"@\"."},
        {"script", "Script file (see PeerScript.h); default: the demonstration.", "FILE"},
    });
    parser.process(app);

    // Every option that has a default in the parser yields a value even when it is not given.
    UnitConfig config;
    if (!parseHostPort(parser.value("gateway"), config))
        return fail(QStringLiteral("--gateway needs ADDR:PORT"));
    config.from = QHostAddress(parser.value("from"));
    // toUInt gives 0 for a non-number, which means any free port.
    config.sourcePort = static_cast<quint16>(parser.value("source-port").toUInt());
    // Empty items from doubled commas are skipped; an item that is not a number becomes port 0.
    for (const QString& p : parser.value("listen").split(u',', Qt::SkipEmptyParts))
        config.extraListenPorts.push_back(static_cast<quint16>(p.toUInt()));
    config.identity.works = parser.value("works");
    config.identity.type = parser.value("type").toInt();
    config.identity.product = parser.value("product").toInt();
    config.blankSeparated = parser.isSet("blank");

    // The built-in text is read as Latin-1, a script file as UTF-8.
    QString scriptText = QString::fromLatin1(DemoScript);
    if (parser.isSet("script")) {
        QFile file(parser.value("script"));
        if (!file.open(QIODevice::ReadOnly))
            return fail(file.fileName() + QStringLiteral(": ") + file.errorString());
        scriptText = QString::fromUtf8(file.readAll());
    }
    QString error;
    // The script is parsed before any socket is bound, so a bad script exits without touching the
    // network.
    auto steps = ParseScript(scriptText, &error);
    if (!steps)
        return fail(error);

    KordalUnit unit(config);
    if (!unit.start(&error))
        return fail(error);
    // Shows the port actually bound, which differs from --source-port when that was 0.
    print(QStringLiteral("kordal-peer: unit %1 at %2, answers on port %3")
              .arg(config.identity.works, config.from.toString())
              .arg(unit.sourcePort()));
    ScriptRunner runner(unit, std::move(*steps));
    QObject::connect(&unit, &KordalUnit::logLine, print);
    QObject::connect(&runner, &ScriptRunner::logLine, print);
    // With app as the context object, the exit code is 0 when there were no failures and 1
    // otherwise.
    QObject::connect(&runner, &ScriptRunner::finished, &app, [&app](int failures) {
        print(QStringLiteral("kordal-peer: %1 failure(s)").arg(failures));
        app.exit(failures == 0 ? 0 : 1);
    });
    // Only schedules the first step, which runs once exec enters the event loop.
    runner.start();
    return app.exec();
}
