// A flood of 10,000 datagrams in about two seconds from one sender (valid announcements,
// bad checksums, garbage and oversize datagrams mixed) against the WLAN link. Prints the
// peak thread count against the pools' size, the memory growth, and the answer time of a
// normal request sent right after the flood as a ratio against the same request on the
// quiet link measured in this run. Goals: threads within the pools, < 10 MB growth, the
// request answered within one second.
#include "platform/ListView.h"
#include "wlan/DvxngCrc.h"
#include "wlan/UnitUDP.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>

using namespace korvel;

namespace {

// Total number of datagrams, split evenly over FloodBursts: 10000 / 100 gives 100 per burst.
// perBurst uses integer division, so a total that does not divide evenly silently sends fewer
// datagrams.
constexpr int FloodDatagrams = 10000;
constexpr int FloodBursts = 100;
// The sleep also follows the last burst, so the flood takes at least 100 × 20 ms = 2 s plus the
// time spent sending.
constexpr int BurstGapMs = 20;  // 100 bursts of 100: about two seconds

// Host stub for the link. The link reads its registry and order lists from two empty ListViews,
// and every log, status and refresh call does nothing, so the measured cost is the link's own.
class QuietHost : public IWlanHost {
public:
    ListView registry;
    ListView orders;
    ListView& ListViewKordal() override { return registry; }
    ListView& ListViewKordalOrder() override { return orders; }
    bool RVLNETWORKCONNECTION() const override { return false; }
    int Ordercheck() const override { return 2; }  // refuse all: answered at once
    bool DEBUG() const override { return false; }
    bool bSaveLOG() const override { return false; }
    bool DebugWlan() const override { return false; }
    bool ProgramStarting() const override { return true; }
    QString GetUsername(const QString&) override { return {}; }
    QString SQL_Qualityname(const QString& q) override { return q; }
    bool DispensingStored(const DispensingIdentity&) override { return false; }
    void DatenAktualisieren() override {}
    void WriteLog(const QString&) override {}
    void STATUSAUSGABE(const QString&) override {}
    void SaveLokalData(const QString&) override {}
    void SetStatusPanel(int, const QString&) override {}
    void ClearWlanOrderLabel() override {}
};

// Order stub: every callback is empty, and RVL_ORDER_MESSAGE returns the fixed text "0000" without
// calling the function it is passed.
class NoHeart : public IOrderHeart {
public:
    void AUFTRAGSABFRAGE(const QString&, double, const QString&, const QString&, const QString&, const QString&,
                         const QString&, const QString&, TOrderClass) override
    {
    }
    void DVX_ORDER_ACTIV(const QString&, quint8) override {}
    void DVX_ORDER_AMOUNT(quint8, quint8, const QString&) override {}
    void DVX_LOST_INTERRUPT_ORDER(quint8) override {}
    QString RVL_ORDER_MESSAGE(const QString&, const QString&, const QString&, double, const QString&, const QString&,
                              const QString&, const QString&, TOrderClass, std::function<void()>) override
    {
        return QStringLiteral("0000");
    }
};

// Appends the CRC16Hex of the body as Latin-1 text. The bad-checksum datagram in floodDatagram
// carries a fixed "0000" in this place instead.
QByteArray withCrc(const QByteArray& body)
{
    return body + CRC16Hex(body).toLatin1();
}

// Reads each thread's name from /proc/self/task/<id>/comm, so it works on Linux only. A thread
// that ends between the listing and the open is skipped, because the open fails.
QStringList threadNames()
{
    QStringList names;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/") + task + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromLatin1(comm.readAll().trimmed());
    }
    return names;
}

// Worker threads of the link's pools (Qt names them so).
int pooledThreads()
{
    // Counts only names that match exactly; all other threads are left to peakAll.
    return static_cast<int>(threadNames().count(QStringLiteral("Thread (pooled)")));
}

// The second field of /proc/self/statm is the number of resident pages. It is multiplied by the
// page size and divided by 1 MiB; for example, 25600 pages × 4096 bytes gives 100 MB. An
// unreadable file, or one with fewer than two fields, yields 0.
double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// The kind is chosen by i % 4, so each of the four kinds makes up 2,500 of the 10,000 datagrams.
QByteArray floodDatagram(int i)
{
    switch (i % 4) {
    case 0:
        // Here i is a multiple of 4, so i % 50 takes only the 25 even values from 0 to 48. The
        // valid announcements therefore repeat 25 unit names.
        return withCrc("DVXNG@1@3@F" + QByteArray::number(i % 50) + "@0@V1@3F@-60@11@");
    case 1:
        return "DVXNG@1@3@4711@0@V1@3F@-60@11@0000";  // bad checksum
    case 2:
        return "garbage from somewhere on the LAN " + QByteArray::number(i);
    default:
        // 5 + 2000 = 2005 bytes.
        return QByteArray("DVXNG") + QByteArray(2000, 'x');  // oversize
    }
}

void flood(quint16 port)
{
    QUdpSocket sender;
    sender.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0);
    const int perBurst = FloodDatagrams / FloodBursts;
    for (int b = 0; b < FloodBursts; ++b) {
        for (int i = 0; i < perBurst; ++i)
            sender.writeDatagram(floodDatagram(b * perBurst + i), QHostAddress::LocalHost, port);
        std::this_thread::sleep_for(std::chrono::milliseconds(BurstGapMs));
    }
}

