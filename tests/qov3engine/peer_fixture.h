// A netman-peer on its own loopback address (127.x.y.z, port 23232) in a thread, and a client
// side that uses only the library's exports: notifications by window message and callback,
// a recording clock hook and a capturing message hook.
#pragma once

#include "WaitUntil.h"
#include "netman.h"
#include "qov3.h"
#include "qovhooks.h"
#include "qovmsg.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace qovtest {

// Window message number passed to SetNotification; notifyProc records only messages with this
// number.
constexpr uint32_t kNotifyMsg = 10900;

// posted is filled by notifyProc and callbacks by callback. onCallback runs after the reason has
// been appended, so it already finds its own reason in callbacks.
struct Events {
    std::vector<int> posted;     // reasons by window message
    std::vector<int> callbacks;  // reasons by callback
    std::vector<int64_t> clockSets;
    std::vector<std::u16string> boxes;
    std::function<void(int reason)> onCallback;
    // Counts callback deliveries only; postedCount counts window messages.
    int count(int reason) const
    {
        int n = 0;
        for (int r : callbacks)
            n += r == reason;
        return n;
    }
    int postedCount(int reason) const
    {
        int n = 0;
        for (int r : posted)
            n += r == reason;
        return n;
    }
};

// Widens each char into one char16_t, so the result is only right for ASCII text.
inline std::u16string u16(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}
// Narrows each unit to char, dropping its high bits; a null pointer gives an empty string.
inline std::string u8(const char16_t* s)
{
    std::string out;
    for (; s && *s; ++s)
        out += static_cast<char>(*s);
    return out;
}

// A manager of raw sockets on the fixture's address, with a small receive buffer, that reads
// only when told.
struct RawManager {
    // Created as a member initialiser, so it already exists when the constructor body sets options
    // on it.
    int listener = socket(AF_INET, SOCK_STREAM, 0);

    explicit RawManager(const std::string& address)
    {
        int one = 1;
        // SO_REUSEADDR lets a new run bind the same address and port while old connections linger.
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(23232);
        inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
        int small = 4096;
        // Set on the listener before listen, so accepted sockets start with the small buffer and
        // the client's sends stall soon after the manager stops reading.
        setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        listen(listener, 1);
    }
    ~RawManager() { stopListening(); }
    int accept() { return ::accept(listener, nullptr, nullptr); }
    // Safe to call twice: a closed listener is set to -1 and is not closed again.
    void stopListening()
    {
        if (listener >= 0)
            close(listener);
        listener = -1;
    }
};

// CPU seconds the calling thread has used so far.
inline double threadCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    // Adds user and system time, whole seconds and microseconds separately.
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

class PeerFixture : public ::testing::Test {
protected:
    netman::OrderBook book;
    netman::PeerOptions options;
    std::unique_ptr<netman::NetmanPeer> peer;
    std::thread peerThread;
    std::filesystem::path dir;
    Events events;
    QOVHWND notifyWnd = nullptr;
    std::vector<IQovServ*> services;

    static intptr_t notifyProc(QOVHWND h, uint32_t msg, uintptr_t wParam, intptr_t)
    {
        auto* e = static_cast<Events*>(QovGetWindowUser(h));
        if (msg == kNotifyMsg)
            e->posted.push_back(static_cast<int>(wParam));
        return 0;
    }
    static void QOVCALL callback(void* user, IQovServ*, QOV_NOTIFY reason)
    {
        auto* e = static_cast<Events*>(user);
        e->callbacks.push_back(reason);
        if (e->onCallback)
            e->onCallback(reason);
    }
    static int32_t QOVCALL fakeClock(void* user, QOVTIME t)
    {
        static_cast<Events*>(user)->clockSets.push_back(t);
        return 0;
    }
    static void QOVCALL captureBox(void* user, const QOVCHAR* text, const QOVCHAR*)
    {
        static_cast<Events*>(user)->boxes.emplace_back(text);
    }

