// Message layer: Win32-like windows, posted messages, timers and socket events on top of
// one epoll set per thread (eventfd for posted messages, timerfd for the earliest timer).
//
// Socket readiness is level-triggered underneath but delivered the way asynchronous
// selection does it: read repeats while data waits and the handler consumes it, write comes
// once per arming, connect once, close once after the last byte was read.
#include "qovmsg.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

struct ThreadLoop;

struct Window {
    QOVWNDPROC proc;
    void* user;
    ThreadLoop* loop;
};

struct Posted {
    uint64_t window;
    uint32_t msg;
    uintptr_t wParam;
    intptr_t lParam;
};

struct Timer {
    uint64_t window;
    uint32_t id;
    std::chrono::milliseconds interval;
    SteadyClock::time_point due;
};

struct Selection {
    uint64_t window = 0;
    uint32_t msg = 0;
    int32_t events = 0;
    uint32_t generation = 0;
    bool stream = false;
    bool listening = false;
    bool writeArmed = false;
    bool connectPending = false;
    bool readStalled = false;
    bool closeSent = false;
};

// Registry of live windows; handles are never reused, so a stale handle simply misses.
std::mutex registryLock;
std::unordered_map<uint64_t, Window> registry;
uint64_t nextWindowId = 1;

constexpr int kMaxEventsPerWait = 64;

struct ThreadLoop {
    int epfd = -1;
    int evfd = -1;
    int tfd = -1;
    std::mutex queueLock;  // the only state other threads touch
    std::deque<Posted> queue;
    std::vector<Timer> timers;
    std::unordered_map<int, Selection> sockets;
    uint32_t nextGeneration = 1;
    // Deadline the timerfd is armed for. It is only moved earlier; firing early for a timer
    // that was killed or moved later just arms it again (saves a syscall per timer change).
    SteadyClock::time_point armedFor = SteadyClock::time_point::max();

    ThreadLoop()
    {
        epfd = epoll_create1(EPOLL_CLOEXEC);
        evfd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        tfd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        addInternal(evfd);
        addInternal(tfd);
    }

    ~ThreadLoop()
    {
        {
            std::lock_guard lock(registryLock);
            std::erase_if(registry, [this](const auto& entry) { return entry.second.loop == this; });
        }
        for (int fd : {tfd, evfd, epfd})
            if (fd >= 0)
                close(fd);
    }

    void addInternal(int fd)
    {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = static_cast<uint32_t>(fd);
        epoll_ctl(epfd, EPOLL_CTL_ADD, fd, &ev);
    }

    void wake()
    {
        uint64_t one = 1;
        [[maybe_unused]] auto n = write(evfd, &one, sizeof one);
    }

    void drainWake()
    {
        uint64_t count;
        [[maybe_unused]] auto n = read(evfd, &count, sizeof count);
    }
};

thread_local std::unique_ptr<ThreadLoop> currentLoop;

ThreadLoop& loopOfThisThread()
{
    if (!currentLoop)
        currentLoop = std::make_unique<ThreadLoop>();
    return *currentLoop;
}

uint64_t idOf(QOVHWND hWnd)
{
    return reinterpret_cast<uintptr_t>(hWnd);
}
QOVHWND handleOf(uint64_t id)
{
    return reinterpret_cast<QOVHWND>(static_cast<uintptr_t>(id));
}

bool lookup(uint64_t id, Window& out)
{
    std::lock_guard lock(registryLock);
    auto it = registry.find(id);
    if (it == registry.end())
        return false;
    out = it->second;
    return true;
}

bool ownedByThisThread(uint64_t id)
{
    Window w;
    return lookup(id, w) && currentLoop && w.loop == currentLoop.get();
}

intptr_t callProcedure(uint64_t id, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    Window w;
    if (!lookup(id, w) || !w.proc)
        return 0;
    return w.proc(handleOf(id), msg, wParam, lParam);
}

// ---- posted messages -------------------------------------------------------------------

