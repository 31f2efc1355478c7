// Connection engine: discovery of the network manager and the TCP link.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "broadcastoverride.h"
#include "cqovcom.h"
#include "errors.h"
#include "trace.h"
#include "wire.h"

namespace {

// Every socket this engine opens, UDP or TCP, is registered with the message layer for this full
// set of events.
constexpr int kAllEvents = QOV_FD_READ | QOV_FD_WRITE | QOV_FD_ACCEPT | QOV_FD_CONNECT | QOV_FD_CLOSE;

// Turns an IPv4 address into dotted text for traces and for GetAddress.
std::string dotted(const in_addr& a)
{
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

// The address has to be in network order already, but the port is given in host order and goes
// through htons, so callers pass htonl(...) or inet_addr(...) results together with kPort.
sockaddr_in ipv4(in_addr_t addressNetworkOrder, uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = addressNetworkOrder;
    a.sin_port = htons(port);
    return a;
}

// The PC's IPv4 addresses (up and not loopback), or loopback alone when there is none.
bool localAddresses(bool loopbackOnly, std::vector<in_addr>& out)
{
    // Loopback is both the only address when the override is set and the fallback when no
    // interface qualifies, so discovery has at least one address to bind to; false comes only from
    // a failing getifaddrs.
    in_addr loopback{};
    loopback.s_addr = htonl(INADDR_LOOPBACK);
    if (loopbackOnly) {
        out.push_back(loopback);
        return true;
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    // Stops at kMaxLocalAddresses even if more interfaces follow; entries with no address, that
    // are not IPv4, that are down or that are loopback are skipped.
    for (ifaddrs* i = list; i && out.size() < CQovCom::kMaxLocalAddresses; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP) ||
            (i->ifa_flags & IFF_LOOPBACK))
            continue;
        out.push_back(reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr);
    }
    freeifaddrs(list);
    if (out.empty())
        out.push_back(loopback);
    return true;
}

// Each byte outside printable ASCII (below 0x20 or above 0x7E) becomes '.', so "AB\nC" is traced
// as "AB.C".
std::string printable(const char* data, size_t size)
{
    std::string s(data, size);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            c = '.';
    return s;
}

}  // namespace

// ---- discovery ---------------------------------------------------------------------------

void CQovCom::enterBroadcast()
{
    // The net timer is armed before the early return, so the cycle keeps running with a fixed
    // address as well.
    netState_ = BROADCAST;
    setTimer(TIMER_NET, kBroadcastFirstMs);
    trace("NetState BROADCAST, timeout 0,5s");
    // Closing the old sockets also clears asked_, so answers to requests from an earlier round are
    // no longer accepted.
    closeUdpSockets();
    if (!addressText_.empty()) {
        // With a fixed manager address nothing is asked on the LAN: whoever answered could take
        // the link. The cycle only connects to the address again.
        trace("fixed manager address %s: no discovery", addressText_.c_str());
        return;
    }
    openDiscoverySockets();
}

void CQovCom::openDiscoverySockets()
{
    const char* hook = std::getenv("QOVBROADCAST");
    // When QOVBROADCAST is set the target comes from the parser even if the value is invalid;
    // validity only changes the trace, and requests then go out from loopback alone.
    const qov::BroadcastOverride override = qov::parseBroadcastOverride(hook, kPort);
    if (override.set) {
        broadcastTarget_ = override.target;
        if (override.valid)
            trace("QOVBROADCAST in effect: requests to %s:%d, from loopback only",
                  dotted(broadcastTarget_.sin_addr).c_str(), ntohs(broadcastTarget_.sin_port));
        else
            trace("QOVBROADCAST=\"%s\" is not a.b.c.d[:port]: requests to %s:%d, from loopback only",
                  printable(hook, std::strlen(hook)).c_str(), dotted(broadcastTarget_.sin_addr).c_str(),
                  ntohs(broadcastTarget_.sin_port));
    } else {
        // Without the hook, requests go to the limited broadcast address on kPort.
        broadcastTarget_ = ipv4(htonl(INADDR_BROADCAST), kPort);
    }
    std::vector<in_addr> locals;
    // With getifaddrs failing no socket is opened; the error stays in lastError_ until something
    // else clears it.
    if (!localAddresses(override.set, locals)) {
        trace("gethostbyname failed: %s", qov::winsockErrorString(qov::wsaFromErrno(errno)));
        lastError_ = -19;
        return;
    }
    // Stops at the first socket that fails to open, so later addresses get none; the size check
    // keeps udp_ within kMaxLocalAddresses.
    for (const in_addr& a : locals)
        if (udp_.size() >= kMaxLocalAddresses || !openUdpSocket(a))
            break;
}

