// Message layer: posted-message order, cross-thread wake-up, timers, socket events, and
// windows destroyed while messages or timers are pending.
#include "WaitUntil.h"
#include "qovmsg.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

struct Seen {
    uint32_t msg;
    uintptr_t wParam;
    intptr_t lParam;
};

// onMessage runs after the message has been recorded, so seen.back() is the message being handled.
struct Recorder {
    std::vector<Seen> seen;
    std::function<void(QOVHWND, const Seen&)> onMessage;
};

intptr_t recordProc(QOVHWND hWnd, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    auto* r = static_cast<Recorder*>(QovGetWindowUser(hWnd));
    r->seen.push_back({msg, wParam, lParam});
    if (r->onMessage)
        r->onMessage(hWnd, r->seen.back());
    // Returns twice wParam, so a test can check that a handler's result comes back through
    // QovSendMessage (21 gives 42).
    return static_cast<intptr_t>(wParam) * 2;
}

// Runs the library's loop until pred holds or about two seconds passed.
template <class Pred>
bool pumpUntil(Pred pred)
{
    return korvel::test::pumpUntilWith([] { QovProcessEvents(20); }, pred, 2000);
}

struct WindowFixture : ::testing::Test {
    Recorder rec;
    QOVHWND wnd = nullptr;
    void SetUp() override
    {
        wnd = QovCreateWindow(recordProc, &rec);
        ASSERT_NE(wnd, nullptr);
    }
    void TearDown() override { QovDestroyWindow(wnd); }
};

using MessageLayer = WindowFixture;