int dispatchPosted(ThreadLoop& loop)
{
    size_t budget;
    {
        std::lock_guard lock(loop.queueLock);
        budget = loop.queue.size();  // messages posted by the handlers wait for the next pass
    }
    int dispatched = 0;
    while (budget-- > 0) {
        Posted p;
        {
            std::lock_guard lock(loop.queueLock);
            if (loop.queue.empty())
                break;
            p = loop.queue.front();
            loop.queue.pop_front();
        }
        callProcedure(p.window, p.msg, p.wParam, p.lParam);
        ++dispatched;
    }
    return dispatched;
}

bool queueNotEmpty(ThreadLoop& loop)
{
    std::lock_guard lock(loop.queueLock);
    return !loop.queue.empty();
}

// ---- timers ----------------------------------------------------------------------------

void armTimerFd(ThreadLoop& loop)
{
    if (loop.timers.empty())
        return;
    auto earliest = std::min_element(loop.timers.begin(), loop.timers.end(), [](const Timer& a, const Timer& b) {
                        return a.due < b.due;
                    })->due;
    if (earliest >= loop.armedFor)
        return;
    loop.armedFor = earliest;
    itimerspec due{};
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(earliest.time_since_epoch()).count();
    if (ns <= 0)
        ns = 1;
    due.it_value.tv_sec = ns / 1000000000;
    due.it_value.tv_nsec = ns % 1000000000;
    // steady_clock is CLOCK_MONOTONIC on Linux, so its epoch matches the timerfd's.
    timerfd_settime(loop.tfd, TFD_TIMER_ABSTIME, &due, nullptr);
}

void timerFdFired(ThreadLoop& loop)
{
    uint64_t expirations;
    [[maybe_unused]] auto n = read(loop.tfd, &expirations, sizeof expirations);
    loop.armedFor = SteadyClock::time_point::max();
}

int fireDueTimers(ThreadLoop& loop)
{
    if (loop.timers.empty())
        return 0;
    auto now = SteadyClock::now();
    std::vector<std::pair<uint64_t, uint32_t>> due;
    for (const auto& t : loop.timers)
        if (t.due <= now)
            due.emplace_back(t.window, t.id);
    int fired = 0;
    for (const auto& entry : due) {
        const uint64_t window = entry.first;
        const uint32_t id = entry.second;
        auto it = std::find_if(loop.timers.begin(), loop.timers.end(),
                               [&](const Timer& t) { return t.window == window && t.id == id; });
        if (it == loop.timers.end() || it->due > now)
            continue;  // killed or restarted by an earlier handler
        Window w;
        if (!lookup(window, w)) {
            loop.timers.erase(it);
            continue;
        }
        it->due = now + it->interval;
        callProcedure(window, QOV_WM_TIMER, id, 0);
        ++fired;
    }
    return fired;
}

// ---- sockets ---------------------------------------------------------------------------

uint32_t interestOf(const Selection& s)
{
    uint32_t ev = 0;
    if ((s.events & (QOV_FD_READ | QOV_FD_CLOSE | QOV_FD_ACCEPT)) && !s.readStalled)
        ev |= EPOLLIN;
    // A half-close stays signalled until the data before it is read: a stalled read must not
    // watch it, or the loop would wake for it forever.
    if (s.stream && (s.events & QOV_FD_CLOSE) && !s.readStalled)
        ev |= EPOLLRDHUP;
    if (s.writeArmed || s.connectPending)
        ev |= EPOLLOUT;
    return ev;
}

void updateInterest(ThreadLoop& loop, int sock, const Selection& s)
{
    epoll_event ev{};
    ev.events = interestOf(s);
    ev.data.u64 = (static_cast<uint64_t>(s.generation) << 32) | static_cast<uint32_t>(sock);
    if (epoll_ctl(loop.epfd, EPOLL_CTL_MOD, sock, &ev) != 0 && errno == ENOENT)
        epoll_ctl(loop.epfd, EPOLL_CTL_ADD, sock, &ev);
}

