// The Korvel program, headless, with the DVX peer program on a pseudo-terminal: what a
// workshop sees after a restart while the network is away.
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <csignal>

using korvel::IniFile;

namespace {

struct Peer {
    QProcess process;
    QString output;

    bool start(const QString& script)
    {
        process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&process, &QProcess::readyRead, [this] { output += QString::fromUtf8(process.readAll()); });
        process.start(QStringLiteral(KORVEL_BINARY_DIR "/tools/dvx-peer/dvx-peer"),
                      {"--controllers", "1:t", "--script", script, "--verbose"});
        return process.waitForStarted() && korvel::test::pumpUntil([&] { return output.contains('\n'); }, 10000);
    }
    QString devicePath() const { return output.section('\n', 0, 0).trimmed(); }
};

}  // namespace

TEST(HeadlessLine, StoredPortIsPolledAtStartAndRequestsAreRefusedWhileTheNetworkIsAway)
{
    QTemporaryDir root;
    const QString script = root.filePath("script.txt");
    QFile scriptFile(script);
    ASSERT_TRUE(scriptFile.open(QIODevice::WriteOnly));
    scriptFile.write("wait 300\nrequest 1 2 12345 5000 7\nwait 60000\nquit\n");
    scriptFile.close();
    Peer peer;
    ASSERT_TRUE(peer.start(script)) << peer.output.toStdString();

    QDir().mkpath(root.filePath("settings"));
    IniFile settings(root.filePath("settings/Korvel.ini"));
    settings.writeString("RVL", "Address", "127.0.0.77");  // no network manager there
    settings.writeString("POLLING", "COM", peer.devicePath());
    settings.writeString("POLLING", "Baudrate", "38400");
    settings.writeString("ONLINE", "1", "0");
    ASSERT_TRUE(settings.save());

    QProcess gateway;
    gateway.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    gateway.start(QStringLiteral(KORVEL_BINARY_DIR "/gateway/Korvel"), {"--headless", "--data-root", root.path()});
    ASSERT_TRUE(gateway.waitForStarted());
    EXPECT_TRUE(
        korvel::test::pumpUntil([&] { return peer.output.contains("refused: the point returns to idle"); }, 30000))
        << peer.output.toStdString();
    EXPECT_FALSE(peer.output.contains("violation")) << peer.output.toStdString();

    ::kill(static_cast<pid_t>(gateway.processId()), SIGTERM);
    ASSERT_TRUE(gateway.waitForFinished(20000));
    EXPECT_EQ(gateway.exitCode(), 0);
    IniFile written(root.filePath("settings/Korvel.ini"));
    ASSERT_TRUE(written.load());
    EXPECT_EQ(written.readString("ONLINE", "1"), "0");
    peer.process.kill();
    peer.process.waitForFinished();
}
