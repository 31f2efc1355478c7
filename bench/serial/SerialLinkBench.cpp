// The serial link form on a pseudo-terminal against the DVX peer program, which paces its
// answers by the line's byte time (10 bits per byte, answer right after the poll):
//
// 1. Poll cycle over 36 controllers in the four-point form at 38400 and 9600 baud: the
//    gateway's cycle time against the line-time limit (36 x (8 + 98) bytes), goal <= 1.05,
//    and against a bare master on the same peer (write a poll, wait for its LF).
// 2. Idle CPU of the gateway form while it polls the 36 idle controllers at 38400 baud:
//    its process CPU time over the wall time, goal < 2 % of one core, and against the CPU
//    the bare master needs for the same number of exchanges.
//
// KORVEL_POLL_PASSES sets the measured passes (default 3).
#include "LinePort.h"

#include "platform/IniFile.h"
#include "serial/F_FormVerbindung.h"
#include "serial/SerialLinkHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <cstdio>
#include <vector>

using namespace korvel;

namespace {

constexpr int kControllers = 36;
constexpr int kPollBytes = 8, kAnswerBytes = 98;

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double LineTimeLimit(int baud)
{
    return kControllers * (kPollBytes + kAnswerBytes) * 10.0 / baud;
}

struct PeerProgram {
    QProcess process;
    QString path;
    bool start(int baud)
    {
        QStringList controllers;
        for (int a = 1; a <= kControllers; ++a)
            controllers << QString::number(a) + ":t";
        process.start(QStringLiteral(KORVEL_BINARY_DIR "/tools/dvx-peer/dvx-peer"),
                      {"--baud", QString::number(baud), "--controllers", controllers.join(',')});
        if (!process.waitForStarted() || !QTest::qWaitFor([&] { return process.canReadLine(); }, 10000))
            return false;
        path = QString::fromUtf8(process.readLine()).trimmed();
        return !path.isEmpty();
    }
    ~PeerProgram()
    {
        process.kill();
        process.waitForFinished();
    }
};

// Stands in for the main form: counts transmissions, notes when address 1 is polled.
class BenchHost : public ISerialLinkHost {
public:
    QElapsedTimer clock;
    std::vector<double> passStarts;
    size_t wantedPasses = 0;
    QEventLoop* loop = nullptr;
    bool DEBUG() const override { return false; }
    bool bSaveLOG() const override { return false; }
    bool PROG_START() const override { return false; }
    bool RVLNETWORKCONNECTION() const override { return true; }
    QString DirUserData() const override { return {}; }
    void WriteLog(const QString&) override {}
    void WriteOrderRecordLog(const QString&, const TOrderClass&) override {}
    void DEBUGAUSGABE(const QString&) override {}
    void STATUSAUSGABE(const QString&) override {}
    void SetStatusPanel(int, const QString&) override {}
    QString GetQualityNumber(int, int) override { return {}; }
    QString GetUsername(const QString&) override { return {}; }
    void OrderRVLnetworkSenden() override {}
    void DVX_DatenVonPCEmpfangen(const QString& Daten) override
    {
        if (!Daten.startsWith(QLatin1String(">0T")))
            return;
        passStarts.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (passStarts.size() == wantedPasses && loop)
            loop->quit();
    }
};

struct Measured {
    double cycleSeconds = 0;
    double cpuSeconds = 0;
    double wallSeconds = 0;
};

Measured GatewayCycle(const QString& path, int baud, int passes)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath("Korvel.ini"));
    for (int a = 1; a <= kControllers; ++a)
        ini.writeString("ONLINE", QString::number(a), "0");
    ini.save();
    BenchHost host;
    TFormVerbindung link(host, ini.path());
    host.clock.start();
    if (!link.PORT_CONNECT(path, baud))
        return {};
    // The first pass starts with the poll timer and warms up; measure the ones after it.
    QEventLoop loop;
    host.loop = &loop;
    host.wantedPasses = 2;
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    if (host.passStarts.size() < 2)
        return {};
    const double cpu0 = ProcessCpuSeconds();
    const double wall0 = host.passStarts[1];
    host.wantedPasses = static_cast<size_t>(passes) + 2;
    loop.exec();
    host.loop = nullptr;
    Measured m;
    m.cpuSeconds = ProcessCpuSeconds() - cpu0;
    m.wallSeconds = host.passStarts.back() - wall0;
    m.cycleSeconds = m.wallSeconds / static_cast<double>(host.passStarts.size() - 2);
    link.PORT_TRENNEN(path);
    return m;
}

