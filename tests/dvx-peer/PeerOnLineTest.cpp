/*
 * Runs the simulated peer against a gateway end over a pseudo-terminal, and runs the built peer
 * program as a separate process. GatewayEnd opens the device path the peer side reports. It feeds
 * every received chunk through a packet assembler and keeps whole packets, so a test writes raw
 * bytes and then waits for a packet count. The first two tests build a ControllerLine and a
 * DvxPeer in process. The last two start the program and read either its first output line or its
 * whole output.
 */
#include "DvxPeer.h"
#include "LinePort.h"

#include "serial/DvxPacketAssembler.h"
#include "serial/DvxReceivedTelegram.h"
#include "serial/DvxTelegram.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace korvel::dvxpeer;
namespace dvx = korvel::dvx;

namespace {

// The path is fixed at compile time from the binary directory; the last two tests start this
// program with QProcess.
const QString kPeerProgram = QStringLiteral(KORVEL_BINARY_DIR "/tools/dvx-peer/dvx-peer");

// The gateway's end of a line: collects the packets that arrive.
struct GatewayEnd {
    LinePort port;
    // Chunks may split or join telegrams, so the assembler buffers bytes between feeds and returns
    // only complete packets.
    dvx::DvxPacketAssembler assembler;
    std::vector<std::string> packets;

    bool open(const QString& path)
    {
        QString error;
        // Mode 0 is passed as it stands. On failure the error text becomes a gtest failure and
        // false is returned, so callers can ASSERT on it.
        if (!port.openDevice(path, 0, &error)) {
            ADD_FAILURE() << error.toStdString();
            return false;
        }
        // The lambda captures this, so the GatewayEnd must not move while its port can still emit
        // received.
        QObject::connect(&port, &LinePort::received, [this](const QByteArray& b) {
            for (auto& p : assembler.feed(std::string_view(b.constData(), b.size())))
                packets.push_back(p);
        });
        return true;
    }
    bool waitForPackets(size_t n, int ms = 5000)
    {
        // qWaitFor runs the Qt event loop, so received signals are delivered while waiting; it
        // gives false after ms milliseconds.
        return QTest::qWaitFor([&] { return packets.size() >= n; }, ms);
    }
};

}  // namespace

TEST(PeerOnLine, AnswersOverAPseudoTerminalAndLogsViolations)
{
    ControllerLine line;
    line.add(1, StatusForm::FourPoint);
    // Point 3 of controller 1 asks for a release of 800 ml. The first answer must report it at
    // points()[2], the third entry.
    line.find(1)->requestRelease(3, "12345", 800, "5");
    LinePort peerEnd;
    QString error;
    ASSERT_TRUE(peerEnd.openPseudoTerminal(&error)) << error.toStdString();
    // The peer answers on peerEnd; the gateway opens the other side of the same pseudo-terminal
    // through devicePath.
    DvxPeer peer(line, peerEnd);
    QStringList log;
    QObject::connect(&peer, &DvxPeer::logLine, [&](const QString& t) { log << t; });

    GatewayEnd gateway;
    ASSERT_TRUE(gateway.open(peerEnd.devicePath()));
    // Nine bytes, starting with a NUL byte and text before '>'. The assembler must skip the noise,
    // and the telegram is completed only by the next write.
    gateway.port.write(QByteArray("\x00noise>0T", 9));  // a telegram may arrive in pieces
    // The pause gives the first piece a chance to be read on its own before the rest arrives.
    QTest::qWait(20);
    gateway.port.write("<FE\r\n");
    ASSERT_TRUE(gateway.waitForPackets(1));
    const dvx::DecodeResult status = dvx::DecodeReceivedTelegram(gateway.packets[0]);
    ASSERT_TRUE(status.ok()) << status.errorText();
    EXPECT_EQ(status.telegram.points()[2].status, dvx::kReleaseRequest);
    EXPECT_EQ(status.telegram.points()[2].quantityMl(), 800);

    gateway.port.write(">0T<FE\n");                  // LF without CR: answered, but logged
    gateway.port.write(">" + QByteArray(600, 'x'));  // never ends: dropped
    gateway.port.write(">1T<FF\r\n");                // nobody at address 2
    gateway.port.write(">0T<FE\r\n");
    // Three answers in all: the first one, the LF-only poll and the last poll. The endless run and
    // the unanswered address add none.
    ASSERT_TRUE(gateway.waitForPackets(3));
    // Waiting a little longer lets any extra answer show up in the count below.
    QTest::qWait(50);
    EXPECT_EQ(gateway.packets.size(), 3u);
    // These are the peer's own count. The log must also carry the text of the CR LF violation and
    // the note about the dropped telegram.
    EXPECT_EQ(peer.violations(), 2);
    EXPECT_TRUE(log.join("\n").contains("violation: not ended by exactly CR LF after the checksum: >0T<FE"));
    EXPECT_TRUE(log.join("\n").contains("without LF, dropped"));
}