TEST_F(MessageLayer, PostedMessagesArriveInOrderAndSendCallsAtOnce)
{
    // QovPostMessage returns 1 when the message is queued.
    for (uintptr_t i = 1; i <= 5; ++i)
        ASSERT_EQ(QovPostMessage(wnd, 1000, i, 0), 1);
    // QovSendMessage calls the handler at once, before any pump, so seen holds only this message
    // while the five posts still wait.
    EXPECT_EQ(QovSendMessage(wnd, 2000, 21, 0), 42);  // not queued behind the posts
    ASSERT_EQ(rec.seen.size(), 1u);
    EXPECT_EQ(rec.seen[0].msg, 2000u);
    rec.seen.clear();

    // A message posted from a handler comes after everything that was already queued.
    rec.onMessage = [](QOVHWND h, const Seen& s) {
        if (s.wParam == 2)
            QovPostMessage(h, 1000, 6, 0);
    };
    ASSERT_TRUE(pumpUntil([&] { return rec.seen.size() >= 6; }));
    std::vector<uintptr_t> order;
    for (const auto& s : rec.seen)
        order.push_back(s.wParam);
    EXPECT_EQ(order, (std::vector<uintptr_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(MessageLayer, PostFromAnotherThreadMakesTheEventFdReadable)
{
    int fd = QovGetEventFd();
    pollfd pfd{fd, POLLIN, 0};
    ASSERT_EQ(poll(&pfd, 1, 0), 0) << "idle descriptor must not be readable";
    // Joined before poll, so the post has been made once the descriptor is checked.
    std::thread([this] { QovPostMessage(wnd, 1234, 7, 8); }).join();
    ASSERT_EQ(poll(&pfd, 1, 1000), 1);
    // QovProcessEvents returns how many messages it dispatched: here the one posted.
    EXPECT_EQ(QovProcessEvents(0), 1);
    ASSERT_EQ(rec.seen.size(), 1u);
    EXPECT_EQ(rec.seen[0].msg, 1234u);
    EXPECT_EQ(poll(&pfd, 1, 0), 0) << "drained descriptor must go quiet again";
}

TEST_F(MessageLayer, DestroyedWindowGetsNothingOfWhatWasPending)
{
    QovPostMessage(wnd, 1000, 1, 0);
    // A 1 ms timer is due after the 5 ms sleep below, so it is really pending when the loop runs.
    QovSetTimer(wnd, 5, 1);
    QovDestroyWindow(wnd);
    EXPECT_EQ(QovIsWindow(wnd), 0);
    // Posting to a destroyed window fails with 0 instead of queuing the message.
    EXPECT_EQ(QovPostMessage(wnd, 1000, 2, 0), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (int i = 0; i < 3; ++i)
        QovProcessEvents(10);
    EXPECT_TRUE(rec.seen.empty());
    // Cleared so TearDown gets nullptr and not the handle destroyed above.
    wnd = nullptr;
}

TEST_F(MessageLayer, TimersRepeatUntilKilledAndRestartOnSetAgain)
{
    // Timer 7 every 10 ms and timer 8 every 400 ms; the first three ticks come from timer 7.
    ASSERT_EQ(QovSetTimer(wnd, 7, 10), 1);
    ASSERT_EQ(QovSetTimer(wnd, 8, 400), 1);
    ASSERT_TRUE(pumpUntil([&] { return rec.seen.size() >= 3; }));
    for (const auto& s : rec.seen) {
        EXPECT_EQ(s.msg, QOV_WM_TIMER);
        EXPECT_EQ(s.wParam, 7u) << "the 10 ms timer fires three times before the 400 ms one";
    }
    EXPECT_EQ(QovKillTimer(wnd, 7), 1);
    // A second kill of the same timer returns 0: it is no longer set.
    EXPECT_EQ(QovKillTimer(wnd, 7), 0);
    rec.seen.clear();
    ASSERT_TRUE(pumpUntil([&] { return !rec.seen.empty(); }));
    EXPECT_EQ(rec.seen[0].wParam, 8u);
    QovKillTimer(wnd, 8);
    rec.seen.clear();
    // With no timer and no post left, the 50 ms wait dispatches nothing and returns 0.
    EXPECT_EQ(QovProcessEvents(50), 0) << "no timer left, the wait must time out quietly";
}

// ---- sockets over loopback ----

struct Listener {
    // addr starts zeroed, so bind picks a free port, and getsockname reads that port back into
    // addr for clients to connect to.
    int fd = -1;
    sockaddr_in addr{};
    Listener()
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        listen(fd, 4);
    }
    ~Listener() { close(fd); }
};

constexpr uint32_t kSocketMsg = 2023;
constexpr int kAllEvents = QOV_FD_READ | QOV_FD_WRITE | QOV_FD_CONNECT | QOV_FD_CLOSE;

// Keeps only socket notifications and takes the event part of each lParam with QOV_SELECT_EVENT.
std::vector<int> eventsOf(const Recorder& rec)
{
    std::vector<int> out;
    for (const auto& s : rec.seen)
        if (s.msg == kSocketMsg)
            out.push_back(QOV_SELECT_EVENT(s.lParam));
    return out;
}

TEST_F(MessageLayer, SocketConnectWriteReadAndCloseArriveAsSelected)
{
    Listener server;
    int client = socket(AF_INET, SOCK_STREAM, 0);
    // Selected before connect, so the connect event is reported. The check below accepts a connect
    // that is still in progress.
    ASSERT_EQ(QovAsyncSelect(client, wnd, kSocketMsg, kAllEvents), 0);
    int rc = connect(client, reinterpret_cast<sockaddr*>(&server.addr), sizeof server.addr);
    ASSERT_TRUE(rc == 0 || errno == EINPROGRESS);
    ASSERT_TRUE(pumpUntil([&] { return eventsOf(rec).size() >= 1; }));
    EXPECT_EQ(eventsOf(rec)[0], QOV_FD_CONNECT);
    // QOV_SELECT_ERROR takes the error part of lParam; 0 means the connect worked.
    EXPECT_EQ(QOV_SELECT_ERROR(rec.seen[0].lParam), 0);
    int peer = accept(server.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);

    // The handler reads a few bytes per event, as the record receiver does.
    std::string got;
    rec.onMessage = [&](QOVHWND, const Seen& s) {
        if (s.msg == kSocketMsg && QOV_SELECT_EVENT(s.lParam) == QOV_FD_READ) {
            // Three bytes at a time: the 11 bytes take four reads, each on its own read event.
            char buf[3];
            auto n = recv(client, buf, sizeof buf, 0);
            if (n > 0)
                got.append(buf, static_cast<size_t>(n));
        }
    };
    ASSERT_EQ(send(peer, "hello world", 11, 0), 11);
    close(peer);
    ASSERT_TRUE(pumpUntil([&] {
        auto e = eventsOf(rec);
        return !e.empty() && e.back() == QOV_FD_CLOSE;
    }));
    // Checks that the close event did not come while bytes were still unread.
    EXPECT_EQ(got, "hello world") << "close must come only after every byte was read";
    auto ev = eventsOf(rec);
    EXPECT_EQ(ev[1], QOV_FD_WRITE) << "a write event follows the connect";
    EXPECT_EQ(std::count(ev.begin(), ev.end(), QOV_FD_CLOSE), 1);
    EXPECT_EQ(std::count(ev.begin(), ev.end(), QOV_FD_WRITE), 1) << "write is not repeated unless re-armed";
    rec.seen.clear();
    // After the close, the socket raises no further events.
    EXPECT_EQ(QovProcessEvents(30), 0);
    // The socket is deselected before it is closed.
    QovAsyncSelect(client, nullptr, 0, 0);
    close(client);
}

TEST_F(MessageLayer, RefusedConnectReportsItsErrorOnce)
{
    int port;
    {
        // The listener closes at the end of this block, so the port is free and a connect to it is
        // refused.
        Listener gone;  // a port that was just free: nobody listens there any more
        port = ntohs(gone.addr.sin_port);
    }
    int client = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(QovAsyncSelect(client, wnd, kSocketMsg, kAllEvents), 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ASSERT_TRUE(pumpUntil([&] { return !rec.seen.empty(); }));
    EXPECT_EQ(QOV_SELECT_EVENT(rec.seen[0].lParam), QOV_FD_CONNECT);
    // A refused connect is reported as a connect event that carries ECONNREFUSED in its error
    // part.
    EXPECT_EQ(QOV_SELECT_ERROR(rec.seen[0].lParam), ECONNREFUSED);
    QovAsyncSelect(client, nullptr, 0, 0);
    close(client);
}

TEST_F(MessageLayer, HandlerThatDoesNotReadIsNotCalledInABusyLoop)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ASSERT_EQ(QovAsyncSelect(pair[0], wnd, kSocketMsg, QOV_FD_READ | QOV_FD_CLOSE), 0);
    ASSERT_EQ(send(pair[1], "x", 1, 0), 1);
    for (int i = 0; i < 5; ++i)
        QovProcessEvents(10);
    // Five rounds with the byte still unread bring a single read event.
    EXPECT_EQ(eventsOf(rec).size(), 1u);
    // Selecting again re-arms the read, as a new asynchronous selection does.
    ASSERT_EQ(QovAsyncSelect(pair[0], wnd, kSocketMsg, QOV_FD_READ | QOV_FD_CLOSE), 0);
    QovProcessEvents(10);
    EXPECT_EQ(eventsOf(rec).size(), 2u);
    QovAsyncSelect(pair[0], nullptr, 0, 0);
    close(pair[0]);
    close(pair[1]);
}

TEST_F(MessageLayer, StalledReadSleepsThroughAHalfCloseAndReportsABrokenLinkOnce)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ASSERT_EQ(QovAsyncSelect(pair[0], wnd, kSocketMsg, QOV_FD_READ | QOV_FD_CLOSE), 0);
    ASSERT_EQ(send(pair[1], "x", 1, 0), 1);
    QovProcessEvents(10);
    ASSERT_EQ(eventsOf(rec).size(), 1u);
    // The byte is still unread, and SHUT_WR ends only the sending side of pair[1].
    shutdown(pair[1], SHUT_WR);  // the peer is done sending; the byte is still unread
    int dispatched = 0;
    for (int i = 0; i < 20; ++i)
        dispatched += QovProcessEvents(5);
    // Until the handler reads, the half-close must not trigger any dispatch.
    EXPECT_EQ(dispatched, 0) << "nobody reads: the half-close must not wake the loop";
    close(pair[1]);  // now the link is gone for good
    ASSERT_TRUE(pumpUntil([&] { return eventsOf(rec).size() >= 2; }));
    for (int i = 0; i < 5; ++i)
        QovProcessEvents(5);
    // Exactly one read event and then one close event, with nothing repeated in the rounds after
    // the close.
    EXPECT_EQ(eventsOf(rec), (std::vector<int>{QOV_FD_READ, QOV_FD_CLOSE}));
    QovAsyncSelect(pair[0], nullptr, 0, 0);
    close(pair[0]);
}

}  // namespace
