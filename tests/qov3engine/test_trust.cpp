// Trust on the workshop LAN: a fixed manager address asks nobody, only the manager's answer
// to a request of ours is taken, the discovery hook is checked, and a fatal message holds
// reconnecting for a while instead of until a restart.
#include "broadcastoverride.h"
#include "cqovcom.h"
#include "peer_fixture.h"

#include <poll.h>

using namespace qovtest;

namespace {

// A UDP socket on a loopback address, for a spy at the discovery target or an intruder.
struct UdpSocket {
    // The socket is opened as a member initializer, so it exists before the constructor body binds
    // it; a failed bind only records a test failure, and the object is still built.
    int fd = socket(AF_INET, SOCK_DGRAM, 0);

    // The spy binds the fixed discovery port 23232 on the fixture's address, while port 0 lets the
    // system pick any free port, which is what the intruder needs.
    UdpSocket(const std::string& address, uint16_t port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        inet_pton(AF_INET, address.c_str(), &a.sin_addr);
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    }
    ~UdpSocket() { close(fd); }
    // Polls with a zero timeout, so it never blocks and returns false while nothing is queued;
    // that lets pumpUntil keep driving the engine between checks. A datagram is copied into text
    // (at most 512 bytes), and its sender into from.
    bool receive(std::string& text, sockaddr_in& from)
    {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 0) != 1)
            return false;
        char buf[512];
        socklen_t len = sizeof from;
        auto n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        // A negative recvfrom result leaves text empty and makes receive return false.
        text.assign(buf, n > 0 ? static_cast<size_t>(n) : 0);
        return n >= 0;
    }
    // The datagram leaves from this socket's bound port, which is how the tests tell an answer
    // from the discovery port apart from one sent by another port on the same host.
    void sendTo(const std::string& text, const sockaddr_in& to)
    {
        sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
};

class LanTrust : public PeerFixture {
protected:
    // Notifications and callbacks are cleared before Delete, so no event reaches the fixture while
    // the services go away. The test then waits up to 10000 ms for the live engine count to reach
    // zero before the base teardown runs.
    void TearDown() override
    {
        // Engines that never reached a manager outlive their services until the broadcast
        // limit: wait for them, so that none is left for the leak check.
        for (IQovServ* s : services) {
            s->SetNotification(nullptr, 0);
            s->SetCallBack(nullptr, nullptr);
            s->Delete();
        }
        services.clear();
        EXPECT_TRUE(pumpUntil([] { return CQovCom::liveEngines() == 0; }, 10000));
        PeerFixture::TearDown();
        // The back-off goes back to kFatalBackoffMs after each test, so a shortened value set by
        // one test does not carry over to the next.
        CQovCom::setReconnectBackoffMs(CQovCom::kFatalBackoffMs);
    }
};

// With an address set, the engine is left to fail at least three connects, and the spy on the
// discovery port must have received nothing in that time.
TEST_F(LanTrust, FixedAddressAsksNobodyEvenAfterFailedConnects)
{
    UdpSocket spy(options.address, 23232);  // where discovery requests would go
    IQovServ* s = createService();
    s->SetAddress(u16(options.address).c_str());  // nobody listens there: connects are refused
    // Three errors show that the engine retried several times, so any fallback to discovery after
    // a failure would have had time to send a request.
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_ERROR) >= 3; }, 5000));
    std::string text;
    sockaddr_in from{};
    EXPECT_FALSE(spy.receive(text, from)) << "request sent: " << text;
}

// The engine's request reaches the spy. An answer from a foreign port that names the manager's
// address is ignored, and an answer from the spy's port 23232 is taken and leads to a real TCP
// connect.
TEST_F(LanTrust, OnlyTheManagersPortAnswersARequest)
{
    RawManager manager(options.address);
    UdpSocket spy(options.address, 23232);
    IQovServ* s = createService();
    std::string request;
    sockaddr_in client{};
    // When this returns, client holds the engine's source address and port, and both answers are
    // sent there.
    ASSERT_TRUE(pumpUntil([&] { return spy.receive(request, client); }));
    // rfind at position 0 only matches at the start, so this checks that the request begins with
    // the prefix.
    EXPECT_EQ(request.rfind("QOV-REQUEST", 0), 0u);

    UdpSocket intruder(options.address, 0);
    intruder.sendTo("QOV-NETMAN V 3.0 P " + options.address, client);
    pumpFor(300);
    // No connect and no error within 300 ms, together with an empty GetAddress, show that the
    // intruder's answer was dropped rather than acted on.
    EXPECT_EQ(events.count(QOV_CONNECT) + events.count(QOV_ERROR), 0) << "the intruder's answer was taken";
    EXPECT_EQ(u8(s->GetAddress()), "");

    // This answer names no address, yet the connection that follows reaches the manager listening
    // on the spy's address.
    spy.sendTo("QOV-NETMAN V 3.0", client);
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_CONNECT) == 1; }));
    // accept confirms that the connection actually arrived at the manager and was not only
    // reported by an event.
    int conn = manager.accept();
    EXPECT_GE(conn, 0);
    close(conn);
}