bool CQovCom::openUdpSocket(const in_addr& local)
{
    // Each step below runs only if the one before succeeded; the first failure is the one traced,
    // the socket is closed and it never enters udp_.
    int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        traceSocketError("DATAGRAM socket() failed:", errno, false);
        lastError_ = -2;
        return false;
    }
    trace("Found local address %s, socket %d", dotted(local).c_str(), s);
    int one = 1;
    // Port 0 lets the system pick the source port on this local address.
    sockaddr_in bindTo = ipv4(local.s_addr, 0);
    const char* failed = nullptr;
    int code = -2;
    // SO_BROADCAST is needed before sendto to the broadcast address is allowed; a failure here or
    // in bind records -2, and only a failing registration records -40.
    if (setsockopt(s, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0)
        failed = "DATAGRAM setsockopt(SO_BROADCAST) failed:";
    else if (bind(s, reinterpret_cast<sockaddr*>(&bindTo), sizeof bindTo) != 0)
        failed = "DATAGRAM bind() failed:";
    else if (QovAsyncSelect(s, hWnd_, MSG_SOCKET_NOTIFY, kAllEvents) != 0)
        failed = "DATAGRAM WSAAsyncSelect() failed:", code = -40;
    if (failed) {
        traceSocketError(failed, errno, true);
        close(s);
        lastError_ = code;
        return false;
    }
    udp_.push_back(s);
    return true;
}

void CQovCom::closeUdpSockets()
{
    // asked_ is cleared together with udp_, so a later socket that gets a reused descriptor number
    // is not taken for one that sent a request.
    for (int s : udp_) {
        QovAsyncSelect(s, nullptr, 0, 0);
        close(s);
    }
    udp_.clear();
    asked_.clear();
}

void CQovCom::sendSingleBroadcast(int sock)
{
    // The request is built once, from the library name and build date, and reused by every send.
    static const std::string request = qov::wire::discoveryRequest(std::string("libqov3_32w.so ") + __DATE__);
    trace("SendSingleBroadcast to %s", dotted(broadcastTarget_.sin_addr).c_str());
    auto res = sendto(sock, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&broadcastTarget_),
                      sizeof broadcastTarget_);
    // errno is saved at once, before getsockname and the traces can change it; getsockname only
    // feeds the trace.
    int err = res < 0 ? errno : 0;
    sockaddr_in local{};
    socklen_t len = sizeof local;
    getsockname(sock, reinterpret_cast<sockaddr*>(&local), &len);
    trace("SendSingleBroadcast %s from %s res=%d, error=%d", request.c_str(), dotted(local.sin_addr).c_str(),
          static_cast<int>(res), qov::wsaFromErrno(err));
    // A successful send marks the socket as asked; asked_ holds each socket at most once.
    if (res >= 0) {
        if (std::find(asked_.begin(), asked_.end(), sock) == asked_.end())
            asked_.push_back(sock);
        return;
    }
    // A full send buffer changes nothing; the next cycle sends again.
    if (err == EAGAIN || err == EWOULDBLOCK)
        return;
    // With the socket or network unusable this socket is dropped from udp_ and discovery restarts,
    // which closes and reopens every socket; broadcastCycle sends from a copy of udp_ for this
    // reason.
    if (err == ENOTSOCK || err == EBADF || err == ENETDOWN) {
        udp_.erase(std::remove(udp_.begin(), udp_.end(), sock), udp_.end());
        QovAsyncSelect(sock, nullptr, 0, 0);
        close(sock);
        lastError_ = -19;
        trace("trying to reinitialise");
        enterBroadcast();
    } else if (err == EHOSTUNREACH || err == ENETUNREACH) {
        // The target stays loopback for all later sends until openDiscoverySockets sets it again,
        // and one retry is made at once.
        broadcastTarget_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (sendto(sock, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&broadcastTarget_),
                   sizeof broadcastTarget_) >= 0 &&
            std::find(asked_.begin(), asked_.end(), sock) == asked_.end())
            asked_.push_back(sock);
        trace("SendSingleBroadcast to loopback");
    } else {
        lastError_ = -5;
    }
}