void forget(ThreadLoop& loop, int sock)
{
    loop.sockets.erase(sock);
    epoll_ctl(loop.epfd, EPOLL_CTL_DEL, sock, nullptr);
}

int socketError(int sock)
{
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(sock, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
        err = errno;
    return err;
}

int bytesWaiting(int sock)
{
    int n = 0;
    if (ioctl(sock, FIONREAD, &n) != 0)
        return -1;
    return n;
}

// Looks the selection up again after a handler ran: it may have been changed or removed.
Selection* current(ThreadLoop& loop, int sock, uint32_t generation)
{
    auto it = loop.sockets.find(sock);
    if (it == loop.sockets.end() || it->second.generation != generation)
        return nullptr;
    Window w;
    if (!lookup(it->second.window, w)) {
        forget(loop, sock);
        return nullptr;
    }
    return &it->second;
}

void deliver(const Selection& s, int sock, int event, int error)
{
    callProcedure(s.window, s.msg, static_cast<uintptr_t>(sock),
                  static_cast<intptr_t>(event | ((error & 0xFFFF) << 16)));
}

int handleConnect(ThreadLoop& loop, int sock, Selection& s)
{
    s.connectPending = false;
    int err = socketError(sock);
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    if (err == 0 && getpeername(sock, reinterpret_cast<sockaddr*>(&peer), &len) != 0)
        err = ENOTCONN;
    s.writeArmed = err == 0 && (s.events & QOV_FD_WRITE);
    updateInterest(loop, sock, s);
    Selection copy = s;
    int n = 0;
    if (copy.events & QOV_FD_CONNECT) {
        deliver(copy, sock, QOV_FD_CONNECT, err);
        ++n;
    }
    return n;
}

int handleReadable(ThreadLoop& loop, int sock, Selection& s, uint32_t ev)
{
    Selection copy = s;
    if (s.listening) {
        if (copy.events & QOV_FD_ACCEPT)
            deliver(copy, sock, QOV_FD_ACCEPT, 0);
        return 1;
    }
    int before = bytesWaiting(sock);
    // Hang-up and error are signalled whatever the interest, so a stalled read can only be
    // woken by them: the link is broken and its unread bytes are of no use any more.
    const bool broken = (ev & (EPOLLHUP | EPOLLERR)) != 0;
    if (s.stream && (before <= 0 || (s.readStalled && broken))) {
        if (s.closeSent || !(ev & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)))
            return 0;
        // End of stream or a broken link, after every byte was read (or while nobody reads).
        int err = (ev & EPOLLERR) ? socketError(sock) : 0;
        s.closeSent = true;
        forget(loop, sock);
        if (copy.events & QOV_FD_CLOSE)
            deliver(copy, sock, QOV_FD_CLOSE, err);
        return 1;
    }
    if (s.readStalled)
        return 0;
    if (!(copy.events & QOV_FD_READ)) {
        s.readStalled = true;
        updateInterest(loop, sock, s);
        return 0;
    }
    deliver(copy, sock, QOV_FD_READ, 0);
    // A handler that did not read would be called forever: pause reads until it selects again.
    if (Selection* again = current(loop, sock, copy.generation);
        again && before > 0 && bytesWaiting(sock) == before && s.stream) {
        again->readStalled = true;
        updateInterest(loop, sock, *again);
    }
    return 1;
}

int handleSocket(ThreadLoop& loop, const epoll_event& ev)
{
    int sock = static_cast<int>(ev.data.u64 & 0xFFFFFFFFu);
    auto generation = static_cast<uint32_t>(ev.data.u64 >> 32);
    Selection* s = current(loop, sock, generation);
    if (!s)
        return 0;
    if (s->connectPending)
        return (ev.events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) ? handleConnect(loop, sock, *s) : 0;
    int n = 0;
    if (ev.events & EPOLLOUT && s->writeArmed) {
        s->writeArmed = false;
        updateInterest(loop, sock, *s);
        Selection copy = *s;
        deliver(copy, sock, QOV_FD_WRITE, 0);
        ++n;
        if (!(s = current(loop, sock, generation)))
            return n;
    }
    if (ev.events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))
        n += handleReadable(loop, sock, *s, ev.events);
    return n;
}

}  // namespace