TEST(PeerOnLine, PacesAnswersByTheByteTimeOfTheLine)
{
    ControllerLine line;
    line.add(1, StatusForm::FourPoint);
    LinePort peerEnd;
    ASSERT_TRUE(peerEnd.openPseudoTerminal(nullptr));
    DvxPeer peer(line, peerEnd);
    // At 9600 baud the answer is held back by the line time of the bytes exchanged, which the
    // check below measures.
    peer.setBaud(9600);
    GatewayEnd gateway;
    ASSERT_TRUE(gateway.open(peerEnd.devicePath()));
    // The clock starts before the request is written, so the elapsed time covers both directions.
    QElapsedTimer clock;
    clock.start();
    gateway.port.write(">0T<FE\r\n");
    ASSERT_TRUE(gateway.waitForPackets(1));
    // 8 request bytes and 96 answer bytes at 10 bits each: 104 * 10 / 9600 s.
    EXPECT_GE(clock.elapsed(), LineTimeMicros(8 + 96, 9600) / 1000);
}

TEST(PeerOnLine, ProgramPrintsItsDeviceAndAnswersThere)
{
    QProcess program;
    // A single controller at address 5 in the 'i' form. The program prints its device path as its
    // first output line.
    program.start(kPeerProgram, {"--controllers", "5:i"});
    ASSERT_TRUE(program.waitForStarted());
    // The test waits up to ten seconds for the first line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.canReadLine(); }, 10000));
    const QString device = QString::fromLocal8Bit(program.readLine()).trimmed();
    GatewayEnd gateway;
    ASSERT_TRUE(gateway.open(device)) << device.toStdString();
    // A poll to address 5, framed by the gateway's own functions and ended by CR LF.
    gateway.port.write(QByteArray::fromStdString(dvx::FrameTelegram(dvx::BuildPollBody(5)) + "\r\n"));
    ASSERT_TRUE(gateway.waitForPackets(1));
    const dvx::DecodeResult r = dvx::DecodeReceivedTelegram(gateway.packets[0]);
    EXPECT_TRUE(r.ok()) << r.errorText();
    EXPECT_EQ(r.telegram.type, 'i');
    EXPECT_EQ(r.telegram.address, 5);
    // The program would keep running on its own, so it is killed and then reaped.
    program.kill();
    program.waitForFinished();
}

TEST(PeerOnLine, DemonstrationTellsTheWholeStoryAndEnds)
{
    QProcess demo;
    // The demonstration ends by itself and is given up to 60 seconds.
    demo.start(kPeerProgram, {"--demo", "--baud", "38400"});
    ASSERT_TRUE(demo.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(demo.readAllStandardOutput());
    // Both outputs are printed on failure.
    EXPECT_EQ(demo.exitCode(), 0) << out.toStdString() << demo.readAllStandardError().toStdString();
    // Each phrase marks one stage of the demonstration output. The last one also requires no
    // undecodable answers and no format violations.
    for (const char* expected : {"release order 12345", "released order 12345 (f)",
                                 "dispensing order 00000012345: 2.500 l so far", "finished order 00000012345: 5.000 l",
                                 "refuse: order 4711 is not open", "reports a stored dispensing of order 00000000815",
                                 "controller lost", "0 undecodable answers; the peer found 0 format violations"})
        EXPECT_TRUE(out.contains(expected)) << expected;
}