void CQovCom::broadcastCycle()
{
    trace("Timeout receiving Broadcast");
    if (addressText_.empty()) {
        // Sockets are taken from a copy, and each one is checked against udp_ again, because a
        // send may erase sockets or reopen them all.
        std::vector<int> sockets = udp_;
        for (int s : sockets)
            if (std::find(udp_.begin(), udp_.end(), s) != udp_.end())
                sendSingleBroadcast(s);
    }
    ++broadcastCount_;
    // The engine deletes itself only when bKill_ is set and broadcastLimit_ cycles have run: with
    // a limit of 12, the twelfth cycle ends it.
    if (broadcastCount_ >= broadcastLimit_ && bKill_) {
        trace("Broadcast Limit reached");
        bKill_ = false;
        maybeDeleteSelf();
        return;
    }
    // enterWaitForConnect stops the net timer, so with a fixed address the timer is not armed
    // again here.
    if (!addressText_.empty() && reconnectAllowed_) {
        // A fixed manager address is tried again on every cycle: a manager that was down
        // at the last attempt is found once it is back.
        managerTarget_ = ipv4(inet_addr(addressText_.c_str()), kPort);
        enterWaitForConnect();
        return;
    }
    setTimer(TIMER_NET, kBroadcastCycleMs);
    trace("short timeout 3s");
}

void CQovCom::readAnswer(int sock)
{
    // One extra byte is kept for the terminator: at most kMaxAnswerBytes are read, so buf[n] stays
    // in range.
    char buf[qov::wire::kMaxAnswerBytes + 1];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    auto n = recvfrom(sock, buf, qov::wire::kMaxAnswerBytes, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) {
        // Would-block and connection refused or reset are dropped silently; other errors set
        // lastError_ and the socket stays open.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNREFUSED && errno != ECONNRESET) {
            trace("DATAGRAM recvfrom() failed: %s", qov::winsockErrorString(qov::wsaFromErrno(errno)));
            lastError_ = -18;
        }
        return;
    }
    buf[n] = 0;
    trace("recvfrom: %s", printable(buf, static_cast<size_t>(n)).c_str());
    qov::wire::DiscoveryAnswer answer = qov::wire::parseDiscoveryAnswer(buf, static_cast<size_t>(n));
    // Invalid or untrusted answers leave all state untouched, so discovery goes on.
    if (!answer.valid || !trustedAnswer(sock, from))
        return;
    managerTarget_ = from;
    // The timer stops and managerFound_ is set before the version check, so an outdated manager
    // ends discovery as well.
    killTimer(TIMER_NET);
    managerFound_ = true;
    if (!answer.version.empty()) {
        managerVersion_ = answer.version;
        if (answer.outdated) {
            outdatedManager();
            return;
        }
    }
    if (!answer.proxy.empty()) {
        trace("Proxy found, IP-Address %s", answer.proxy.c_str());
        // Only the IP is replaced by the proxy, and the port stays the one of the answer; text
        // that inet_pton cannot parse leaves the answering address.
        inet_pton(AF_INET, answer.proxy.c_str(), &managerTarget_.sin_addr);
    } else {
        trace("NetMan found, IP-Address %s", dotted(from.sin_addr).c_str());
    }
    lastError_ = 0;
    enterWaitForConnect();
}

// Anyone on the LAN can send "QOV-NETMAN": only an answer to a request this socket sent, from
// the port the request went to, is taken.
bool CQovCom::trustedAnswer(int sock, const sockaddr_in& from)
{
    // Two checks: this socket must have sent a request, and the answer must come from the port the
    // requests go to.
    if (std::find(asked_.begin(), asked_.end(), sock) == asked_.end()) {
        trace("answer from %s:%d without a request of ours, ignored", dotted(from.sin_addr).c_str(),
              ntohs(from.sin_port));
        return false;
    }
    if (from.sin_port != broadcastTarget_.sin_port) {
        trace("answer from %s:%d, not the manager's port %d, ignored", dotted(from.sin_addr).c_str(),
              ntohs(from.sin_port), ntohs(broadcastTarget_.sin_port));
        return false;
    }
    return true;
}

void CQovCom::outdatedManager()
{
    // The header stays blank: the message is the engine's own, not the manager's.
    char16_t rec[qov::wire::message::Chars];
    // Blank-filled first, so fields that are not set are spaces.
    qov::wire::fill(rec, qov::wire::message::Chars, u' ');
    qov::wire::putNumber(rec + qov::wire::message::Number, 7);
    rec[qov::wire::message::Type] = u'F';
    qov::wire::putText(rec + qov::wire::message::Text, qov::wire::message::TextWidth,
                       u"Network manager is outdated, version 3.0 or later is required!");
    CQovMessage message;
    message.assign(rec);
    // Discovery is closed and reconnect held before the client is told, so nothing starts a new
    // link from the notification.
    closeUdpSockets();
    holdReconnect();
    receiver_.reset();
    lastError_ = -47;
    handleMessage(message);
}

// ---- TCP link --------------------------------------------------------------------------

