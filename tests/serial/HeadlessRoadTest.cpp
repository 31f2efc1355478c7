// The road of one order with the Korvel program (headless), the network-manager peer on
// its own loopback address and the DVX peer program on a pseudo-terminal: request, query,
// release "F" with flag 1, "f", order active in the network, running quantity.
#include "LoopbackPeer.h"  // before Qt: the peer has a member named like Qt's emit macro

#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using korvel::IniFile;
using korvel::testing::LoopbackPeer;
using korvel::testing::pumpUntil;

namespace {

const char* const kBook = R"(
[4711/1]
OrderDId = QOVTXOM013
NominalAmount = 5.5
)";

struct DvxPeerProgram {
    QProcess process;
    QString output;

    bool start(const QString& script)
    {
        process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&process, &QProcess::readyRead, [this] { output += QString::fromUtf8(process.readAll()); });
        process.start(QStringLiteral(KORVEL_BINARY_DIR "/tools/dvx-peer/dvx-peer"),
                      {"--controllers", "1:t", "--script", script, "--verbose"});
        return process.waitForStarted() && pumpUntil([&] { return output.contains('\n'); }, 10000);
    }
    QString devicePath() const { return output.section('\n', 0, 0).trimmed(); }
    ~DvxPeerProgram()
    {
        process.kill();
        process.waitForFinished();
    }
};

}  // namespace

TEST(HeadlessRoad, RequestAtTheControllerIsReleasedThroughTheNetworkAndDispensed)
{
    LoopbackPeer network(kBook);
    QTemporaryDir root;
    const QString script = root.filePath("script.txt");
    QFile scriptFile(script);
    ASSERT_TRUE(scriptFile.open(QIODevice::WriteOnly));
    // Point 3 of controller 1 is configured for quality 013 in the installed database.
    scriptFile.write("wait 1500\nrequest 1 3 4711 5000 7\nwait 60000\nquit\n");
    scriptFile.close();
    DvxPeerProgram line;
    ASSERT_TRUE(line.start(script)) << line.output.toStdString();

    QDir().mkpath(root.filePath("settings"));
    IniFile settings(root.filePath("settings/Korvel.ini"));
    settings.writeString("RVL", "Address", network.address());
    settings.writeString("POLLING", "COM", line.devicePath());
    settings.writeString("POLLING", "Baudrate", "38400");
    settings.writeString("ONLINE", "1", "0");
    ASSERT_TRUE(settings.save());

    QProcess gateway;
    gateway.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    gateway.start(QStringLiteral(KORVEL_BINARY_DIR "/gateway/Korvel"), {"--headless", "--data-root", root.path()});
    ASSERT_TRUE(gateway.waitForStarted());

    EXPECT_TRUE(network.saw("query ref=", 1, 30000));
    ASSERT_TRUE(pumpUntil([&] { return line.output.contains("released: dispensing starts"); }, 30000))
        << line.output.toStdString();
    EXPECT_TRUE(line.output.contains("RX >0F       47111")) << line.output.toStdString();
    EXPECT_TRUE(network.saw("order 4711/1 updated, state A", 1, 30000));
    EXPECT_FALSE(line.output.contains("violation")) << line.output.toStdString();

    ::kill(static_cast<pid_t>(gateway.processId()), SIGTERM);
    ASSERT_TRUE(gateway.waitForFinished(20000));
    EXPECT_EQ(gateway.exitCode(), 0);
}