// A unit that asks for order 4711 and times the gateway's answer.
class TimedUnit {
public:
    TimedUnit()
    {
        udp.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0);
        answers.listen(QHostAddress(QStringLiteral("127.0.0.2")), udp.localPort());
        QObject::connect(&answers, &QTcpServer::newConnection, [this] {
            // Takes every pending connection on each signal; a single newConnection can stand for
            // several.
            while (QTcpSocket* s = answers.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // Only a complete line counts as the answer. Partial data stays buffered until
                    // a later readyRead brings the newline, and then all of it is discarded.
                    if (s->canReadLine()) {
                        s->readAll();
                        answered = true;
                    }
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    // Milliseconds until the answer line arrived; -1 when none within 10 s.
    double ask(quint16 port)
    {
        // Cleared before sending, so an answer still owed from an earlier request cannot end this
        // wait.
        answered = false;
        QElapsedTimer t;
        t.start();
        udp.writeDatagram(withCrc("DVXNG@2@3@4711@0@4711@1@2000@7@101226@150405@"), QHostAddress::LocalHost, port);
        // Pumps events in slices of at most 1 ms, because the answer arrives through this thread's
        // event loop. Gives up after 10 s.
        while (!answered && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        return answered ? double(t.nsecsElapsed()) / 1e6 : -1;
    }
    QUdpSocket udp;
    QTcpServer answers;
    bool answered = false;
};

// Binds port 0 so the system picks a free localhost port, then releases it when probe goes out of
// scope. The link binds that port afterwards, and if it cannot, main exits with 2.
quint16 freePort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QuietHost host;
    NoHeart heart;
    TFormUDP link(host, heart);
    link.SetSelfIP(QStringLiteral("192.0.2.10"));
    const quint16 port = freePort();
    link.SetDefaultPort(port);
    if (!link.UDPAktivieren(true)) {
        std::fprintf(stderr, "udp_flood_bench: cannot bind port %u\n", port);
        return 2;
    }
    TimedUnit unit;

    // Baseline: the same request on the quiet link, best of five.
    double quietMs = 1e9;
    unit.ask(port);  // warms up the pools and the listener
    for (int i = 0; i < 5; ++i)
        quietMs = std::min(quietMs, unit.ask(port));

    // Taken after the warm-up requests, so threads and buffers already created by normal traffic
    // are not counted as growth.
    const double memoryBefore = residentMb();
    int peakThreads = pooledThreads();
    int peakAll = static_cast<int>(threadNames().size());
    double peakMemory = memoryBefore;
    std::atomic<bool> sent{false};
    // The flood runs on its own thread so that this thread can keep running the event loop, which
    // serves the link, and sampling /proc while datagrams arrive. sent turns true only after the
    // last burst and its sleep.
    std::thread sender([&] {
        flood(port);
        sent = true;
    });
    QElapsedTimer floodTime;
    floodTime.start();
    // Each pass handles up to 5 ms of events, then samples pooled threads, all threads and
    // resident memory, keeping the maxima.
    while (!sent) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        peakThreads = std::max(peakThreads, pooledThreads());
        peakAll = std::max(peakAll, static_cast<int>(threadNames().size()));
        peakMemory = std::max(peakMemory, residentMb());
    }
    sender.join();
    const double floodSeconds = floodTime.elapsed() / 1000.0;
    // Sent right after the flood, while flood datagrams may still be queued, so the time includes
    // working through that backlog.
    const double afterFloodMs = unit.ask(port);
    peakThreads = std::max(peakThreads, pooledThreads());
    peakMemory = std::max(peakMemory, residentMb());

    // The size of both pools is the ceiling that peakThreads is checked against.
    const int poolThreads = TFormUDP::DecodeThreads + TFormUDP::AnswerThreads;
    std::printf("udp flood: %d datagrams in %.2f s, %lld dropped and counted\n", FloodDatagrams, floodSeconds,
                static_cast<long long>(link.Drops.total()));
    std::printf("threads: peak %d worker threads (pools: %d) -> %s; peak %d in the process (main, Qt's proxy "
                "helper, the flood's sender, the workers)\n",
                peakThreads, poolThreads, peakThreads <= poolThreads ? "within the pools" : "ABOVE THE POOLS", peakAll);
    std::printf("memory: %.1f MB before, peak %.1f MB, growth %.1f MB (goal < 10 MB)\n", memoryBefore, peakMemory,
                peakMemory - memoryBefore);
    std::printf("request answer: quiet %.2f ms, right after the flood %.2f ms, ratio %.1f (goal < 1000 ms)\n", quietMs,
                afterFloodMs, afterFloodMs / quietMs);
    // The link is torn down while the application object still exists.
    link.FormDestroy();
    // Passing needs all of: no more pooled threads than the pools hold, less than 10 MB of growth,
    // and an answer that arrived in under 1000 ms. The ratio to the quiet time is printed but not
    // checked.
    const bool ok =
        peakThreads <= poolThreads && peakMemory - memoryBefore < 10 && afterFloodMs >= 0 && afterFloodMs < 1000;
    return ok ? 0 : 1;
}
