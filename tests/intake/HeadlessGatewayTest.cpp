// The Korvel program, headless, against netman-peer on its own loopback address: the whole
// intake as a user's gateway runs it, configured only through its settings file.
#include "LoopbackPeer.h"  // before Qt: the peer has a member named like Qt's emit macro
#include "KeyFingerprint.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using korvel::testing::LoopbackPeer;
using korvel::testing::pumpUntil;

namespace {

// Two orders, one position each, which the gateway must list.
const char* const Book = R"(
[4711/1]
OrderDId = QOVTXOM013
NominalAmount = 5.5
[4712/1]
OrderDId = QOVTXOM011
NominalAmount = 40
)";

// Joins every file in the data root's debug folder, or returns an empty text while there are none.
// The gateway's log is read from there.
QString debugText(const QString& root)
{
    QString text;
    for (const QFileInfo& file : QDir(root + "/debug").entryInfoList(QDir::Files)) {
        QFile f(file.filePath());
        if (f.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(f.readAll());
    }
    return text;
}

}  // namespace

TEST(HeadlessGateway, LogsInRegistersTheDatabaseQualitiesShowsTheOrdersAndLogsOut)
{
    LoopbackPeer peer(Book);
    QTemporaryDir root;
    QDir().mkpath(root.filePath("settings"));
    // The settings file is the gateway's only configuration: the peer's address and the site's
    // order key.
    QFile settings(root.filePath("settings/Korvel.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[RVL]\nAddress=" + peer.address().toLatin1() + "\nOrderKey=ORDERKEY-OF-THE-SITE\n");
    settings.close();

    QProcess gateway;
    // Runs headless on the temporary data root, with a log file that the test reads from the debug
    // folder.
    gateway.start(QStringLiteral(KORVEL_BINARY_DIR "/gateway/Korvel"),
                  {"--headless", "--data-root", root.path(), "--log-file"});
    ASSERT_TRUE(gateway.waitForStarted());

    // Waits up to 20 s for one connect carrying the fingerprint of the key from the settings file.
    EXPECT_TRUE(peer.saw(std::string("op=C prio=9 doq=1 diq=1 ") +
                             korvel::testing::keyFingerprint("ORDERKEY-OF-THE-SITE") +
                             " resend=1 "
                             "info=\"Oelmanagement Deutsche Braxwell\"",
                         1, 20000));
    // The installed database configures qualities 011 to 015: their category 010 comes first.
    ASSERT_TRUE(peer.saw("LINK QOVTXOM015/BRAX-00002 t=", 3, 20000)) << "login, announce, logout";
    // Every data service is linked three times: at login, at announcement and at logout.
    for (const char* did : {"QOVTXOM000", "QOVTXOM010", "QOVTXOM011", "QOVTXOM013", "QOVTXOM015"})
        EXPECT_EQ(peer.countOf(std::string("LINK ") + did + "/BRAX-00002 t="), 3u) << did;
    ASSERT_TRUE(peer.saw("(update end)", 1, 20000));
    // The update has also ended on the gateway's side once its log shows the UPDATE END operation.
    ASSERT_TRUE(pumpUntil([&] { return debugText(root.path()).contains("AddList-GetOperation=UPDATE END"); }, 20000));
    const QString log = debugText(root.path());
    EXPECT_TRUE(log.contains("AddList-GetOrder:4711"));
    EXPECT_TRUE(log.contains("AddList-GetOrder:4712"));

    ::kill(static_cast<pid_t>(gateway.processId()), SIGTERM);
    // After SIGTERM the gateway must exit normally within 20 s with code 0.
    ASSERT_TRUE(gateway.waitForFinished(20000));
    EXPECT_EQ(gateway.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(gateway.exitCode(), 0);
    EXPECT_TRUE(peer.saw("LINK PLAX_00000/BRAX-00002 t=", 2)) << "the order service logs out when the gateway stops";
}