extern "C" {

QOVHWND QovCreateWindow(QOVWNDPROC proc, void* user)
{
    ThreadLoop& loop = loopOfThisThread();
    if (loop.epfd < 0 || loop.evfd < 0 || loop.tfd < 0)
        return nullptr;
    std::lock_guard lock(registryLock);
    uint64_t id = nextWindowId++;
    registry[id] = Window{proc, user, &loop};
    return handleOf(id);
}

int QovDestroyWindow(QOVHWND hWnd)
{
    uint64_t id = idOf(hWnd);
    ThreadLoop* loop;
    {
        std::lock_guard lock(registryLock);
        auto it = registry.find(id);
        if (it == registry.end())
            return -1;
        loop = it->second.loop;
        registry.erase(it);
    }
    // Pending messages stay queued and miss at dispatch; timers and sockets are dropped now
    // when this is the owner thread, else lazily when they next come due.
    if (currentLoop && loop == currentLoop.get()) {
        std::erase_if(loop->timers, [id](const Timer& t) { return t.window == id; });
        std::vector<int> owned;
        for (const auto& [sock, s] : loop->sockets)
            if (s.window == id)
                owned.push_back(sock);
        for (int sock : owned)
            forget(*loop, sock);
        armTimerFd(*loop);
    }
    return 0;
}

int QovIsWindow(QOVHWND hWnd)
{
    Window w;
    return lookup(idOf(hWnd), w) ? 1 : 0;
}

void* QovGetWindowUser(QOVHWND hWnd)
{
    Window w;
    return lookup(idOf(hWnd), w) ? w.user : nullptr;
}

void QovSetWindowUser(QOVHWND hWnd, void* user)
{
    std::lock_guard lock(registryLock);
    if (auto it = registry.find(idOf(hWnd)); it != registry.end())
        it->second.user = user;
}

int QovPostMessage(QOVHWND hWnd, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    std::lock_guard lock(registryLock);  // keeps the owner loop alive while queuing
    auto it = registry.find(idOf(hWnd));
    if (it == registry.end())
        return 0;
    ThreadLoop* loop = it->second.loop;
    bool wasEmpty;
    {
        std::lock_guard queueLock(loop->queueLock);
        wasEmpty = loop->queue.empty();
        loop->queue.push_back(Posted{idOf(hWnd), msg, wParam, lParam});
    }
    // A queue that already held messages has been signalled, or is being worked on and is
    // signalled again at the end of that pass.
    if (wasEmpty)
        loop->wake();
    return 1;
}

intptr_t QovSendMessage(QOVHWND hWnd, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (!ownedByThisThread(idOf(hWnd))) {
        QovPostMessage(hWnd, msg, wParam, lParam);  // another thread's window: never block
        return 0;
    }
    return callProcedure(idOf(hWnd), msg, wParam, lParam);
}

int QovSetTimer(QOVHWND hWnd, uint32_t id, uint32_t elapseMs)
{
    if (!ownedByThisThread(idOf(hWnd)))
        return 0;
    ThreadLoop& loop = *currentLoop;
    auto interval = std::chrono::milliseconds(std::max<uint32_t>(elapseMs, 1));
    auto it = std::find_if(loop.timers.begin(), loop.timers.end(),
                           [&](const Timer& t) { return t.window == idOf(hWnd) && t.id == id; });
    if (it == loop.timers.end())
        loop.timers.push_back(Timer{idOf(hWnd), id, interval, SteadyClock::now() + interval});
    else
        *it = Timer{idOf(hWnd), id, interval, SteadyClock::now() + interval};
    armTimerFd(loop);
    return 1;
}

int QovKillTimer(QOVHWND hWnd, uint32_t id)
{
    if (!currentLoop)
        return 0;
    ThreadLoop& loop = *currentLoop;
    auto removed = std::erase_if(loop.timers, [&](const Timer& t) { return t.window == idOf(hWnd) && t.id == id; });
    if (removed)
        armTimerFd(loop);
    return removed ? 1 : 0;
}

int QovAsyncSelect(int sock, QOVHWND hWnd, uint32_t msg, int32_t events)
{
    if (sock < 0)
        return -1;
    if (!hWnd || events == 0) {
        if (currentLoop)
            forget(*currentLoop, sock);
        return 0;
    }
    if (!ownedByThisThread(idOf(hWnd)))
        return -1;
    ThreadLoop& loop = *currentLoop;
    int flags = fcntl(sock, F_GETFL);
    if (flags < 0 || fcntl(sock, F_SETFL, flags | O_NONBLOCK) != 0)
        return -1;

    int type = 0, accepting = 0;
    socklen_t len = sizeof type;
    getsockopt(sock, SOL_SOCKET, SO_TYPE, &type, &len);
    len = sizeof accepting;
    getsockopt(sock, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &len);

    Selection s;
    s.window = idOf(hWnd);
    s.msg = msg;
    s.events = events;
    s.generation = loop.nextGeneration++;
    if (loop.nextGeneration == 0)
        loop.nextGeneration = 1;
    s.stream = type == SOCK_STREAM;
    s.listening = accepting != 0;
    sockaddr_storage peer{};
    socklen_t peerLen = sizeof peer;
    bool connected = getpeername(sock, reinterpret_cast<sockaddr*>(&peer), &peerLen) == 0;
    s.connectPending = s.stream && !s.listening && !connected && (events & QOV_FD_CONNECT);
    s.writeArmed = !s.connectPending && !s.listening && (events & QOV_FD_WRITE);

    epoll_ctl(loop.epfd, EPOLL_CTL_DEL, sock, nullptr);
    loop.sockets[sock] = s;
    epoll_event ev{};
    ev.events = interestOf(s);
    ev.data.u64 = (static_cast<uint64_t>(s.generation) << 32) | static_cast<uint32_t>(sock);
    if (epoll_ctl(loop.epfd, EPOLL_CTL_ADD, sock, &ev) != 0) {
        loop.sockets.erase(sock);
        return -1;
    }
    return 0;
}

int QovGetEventFd(void)
{
    return loopOfThisThread().epfd;
}

int QovProcessEvents(int timeoutMs)
{
    ThreadLoop& loop = loopOfThisThread();
    int dispatched = queueNotEmpty(loop) ? dispatchPosted(loop) : 0;
    dispatched += fireDueTimers(loop);

    epoll_event events[kMaxEventsPerWait];
    int wait = (dispatched > 0 || queueNotEmpty(loop)) ? 0 : timeoutMs;
    armTimerFd(loop);
    int n = epoll_wait(loop.epfd, events, kMaxEventsPerWait, wait);
    if (n < 0 && errno != EINTR)
        return -1;
    for (int i = 0; i < n; ++i) {
        int fd = static_cast<int>(events[i].data.u64 & 0xFFFFFFFFu);
        bool internal = (events[i].data.u64 >> 32) == 0;
        if (internal && fd == loop.evfd) {
            loop.drainWake();
            dispatched += dispatchPosted(loop);
        } else if (internal && fd == loop.tfd) {
            timerFdFired(loop);
            dispatched += fireDueTimers(loop);
        } else if (!internal) {
            dispatched += handleSocket(loop, events[i]);
        }
    }
    armTimerFd(loop);
    if (queueNotEmpty(loop))
        loop.wake();  // keeps the descriptor readable for a host loop
    return dispatched;
}

}  // extern "C"