// With the back-off shortened to 1500 ms, a fatal message followed by a dropped link must delay
// the next connection but not stop it. The peer must then see a second connection and a second
// login.
TEST_F(LanTrust, FatalMessageHoldsReconnectingForTheBackOffOnly)
{
    CQovCom::setReconnectBackoffMs(1500);
    startPeer();
    IQovServ* s = loggedIn();
    peer->command("fatal Lizenz abgelaufen");
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_MESSAGE_WAITING) >= 1; }));
    // GetMessage may return null, so the message is released only when one was handed out.
    if (IQovMessage* m = s->GetMessage())
        m->Delete();
    peer->command("drop");
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_CONNECTION_LOST) >= 1; }));
    // 700 ms lies well inside the 1500 ms back-off, so a second connection at this point would
    // mean the hold was ignored.
    pumpFor(700);
    EXPECT_EQ(peer->countOf("connected from"), 1u) << "held while the back-off runs";
    // A count of 2 waits, for up to 5000 ms, until a second "connected from" line appears.
    ASSERT_TRUE(peerSaw("connected from", 2, 5000)) << "and linked again after it";
    EXPECT_TRUE(peerSaw("op=C prio=9", 2)) << "logged in again";
}

TEST_F(LanTrust, OutdatedManagerIsAskedAgainAfterTheBackOff)
{
    CQovCom::setReconnectBackoffMs(1500);
    // The peer answers discovery with version 2.9, which this test expects the engine to treat as
    // an outdated manager.
    options.version = "2.9";
    startPeer();
    createService();
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_MESSAGE_WAITING) == 1; }));
    pumpFor(700);
    // A single discovery answer after 700 ms shows that the engine does not ask again before the
    // 1500 ms back-off ends.
    EXPECT_EQ(peer->countOf("discovery answer"), 1u);
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_MESSAGE_WAITING) == 2; }, 6000))
        << "discovery starts over and finds the manager still outdated";
    // The engine never opens a link to the outdated manager, neither after the first answer nor
    // after the second.
    EXPECT_EQ(peer->countOf("connected from"), 0u);
}

TEST_F(LanTrust, DiscoveryHookIsTracedWhenInEffect)
{
    createService(u"QOVTXOM013", false, u'1', true);
    // The expected trace names the fixture's address and the default discovery port. The loop
    // below scans every debug line on each pump until one contains it.
    const std::string expected = "QOVBROADCAST in effect: requests to " + options.address + ":23232";
    EXPECT_TRUE(pumpUntil([&] {
        char line[512];
        for (int i = 0; i < QovDebugLineCount(); ++i)
            if (QovDebugGetLine(i, line, sizeof line) == 0 && std::string(line).find(expected) != std::string::npos)
                return true;
        return false;
    }));
}

// value is the hook text and may be null; set and valid are the expected flags; address and port
// are the expected target.
struct HookCase {
    const char* value;
    bool set;
    bool valid;
    const char* address;
    int port;
};

class DiscoveryHook : public ::testing::TestWithParam<HookCase> {};

TEST_P(DiscoveryHook, IsCheckedAndFallsBackToLoopback)
{
    const HookCase& c = GetParam();
    // 23232 is the port used when the value names none, and also the fallback port.
    qov::BroadcastOverride o = qov::parseBroadcastOverride(c.value, 23232);
    EXPECT_EQ(o.set, c.set);
    EXPECT_EQ(o.valid, c.valid);
    // Without a hook there is no target to compare.
    if (!c.set)
        return;
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &o.target.sin_addr, text, sizeof text);
    EXPECT_EQ(std::string(text), c.address);
    EXPECT_EQ(ntohs(o.target.sin_port), c.port);
}

INSTANTIATE_TEST_SUITE_P(Values, DiscoveryHook,
                         ::testing::Values(HookCase{nullptr, false, false, "", 0}, HookCase{"", false, false, "", 0},
                                           HookCase{"127.0.0.5", true, true, "127.0.0.5", 23232},
                                           HookCase{"127.0.0.5:4000", true, true, "127.0.0.5", 4000},
                                           HookCase{"127.0.0.5:65535", true, true, "127.0.0.5", 65535},
                                           HookCase{"127.0.0.5:70000", true, false, "127.0.0.1", 23232},
                                           HookCase{"127.0.0.5:0", true, false, "127.0.0.1", 23232},
                                           HookCase{"127.0.0.5:", true, false, "127.0.0.1", 23232},
                                           HookCase{"127.0.0.5:12ab", true, false, "127.0.0.1", 23232},
                                           HookCase{"127.0.0.5:-1", true, false, "127.0.0.1", 23232},
                                           HookCase{"localhost", true, false, "127.0.0.1", 23232},
                                           HookCase{"1.2.3.4.5", true, false, "127.0.0.1", 23232}));

}  // namespace