    void SetUp() override
    {
        std::random_device rd;
        // The first and last octets run from 1 to 254 and the middle ones from 0 to 255. This
        // gives each fixture its own loopback address, so fixed port 23232 does not clash between
        // runs.
        options.address = "127." + std::to_string(1 + rd() % 254) + "." + std::to_string(rd() % 256) + "." +
                          std::to_string(1 + rd() % 254);
        options.port = 23232;
        dir = std::filesystem::temp_directory_path() /
              ("qov3engine_" + std::to_string(getpid()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(dir / "inbox");
        std::filesystem::create_directories(dir / "tmp");
        options.inbox = (dir / "inbox").string();
        setenv("QOVBROADCAST", options.address.c_str(), 1);
        setenv("QOVTMP", (dir / "tmp").c_str(), 1);
        // Both hooks get &events: clock sets are recorded and reported as success, and message
        // boxes are captured instead of shown.
        QovSetClockHook(fakeClock, &events);
        QovSetMessageHook(captureBox, &events);
        notifyWnd = QovCreateWindow(notifyProc, &events);
    }

    void startPeer()
    {
        // Kept out of SetUp, so a test can fill book and options before the peer starts.
        // ASSERT_TRUE only leaves this function, so the thread is not started when start fails.
        peer = std::make_unique<netman::NetmanPeer>(options, book);
        std::string error;
        ASSERT_TRUE(peer->start(error)) << error;
        peerThread = std::thread([this] { peer->run(); });
    }

    void TearDown() override
    {
        // Notification and callback are cleared before Delete, so nothing reaches events while the
        // fixture is torn down.
        for (IQovServ* s : services) {
            s->SetNotification(nullptr, 0);
            s->SetCallBack(nullptr, nullptr);
            s->Delete();
        }
        // Engines outlive their services until their logout is out.
        pumpUntil([] { return QovLiveEngineCount() == 0; });
        // The peer is stopped only after every engine is gone, so their logouts can still reach
        // it.
        if (peer) {
            peer->stop();
            peerThread.join();
        }
        QovDestroyWindow(notifyWnd);
        // The hooks point at this fixture's events, so they are reset before events goes away.
        QovSetClockHook(nullptr, nullptr);
        QovSetMessageHook(nullptr, nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    IQovServ* createService(const char16_t* did = u"QOVTXOM013", bool login = true, char16_t diQual = u'1',
                            bool debug = false)
    {
        IQovServ* s = CreateQovService(nullptr, did, u"BRAX-00002", diQual, u'1', 9, u"key of the service",
                                       u"test client", u'1', 0, login ? 1 : 0, debug ? 1 : 0);
        s->SetNotification(notifyWnd, kNotifyMsg);
        s->SetCallBack(&events, callback);
        // Every created service is deleted in TearDown. A test that deletes one itself must call
        // forget first, or it is deleted twice.
        services.push_back(s);
        return s;
    }

    void forget(IQovServ* s) { std::erase(services, s); }

    template <class Pred>
    bool pumpUntil(Pred pred, int timeoutMs = 5000)
    {
        return korvel::test::pumpUntilWith([] { QovProcessEvents(20); }, pred, timeoutMs);
    }
    // Keeps the loop running for the whole period, in waits of up to 10 ms, whatever happens.
    void pumpFor(int ms)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end)
            QovProcessEvents(10);
    }
    // Waits for the peer's log while running the client's loop.
    bool peerSaw(const std::string& text, int count = 1, int timeoutMs = 5000)
    {
        // countOf counts the peer's whole log so far, so count is a total, not a count of new
        // lines.
        return pumpUntil([&] { return peer->countOf(text) >= static_cast<size_t>(count); }, timeoutMs);
    }
    // Waits for both sides: a QOV_CONNECT callback on the client and "LINK <did>" in the peer's
    // log. It uses EXPECT, so the service is returned even when a wait times out.
    IQovServ* loggedIn(const char16_t* did = u"QOVTXOM013")
    {
        IQovServ* s = createService(did);
        s->SetAddress(u16(options.address).c_str());
        EXPECT_TRUE(pumpUntil([&] { return events.count(QOV_CONNECT) >= 1; }));
        EXPECT_TRUE(peerSaw("LINK " + u8(did)));
        return s;
    }
};

}  // namespace qovtest
