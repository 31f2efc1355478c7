// The connection test names the first failing layer of each link: in process against a
// network-manager peer on its own loopback address and pseudo-terminals, and as the command
// line `Korvel --check` against a missing manager, a missing port and a working setup.
#include "LoopbackPeer.h"  // before Qt: the peer has a member named like Qt's emit macro

#include "FreePort.h"
#include "PeerProcess.h"

#include "check/ConnectionCheck.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

using namespace korvel::check;
using korvel::testing::LoopbackPeer;
using korvel::testing::PeerProcess;
using korvel::testing::pumpUntil;

namespace {

// Two sections share one OrderDId. A successful query against this book finds two order positions,
// which the command test below expects as "2 order positions".
const char* const kBook = R"(
[4711/1]
OrderDId = QOVTXOM013
NominalAmount = 5.5
[4712/1]
OrderDId = QOVTXOM013
)";

// A loopback address nobody listens on.
QString NobodyAt()
{
    return LoopbackPeer::randomAddress().address.c_str();
}

quint16 FreeUdpPort()
{
    return korvel::testing::portFreeForUdpAndTcp();
}

// The limits are in milliseconds: 1000 + 2000 + 5000 + 5000 + 30 = 13030. Even if every stage ran
// to its limit, the check ends well before the 40000 ms RunCheck waits.
CheckConfig ShortConfig()
{
    CheckConfig config;
    config.discoveryMs = 1000;
    config.connectMs = 2000;
    config.loginMs = 5000;
    config.queryMs = 5000;
    config.answerMs = 30;
    // Each config gets a port free at that moment, so the WLAN layer binds unless a case overrides
    // it.
    config.udpPort = FreeUdpPort();
    return config;
}

// Runs one check to its end. The finished signal copies the report into the optional. If finished
// does not come within 40000 ms, the optional stays empty, and every caller's ASSERT_TRUE turns
// that into a failure.
std::optional<CheckReport> RunCheck(const CheckConfig& config)
{
    ConnectionCheck check(config);
    std::optional<CheckReport> report;
    // The lambda captures report by reference. This is valid only because check, and with it the
    // connection, is destroyed before report goes out of scope.
    QObject::connect(&check, &ConnectionCheck::finished, [&](const CheckReport& r) { report = r; });
    check.start();
    pumpUntil([&] { return report.has_value(); }, 40000);
    return report;
}

// "layer ok" for every layer up to the first failure, "layer FAIL" for it.
std::string Layers(const LinkResult* link)
{
    // A missing link and an unconfigured link each give a fixed phrase, with no layers listed.
    if (!link)
        return "no link";
    if (!link->configured)
        return "not set up";
    std::string text;
    // The separator is added only once text is not empty. For example, LAN interface ok followed
    // by TCP connect failed gives "LAN interface up ok, TCP connect FAIL".
    for (const LayerResult& r : link->layers)
        text += std::string(text.empty() ? "" : ", ") + LayerName(r.layer) + (r.ok ? " ok" : " FAIL");
    return text;
}

// A pseudo-terminal whose other end nobody answers on.
class SilentTerminal {
public:
    // If any of the open, grant or unlock steps fails, path_ stays empty, which the test asserts
    // against before use.
    SilentTerminal()
    {
        // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal.
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0)
            path_ = QString::fromLocal8Bit(ptsname(master_));
    }
    // The master end stays open for the object's lifetime, so the slave path remains valid but
    // silent.
    ~SilentTerminal()
    {
        if (master_ >= 0)
            ::close(master_);
    }
    QString path() const { return path_; }

private:
    int master_ = -1;
    QString path_;
};

}  // namespace

