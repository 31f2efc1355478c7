// The Korvel program, headless, with the DVX peer program on a pseudo-terminal: what a
// workshop sees after a restart while the network is away.
#include "HeadlessKorvel.h"
#include "PeerProcess.h"

#include "platform/IniFile.h"

#include <gtest/gtest.h>

using korvel::IniFile;
using korvel::testing::HeadlessKorvel;
using korvel::testing::PeerProcess;

TEST(HeadlessLine, StoredPortIsPolledAtStartAndRequestsAreRefusedWhileTheNetworkIsAway)
{
    PeerProcess peer;
    ASSERT_TRUE(peer.startDvxPeer(QStringLiteral("1:t"))) << peer.output().toStdString();
    HeadlessKorvel gateway;
    // No network manager at that address.
    ASSERT_TRUE(gateway.writeSettings("[RVL]\r\nAddress=127.0.0.77\r\n[POLLING]\r\nCOM=" +
                                      peer.devicePath().toLatin1() + "\r\nBaudrate=38400\r\n[ONLINE]\r\n1=0\r\n"));
    ASSERT_TRUE(gateway.start());
    ASSERT_TRUE(peer.saw(QStringLiteral("RX >0T<FE"), 1, 30000)) << peer.output().toStdString();
    peer.command(QStringLiteral("request 1 2 12345 5000 7"));
    EXPECT_TRUE(peer.saw(QStringLiteral("refused: the point returns to idle"), 1, 30000))
        << peer.output().toStdString();
    EXPECT_EQ(peer.countOf(QStringLiteral("violation")), 0) << peer.output().toStdString();

    EXPECT_TRUE(gateway.stop());
    IniFile written(gateway.path(QStringLiteral("settings/Korvel.ini")));
    ASSERT_TRUE(written.load());
    EXPECT_EQ(written.readString("ONLINE", "1"), "0");
}