void CQovCom::enterWaitForConnect()
{
    // Discovery sockets are closed even while reconnect is held, so discovery stops in both cases.
    closeUdpSockets();
    if (!reconnectAllowed_) {
        trace("Error: last Message was FATAL, no reconnect");
        return;
    }
    netState_ = WAIT_FOR_CONNECT;
    // There is no timeout while waiting: the outcome comes from a connect event or from the
    // immediate failure in connectToManager.
    killTimer(TIMER_NET);
    trace("NetState WAIT_FOR_CONNECT, no timeout");
    connectToManager();
}

void CQovCom::connectToManager()
{
    // linkSerial_ grows on each attempt, even when socket() fails, which lets connectionLost see
    // that a new attempt began during its notification.
    closeTcpSocket();
    tcp_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ++linkSerial_;
    if (tcp_ < 0) {
        traceSocketError("STREAM socket() failed:", errno, false);
        lastError_ = -2;
        return;
    }
    // Linger on, with a timeout of 1 second; if setting it fails, only the error is recorded and
    // the connect goes on.
    linger lingerOn{1, 1};
    if (setsockopt(tcp_, SOL_SOCKET, SO_LINGER, &lingerOn, sizeof lingerOn) != 0) {
        traceSocketError("STREAM setsockopt(SO_LINGER) failed:", errno, false);
        lastError_ = -8;
    }
    int one = 1;
    // Nagle is switched off so small records go out at once; a failure here is ignored.
    setsockopt(tcp_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Registration comes before connect so that the connect event can be delivered.
    if (QovAsyncSelect(tcp_, hWnd_, MSG_SOCKET_NOTIFY, kAllEvents) != 0) {
        traceSocketError("STREAM WSAAsyncSelect() failed:", errno, true);
        close(tcp_);
        tcp_ = -1;
        lastError_ = -40;
        return;
    }
    // An immediate success goes straight to connected; the late connect event is then ignored by
    // onConnectEvent.
    if (connect(tcp_, reinterpret_cast<sockaddr*>(&managerTarget_), sizeof managerTarget_) == 0) {
        enterTcpConnected();
        return;
    }
    if (errno == EINPROGRESS || errno == EWOULDBLOCK)
        return;
    // Refused at once: handled like a connect event with an error, so discovery goes on
    // instead of the engine waiting for an event that never comes.
    int err = errno;
    traceSocketError("connect() failed: ", err, false);
    lastError_ = -9;
    onConnectEvent(err);
}

void CQovCom::onConnectEvent(int error)
{
    if (netState_ == TCP_CONNECTED && !error)
        return;  // connected at once; this is the late event of the same connect
    // An error, or an event while not waiting, closes the socket, reports QOV_ERROR and goes back
    // to enterBroadcast, whose cycle reconnects to a fixed address.
    if (netState_ != WAIT_FOR_CONNECT || error) {
        closeTcpSocket();
        lastError_ = -13;
        notify(QOV_ERROR);
        trace("LastError = %d", lastError_);
        enterBroadcast();
        return;
    }
    enterTcpConnected();
    // error is 0 here, so this clears lastError_.
    lastError_ = error;
}

void CQovCom::enterTcpConnected()
{
    killTimer(TIMER_NET);
    netState_ = TCP_CONNECTED;
    connectionStatus_ = 2;
    // Receiving state is reset and the send ring's front is restarted, so a record begun on an
    // earlier link is not continued on this one.
    receiver_.reset();
    ring_.restartFront();
    bBlocked_ = false;
    serviceGetState();
    trace("NetState TCP_CONNECTED, no timeout");
    // broadcastCycle compares its count with this limit before self-deletion.
    broadcastLimit_ = 12;
    notify(QOV_CONNECT);
}

void CQovCom::closeTcpSocket()
{
    if (tcp_ < 0)
        return;
    // The socket is unregistered first, so no event arrives for a closed descriptor; ENOTCONN from
    // shutdown is not traced.
    QovAsyncSelect(tcp_, nullptr, 0, 0);
    if (shutdown(tcp_, SHUT_RDWR) != 0 && errno != ENOTCONN)
        trace("shutdown(): %s", qov::winsockErrorString(qov::wsaFromErrno(errno)));
    if (close(tcp_) != 0)
        trace("closesocket(): %s", qov::winsockErrorString(qov::wsaFromErrno(errno)));
    // tcp_ is -1 afterwards, so a second call returns at once.
    tcp_ = -1;
}

void CQovCom::connectionLost()
{
    // Acts only on an established link, so a second close report does nothing.
    if (netState_ != TCP_CONNECTED || tcp_ < 0)
        return;
    trace("tcp connection closed by peer");
    closeTcpSocket();
    connectionStatus_ = 0;
    receiver_.reset();
    killTimer(TIMER_WATCHDOG);
    bBlocked_ = false;
    serviceGetState();
    // If the notification began a new connect attempt, the engine does not start one of its own.
    const uint32_t lostLink = linkSerial_;
    notify(QOV_CONNECTION_LOST);
    if (linkSerial_ != lostLink) {
        trace("new link made during the notification, no reconnect of our own");
        return;
    }
    if (!reconnectAllowed_) {
        trace("Error: last Message was FATAL, no reconnect");
    } else if (!addressText_.empty()) {
        // A fixed address is connected to directly; otherwise managerFound_ is cleared and the
        // manager is looked for again.
        managerTarget_ = ipv4(inet_addr(addressText_.c_str()), kPort);
        enterWaitForConnect();
    } else {
        managerFound_ = false;
        enterBroadcast();
    }
}

QOVBOOL CQovCom::SetAddress(const QOVCHAR* address)
{
    Busy busy(*this);
    std::string text = address ? qov::toUtf8(address) : std::string();
    trace("SetAddress: %s", text.c_str());
    in_addr parsed{};
    bool valid = !text.empty() && text.size() <= 15 && inet_pton(AF_INET, text.c_str(), &parsed) == 1;
    if (valid) {
        addressText_ = text;
        managerTarget_ = ipv4(parsed.s_addr, kPort);
        managerFound_ = true;
        // A link that is up is ended as a loss, which reconnects to the new address; an attempt
        // already waiting is left as it is.
        if (netState_ == TCP_CONNECTED && tcp_ >= 0) {
            // The standing link goes as a loss, so the service logs in again on the new one.
            connectionLost();
        } else if (netState_ != WAIT_FOR_CONNECT) {
            enterWaitForConnect();
        }
        return 1;
    }
    // An invalid or null address clears the fixed address, returns 0 and hands over to discovery
    // unless it is already running.
    addressText_.clear();
    managerTarget_ = sockaddr_in{};
    if (netState_ == TCP_CONNECTED && tcp_ >= 0) {
        connectionLost();  // no address text: goes on with discovery
    } else if (netState_ != BROADCAST) {
        closeTcpSocket();
        enterBroadcast();
    }
    return 0;
}

const QOVCHAR* CQovCom::GetAddress()
{
    addressOut_.clear();
    // The result points into addressOut_ and holds until the next call; with no target it is
    // empty, and the dotted ASCII text is widened one character at a time.
    if (managerTarget_.sin_addr.s_addr != 0) {
        std::string text = dotted(managerTarget_.sin_addr);
        addressOut_.assign(text.begin(), text.end());
    }
    return addressOut_.c_str();
}

// A fatal message or an outdated manager: no new link for a while. Not for good, so that a
// manager that was updated, or a message sent in error, does not need a restart.
void CQovCom::holdReconnect()
{
    reconnectAllowed_ = false;
    // TIMER_BACKOFF ends the hold after reconnectBackoffMs_.
    setTimer(TIMER_BACKOFF, reconnectBackoffMs_);
    trace("Error: last Message was FATAL, no reconnect for %u s", reconnectBackoffMs_ / 1000);
}

void CQovCom::backoffOver()
{
    reconnectAllowed_ = true;
    trace("reconnect allowed again");
    // A link that is still up is kept; only the permission changes.
    if (netState_ == TCP_CONNECTED && tcp_ >= 0)
        return;
    if (!addressText_.empty()) {
        managerTarget_ = ipv4(inet_addr(addressText_.c_str()), kPort);
        enterWaitForConnect();
    } else {
        managerFound_ = false;
        enterBroadcast();
    }
}

void CQovCom::adoptLink(int fd)
{
    Busy busy(*this);
    closeUdpSockets();
    closeTcpSocket();
    // The adopted descriptor belongs to the engine from now on: if registration fails,
    // closeTcpSocket closes it.
    netState_ = WAIT_FOR_CONNECT;
    tcp_ = fd;
    if (QovAsyncSelect(tcp_, hWnd_, MSG_SOCKET_NOTIFY, kAllEvents) != 0) {
        closeTcpSocket();
        enterBroadcast();
        return;
    }
    enterTcpConnected();
}

void CQovCom::retryStart()
{
    // Does nothing while no error is recorded or no window is set; otherwise it connects again if
    // the manager is known, or restarts discovery if not.
    if (lastError_ == 0 || !hWnd_)
        return;
    if (managerFound_)
        enterWaitForConnect();
    else
        enterBroadcast();
}