// Four cases: fixed or discovered address, each with a manager that answers or with none.
TEST(ConnectionCheck, NetworkLayersNameTheFirstFailure)
{
    LoopbackPeer manager(kBook);
    struct Case {
        const char* name;
        QString address;
        QByteArray broadcast;  // discovery target when no address is fixed
        std::string layers;
    };
    const std::vector<Case> cases = {
        {"fixed address of a working manager", manager.address(), "127.0.0.1",
         "LAN interface up ok, network manager found ok, TCP connect ok, login accepted ok, query answered ok"},
        {"fixed address where no manager runs", NobodyAt(), "127.0.0.1",
         "LAN interface up ok, network manager found ok, TCP connect FAIL"},
        {"discovery answered",
         {},
         manager.address().toLatin1(),
         "LAN interface up ok, network manager found ok, TCP connect ok, login accepted ok, query answered ok"},
        {"discovery unanswered",
         {},
         NobodyAt().toLatin1() + ":23232",
         "LAN interface up ok, network manager found FAIL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The discovery target is set before each run, so each check reads the target of its own
        // case.
        qputenv("QOVBROADCAST", c.broadcast);
        CheckConfig config = ShortConfig();
        config.managerAddress = c.address;
        const auto report = RunCheck(config);
        ASSERT_TRUE(report);
        EXPECT_EQ(Layers(report->link(Link::Network)), c.layers);
        // The report as a whole is ok exactly when no layer of the network link says FAIL.
        EXPECT_EQ(report->ok(), c.layers.find("FAIL") == std::string::npos);
    }
    // The variable is reset to a plain loopback target, so later tests do not inherit the last
    // case's target.
    qputenv("QOVBROADCAST", "127.0.0.1");
    // Two positions in the book, found by the check's own query; its service logged in and out.
    EXPECT_GE(manager.countOf("key=\"**********\""), 2u);
    EXPECT_GE(manager.countOf("PLAXK00000"), 1u);
    EXPECT_GE(manager.countOf("op=D"), 2u) << "logged out after each check";
}

TEST(ConnectionCheck, DvxAndWlanLayersNameTheFirstFailure)
{
    PeerProcess line;
    // The peer process's output is printed if it fails to start, because nothing below can run
    // without the line.
    ASSERT_TRUE(line.startDvxPeer(QStringLiteral("3:t"))) << line.output().toStdString();
    SilentTerminal silent;
    ASSERT_FALSE(silent.path().isEmpty());
    // Binding to port 0 takes a port the system chooses. Keeping the socket open leaves that port
    // busy, so the check's bind on it fails in the last case.
    QUdpSocket taken;
    ASSERT_TRUE(taken.bind(QHostAddress::AnyIPv4, 0));

    struct Case {
        const char* name;
        QString port;
        quint16 udp;  // 0: a free one
        std::string dvx;
        std::string wlan;
    };
    const std::vector<Case> cases = {
        {"controller 3 on the line", line.devicePath(), 0, "port opens ok, a controller answers ok",
         "UDP port bound ok"},
        {"no such device", QStringLiteral("/dev/korvel-no-such-port"), 0, "port opens FAIL", "UDP port bound ok"},
        {"nobody on the line", silent.path(), 0, "port opens ok, a controller answers FAIL", "UDP port bound ok"},
        {"no port chosen, UDP port taken", {}, taken.localPort(), "not set up", "UDP port bound FAIL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckConfig config = ShortConfig();
        // An address nobody listens on keeps the network link failing the same way in every case,
        // so only the DVX and WLAN results differ.
        config.managerAddress = NobodyAt();
        config.dvxPort = c.port;
        // A udp of 0 keeps the free port ShortConfig chose.
        if (c.udp != 0)
            config.udpPort = c.udp;
        const auto report = RunCheck(config);
        ASSERT_TRUE(report);
        EXPECT_EQ(Layers(report->link(Link::DvxLine)), c.dvx);
        EXPECT_EQ(Layers(report->link(Link::Wlan)), c.wlan);
    }
    EXPECT_TRUE(line.saw(QStringLiteral("RX >1T<"))) << "the addresses before controller 3 are polled too";
}

// With live callbacks set, the DVX and UDP layers are reported from the gateway's answers instead
// of from the device, as the unopenable port below shows.
TEST(ConnectionCheck, RunningGatewayIsAskedForItsOwnLinks)
{
    struct Case {
        const char* name;
        LiveLinks::Dvx dvx;
        bool udp;
        std::string dvxLayers;
        std::string wlanLayers;
    };
    const std::vector<Case> cases = {
        {"line open, two controllers", {true, 2}, true, "port opens ok, a controller answers ok", "UDP port bound ok"},
        {"line open, nobody on it", {true, 0}, true, "port opens ok, a controller answers FAIL", "UDP port bound ok"},
        {"port lost, WLAN server off", {false, 0}, false, "port opens FAIL", "UDP port bound FAIL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckConfig config = ShortConfig();
        config.managerAddress = NobodyAt();
        config.dvxPort = QStringLiteral("/dev/ttyUSB0");  // never opened: the gateway holds it
        // Both lambdas capture c by reference. That works because each run finishes inside its own
        // loop iteration, while c is alive.
        config.live.dvx = [&c] { return c.dvx; };
        config.live.udpBound = [&c] { return c.udp; };
        const auto report = RunCheck(config);
        ASSERT_TRUE(report);
        EXPECT_EQ(Layers(report->link(Link::DvxLine)), c.dvxLayers);
        EXPECT_EQ(Layers(report->link(Link::Wlan)), c.wlanLayers);
    }
}

// DescribeReport turns a hand-built report into text lines, taking the translated words from the
// lookup it is given.
TEST(ConnectionCheck, DescriptionNamesFailureAndHintInTheLanguage)
{
    CheckReport report;
    // The network link is configured, with the LAN layer ok and TCP connect failing with the
    // detail "refused". The DVX line is not configured.
    report.links = {
        LinkResult{Link::Network, true, {{Layer::LanInterface, true, "lo"}, {Layer::TcpConnect, false, "refused"}}},
        LinkResult{Link::DvxLine, false, {}}};
    // The lookup answers three text numbers and returns an empty string for any other number.
    const auto texts = [](int number) {
        return number == 1430   ? QStringLiteral("TCP-Verbindung")
               : number == 1431 ? QStringLiteral("Hinweis: läuft der Netzmanager?")
               : number == 1496 ? QStringLiteral("Fehler bei")
                                : QString();
    };
    const QStringList lines = DescribeReport(report, texts);
    EXPECT_EQ(lines.value(0), QStringLiteral("workshop network: Fehler bei TCP-Verbindung"));
    EXPECT_EQ(lines.value(2), QStringLiteral("  FAIL TCP-Verbindung: refused"));
    EXPECT_EQ(lines.value(3).trimmed(), QStringLiteral("Hinweis: läuft der Netzmanager?"));
    EXPECT_EQ(lines.value(4), QStringLiteral("DVX line: not set up"));
}

// ---- Korvel --check ------------------------------------------------------------------------

namespace {

// exitCode stays -1 when the settings file cannot be written or the process does not end normally.
struct CommandResult {
    int exitCode = -1;
    QString output;
};

// Writes settings/Korvel.ini under root and runs the built gateway binary with --check against
// that data root.
CommandResult RunCommand(const QString& root, const QByteArray& ini)
{
    QDir().mkpath(root + QStringLiteral("/settings"));
    QFile file(root + QStringLiteral("/settings/Korvel.ini"));
    // A failed or short write returns the default result, so the case fails on its exit code.
    if (!file.open(QIODevice::WriteOnly) || file.write(ini) != ini.size())
        return {};
    file.close();
    QProcess process;
    // Standard output and error are merged, so every report line lands in one buffer.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(KORVEL_BINARY_DIR "/gateway/Korvel"), {"--check", "--data-root", root});
    // The command runs its own loop; the peers of this test run in threads of their own.
    if (!pumpUntil([&] { return process.state() == QProcess::NotRunning; }, 60000)) {
        // After 60000 ms without an end, the process is killed. The exit status is then not
        // NormalExit, and the result is -1.
        process.kill();
        process.waitForFinished();
    }
    // This wait also runs after a normal end, so the exit status and all output are collected
    // before reading.
    process.waitForFinished();
    // A crash or kill gives -1. Otherwise the command's own exit code is returned, with everything
    // it printed.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

}  // namespace

// Exit code 1 when any link fails and 0 when all pass. Each case's lines must appear somewhere in
// the command's output.
TEST(CheckCommand, NamesTheFailingLayerAndEndsWithItsExitCode)
{
    LoopbackPeer manager(kBook);
    PeerProcess line;
    ASSERT_TRUE(line.startDvxPeer(QStringLiteral("1:t"))) << line.output().toStdString();
    // One UDP port serves all three runs. Each run has ended before the next starts, because
    // RunCommand waits for the process.
    const QByteArray udp = QByteArray::number(FreeUdpPort());
    QTemporaryDir root;

    struct Case {
        const char* name;
        QByteArray ini;
        int exitCode;
        QStringList lines;
    };
    // The settings use CRLF line ends. Without a SPEECH section the report is German, as in the
    // first and third cases.
    const std::vector<Case> cases = {
        {"missing manager",
         "[RVL]\r\nAddress=" + NobodyAt().toLatin1() + "\r\n[NETWORK]\r\nUDP=" + udp + "\r\n",
         1,
         {QStringLiteral("Werkstattnetz: Fehler bei TCP-Verbindung"),
          QStringLiteral("Der Netzmanager nimmt keine Verbindung an"),
          QStringLiteral("DVX-Leitung: nicht eingerichtet"), QStringLiteral("WLAN: ok")}},
        {"missing port, in English",
         "[RVL]\r\nAddress=" + manager.address().toLatin1() +
             "\r\n[POLLING]\r\nCOM=/dev/korvel-no-such-port\r\n[SPEECH]\r\nSpeech=EN\r\n[NETWORK]\r\nUDP=" + udp +
             "\r\n",
         1,
         {QStringLiteral("Workshop network: ok"), QStringLiteral("DVX line: fails at Port opens"),
          QStringLiteral("the serial port does not open")}},
        {"working setup",
         "[RVL]\r\nAddress=" + manager.address().toLatin1() + "\r\n[POLLING]\r\nCOM=" + line.devicePath().toLatin1() +
             "\r\nBaudrate=38400\r\n[ONLINE]\r\n1=0\r\n[NETWORK]\r\nUDP=" + udp + "\r\n",
         0,
         {QStringLiteral("Werkstattnetz: ok"), QStringLiteral("Abfrage beantwortet: 2 order positions"),
          QStringLiteral("DVX-Leitung: ok"), QStringLiteral("Steuerung antwortet: controller 1"),
          QStringLiteral("WLAN: ok")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandResult result = RunCommand(root.path(), c.ini);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output.toStdString();
        for (const QString& expected : c.lines)
            EXPECT_TRUE(result.output.contains(expected)) << expected.toStdString() << "\n"
                                                          << result.output.toStdString();
    }
    // After all three runs, the data root has no speech file written.
    EXPECT_FALSE(QFile::exists(root.filePath("speech/DE.ini"))) << "the check installs nothing";
}