// Writes a poll as soon as the previous answer's LF is in, round and round.
Measured BareMaster(const QString& path, int baud, int passes)
{
    dvxpeer::LinePort master;
    QString error;
    if (!master.openDevice(path, baud, &error))
        return {};
    static const char* const kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    auto poll = [](int index) {
        // ">" + address + "T<" + checksum, framed by hand.
        QByteArray t = QByteArray(">") + kAlphabet[index] + "T<";
        unsigned sum = 0;
        for (char c : t)
            sum += static_cast<unsigned char>(c);
        return t + QByteArray::number(sum & 0xFF, 16).toUpper().rightJustified(2, '0') + "\r\n";
    };
    const int warmUp = kControllers;
    const int total = warmUp + passes * kControllers;
    int answered = 0;
    QElapsedTimer clock;
    double cpu0 = 0;
    QEventLoop loop;
    QObject::connect(&master, &dvxpeer::LinePort::received, [&](const QByteArray& bytes) {
        for (qsizetype n = bytes.count('\n'); n > 0; --n) {
            if (++answered == warmUp) {
                clock.start();
                cpu0 = ProcessCpuSeconds();
            }
            if (answered == total)
                return loop.quit();
            master.write(poll(answered % kControllers));
        }
    });
    master.write(poll(0));
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
    if (answered < total)
        return {};
    Measured m;
    m.wallSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    m.cpuSeconds = ProcessCpuSeconds() - cpu0;
    m.cycleSeconds = m.wallSeconds / passes;
    return m;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int passes =
        qEnvironmentVariableIntValue("KORVEL_POLL_PASSES") > 0 ? qEnvironmentVariableIntValue("KORVEL_POLL_PASSES") : 3;
    for (int baud : {38400, 9600}) {
        PeerProgram peer;
        if (!peer.start(baud)) {
            std::printf("dvx-peer did not start\n");
            return 1;
        }
        const Measured bare = BareMaster(peer.path, baud, passes);
        const Measured gateway = GatewayCycle(peer.path, baud, passes);
        if (gateway.cycleSeconds <= 0 || bare.cycleSeconds <= 0) {
            std::printf("%d baud: no complete passes measured\n", baud);
            return 1;
        }
        const double limit = LineTimeLimit(baud);
        const double ratio = gateway.cycleSeconds / limit;
        std::printf("poll cycle %5d baud: %.3f s per 36 controllers, %.3fx the line-time limit %.3f s (goal <= 1.05)%s;"
                    " %.3fx a bare master (%.3f s)\n",
                    baud, gateway.cycleSeconds, ratio, limit, ratio <= 1.05 ? "" : "  MISSED",
                    gateway.cycleSeconds / bare.cycleSeconds, bare.cycleSeconds);
        if (baud == 38400) {
            const double cpu = 100.0 * gateway.cpuSeconds / gateway.wallSeconds;
            const double bareCpu = 100.0 * bare.cpuSeconds / bare.wallSeconds;
            std::printf("idle CPU while polling 36 idle controllers: %.2f %% of one core (goal < 2 %%)%s;"
                        " %.2fx a bare master (%.2f %%)\n",
                        cpu, cpu < 2.0 ? "" : "  MISSED", bareCpu > 0 ? cpu / bareCpu : 0.0, bareCpu);
        }
    }
    return 0;
}
