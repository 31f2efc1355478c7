#include "netman.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <sstream>

namespace netman {

namespace {

// A discovery datagram longer than this is cut to this size by recvfrom.
constexpr size_t kDiscoveryMax = 256;
// Each readClient call reads at most this much, so a long record may take several poll rounds to
// arrive.
constexpr size_t kReadChunk = 65536;

void setNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Two hex digits make one byte; e.g. "0aff" gives the bytes 0x0a and 0xff. An odd length or a
// non-hex pair clears ok and stops the loop, and the caller must then not use the result.
std::string fromHex(const std::string& hex, bool& ok)
{
    std::string out;
    ok = hex.size() % 2 == 0;
    for (size_t i = 0; ok && i < hex.size(); i += 2) {
        char* end = nullptr;
        std::string pair = hex.substr(i, 2);
        long v = std::strtol(pair.c_str(), &end, 16);
        // A pair such as "zz" leaves end at its first character, so ok turns false.
        ok = *end == 0;
        out += static_cast<char>(v);
    }
    return out;
}

// "#N", the session's tag in the log (built by append: GCC 12 warns on "#" + string).
std::string tag(int number)
{
    std::string t = "#";
    t += std::to_string(number);
    return t;
}

std::string baseName(const std::string& path)
{
    // Both slash kinds count, so a name in either path style is cut to its last part.
    auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

NetmanPeer::NetmanPeer(PeerOptions options, OrderBook book)
    : options_(std::move(options))
    , book_(std::move(book))
{
}

NetmanPeer::~NetmanPeer()
{
    // Open incoming files are closed but, unlike in closeSession, not deleted.
    for (auto& [fd, s] : sessions_) {
        if (s->file)
            std::fclose(s->file);
        close(fd);
    }
    // Only descriptors that are set (non-negative) are closed.
    for (int fd : {udp_, tcp_, wakeRead_, wakeWrite_})
        if (fd >= 0)
            close(fd);
}

const char* NetmanPeer::help()
{
    return "Commands (one per line; prefix \"to DID \" to address only the services of that device id):\n"
           "  echo                     send an echo request (reference 9)\n"
           "  timesync                 send a time-sync record (reference 0) with the current time\n"
           "  message N TYPE TEXT      send a MESSAGE record, e.g. message 12 I Hello\n"
           "  fatal TEXT               send a fatal MESSAGE (type F)\n"
           "  file PATH [REF]          send a file (SEND type F, then BLOB blocks), reference id default C\n"
           "  order ORDER/POS          send that order position as if it had changed\n"
           "  raw HEX                  send the given bytes as they are\n"
           "  drop                     close every TCP link\n"
           "  offline                  close every TCP link, refuse new ones and discovery until online\n"
           "  online                   take links again\n"
           "  sessions                 list the links\n"
           "  quit                     stop the peer\n";
}

// The lock covers only the log; the notify and the callback run outside it, so the callback may
// call log or countOf without blocking on lock_.
void NetmanPeer::emit(const std::string& line)
{
    {
        std::lock_guard g(lock_);
        log_.push_back(line);
    }
    // Wakes every waitFor so it counts again.
    logged_.notify_all();
    if (onLine)
        onLine(line);
}

std::vector<std::string> NetmanPeer::log() const
{
    std::lock_guard g(lock_);
    return log_;
}

// Counts lines that contain text, not occurrences, so a line containing it twice counts once.
size_t NetmanPeer::countOf(const std::string& text) const
{
    std::lock_guard g(lock_);
    size_t n = 0;
    for (const auto& l : log_)
        n += l.find(text) != std::string::npos;
    return n;
}

// True once at least count log lines contain text, lines logged before the call included; false if
// the time runs out first. The count runs under lock_, which emit does not hold while notifying.
bool NetmanPeer::waitFor(const std::string& text, int count, int timeoutMs) const
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock g(lock_);
    auto enough = [&] {
        int n = 0;
        for (const auto& l : log_)
            n += l.find(text) != std::string::npos;
        return n >= count;
    };
    return logged_.wait_until(g, until, enough);
}

bool NetmanPeer::start(std::string& error)
{
    // Close-on-exec throughout: a program the embedding test starts must not inherit the
    // listening socket, or it would still accept connections after this peer is gone.
    int pipeFds[2];
    // The wake pipe lets command and stop interrupt a poll that would otherwise wait out its
    // timeout. Its read end is non-blocking so the loop can drain it.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    setNonBlocking(wakeRead_);

    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Only numeric IPv4 text is accepted; host names are rejected.
    if (inet_pton(AF_INET, options_.address.c_str(), &addr.sin_addr) != 1) {
        error = "not an IPv4 address: " + options_.address;
        return false;
    }
    // UDP and TCP share the port: the client connects to the answer's source port.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // With port 0, each attempt lets UDP pick a port and then tries TCP on the same number. If
        // that TCP port is taken, both sockets are closed and a new pair is tried, up to 20 times.
        addr.sin_port = htons(static_cast<uint16_t>(options_.port));
        udp_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        tcp_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(udp_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        setsockopt(tcp_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (bind(udp_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            socklen_t len = sizeof addr;
            // Writes the chosen port into addr so the TCP bind uses it.
            getsockname(udp_, reinterpret_cast<sockaddr*>(&addr), &len);
            if (bind(tcp_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(tcp_, 16) == 0)
                break;
        }
        // error keeps the reason for the last failed attempt; a successful attempt breaks out
        // before this line.
        error = options_.address + ":" + std::to_string(options_.port) + ": " + std::strerror(errno);
        close(udp_);
        close(tcp_);
        udp_ = tcp_ = -1;
        if (options_.port != 0)
            return false;  // a fixed port that is taken stays taken
    }
    // After 20 failed attempts with port 0, the loop ends with both descriptors at -1.
    if (udp_ < 0)
        return false;
    setNonBlocking(udp_);
    setNonBlocking(tcp_);
    // port_ holds the port actually bound, also when 0 was asked for.
    port_ = ntohs(addr.sin_port);
    running_ = true;
    emit("listening on " + options_.address + ":" + std::to_string(port_) + " (UDP discovery and TCP), " +
         std::to_string(book_.size()) + " order positions");
    return true;
}

void NetmanPeer::stop()
{
    // run sees running_ only after poll returns; the wake byte makes that happen at once instead
    // of after up to a second.
    running_ = false;
    if (wakeWrite_ >= 0) [[maybe_unused]]
        auto n = write(wakeWrite_, "x", 1);
}

void NetmanPeer::command(const std::string& line)
{
    {
        std::lock_guard g(lock_);
        // Only queued here. execute runs the line on the loop thread, so sessions are touched only
        // by that thread.
        commands_.push_back(line);
    }
    if (wakeWrite_ >= 0) [[maybe_unused]]
        auto n = write(wakeWrite_, "c", 1);
}

void NetmanPeer::run()
{
    // Each pass waits at most 1000 ms, so a change of running_ without a wake byte is still seen
    // within a second.
    while (running_)
        runOnce(1000);
    emit("stopped");
}

void NetmanPeer::runOnce(int timeoutMs)
{
    // Entries 0 to 2 are fixed as wake pipe, UDP and TCP listener, and sessions follow from index
    // 3. A negative fd makes poll skip the listener while offline.
    std::vector<pollfd> fds{{wakeRead_, POLLIN, 0}, {udp_, POLLIN, 0}, {offline_ ? -1 : tcp_, POLLIN, 0}};
    for (auto& [fd, s] : sessions_)
        fds.push_back({fd, static_cast<short>(POLLIN | (s->out.empty() ? 0 : POLLOUT)), 0});
    // On a poll error, such as an interrupt, the whole pass is skipped, queued commands included,
    // until the next call.
    if (poll(fds.data(), fds.size(), timeoutMs) < 0)
        return;
    if (fds[0].revents) {
        char buf[64];
        // Reads until the pipe is empty; the non-blocking read end makes the loop end there
        // instead of blocking.
        while (read(wakeRead_, buf, sizeof buf) > 0) {
        }
    }
    if (fds[1].revents & POLLIN)
        answerDiscovery();
    if (fds[2].revents & POLLIN)
        acceptClient();
    for (size_t i = 3; i < fds.size(); ++i) {
        // Looked up again, because earlier handlers in this pass may have closed this session.
        auto it = sessions_.find(fds[i].fd);
        if (it == sessions_.end())
            continue;
        if (fds[i].revents & POLLOUT)
            writeClient(*it->second);
        it = sessions_.find(fds[i].fd);
        // Hangup and error are also passed to readClient, where recv reports them and the session
        // is closed.
        if (it != sessions_.end() && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            readClient(*it->second);
    }
    // Commands are swapped out under the lock and run after it is released, because execute calls
    // emit, which takes lock_ as well.
    std::deque<std::string> todo;
    {
        std::lock_guard g(lock_);
        todo.swap(commands_);
    }
    for (const auto& line : todo)
        execute(line);
    // Broken sessions are collected first and closed afterwards, because closeSession erases from
    // the map being walked.
    std::vector<std::pair<int, std::string>> broken;
    for (auto& [fd, s] : sessions_)
        if (s->broken)
            broken.emplace_back(fd, s->broken);
    for (auto& [fd, why] : broken)
        closeSession(fd, why);
}

void NetmanPeer::answerDiscovery()
{
    char buf[kDiscoveryMax + 1];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    ssize_t n = recvfrom(udp_, buf, kDiscoveryMax, 0, reinterpret_cast<sockaddr*>(&from), &len);
    // Datagrams are still read while offline, so they do not pile up, but they are neither logged
    // nor answered.
    if (n < 0 || offline_)
        return;
    // buf has one spare byte for this terminator.
    buf[n] = 0;
    char host[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &from.sin_addr, host, sizeof host);
    std::string text(buf, static_cast<size_t>(n));
    emit("discovery from " + std::string(host) + ":" + std::to_string(ntohs(from.sin_port)) + ": \"" + text + "\"");
    // rfind at position 0 tests for the prefix, so only datagrams starting with QOV-REQUEST get an
    // answer.
    if (text.rfind("QOV-REQUEST", 0) != 0 || !options_.answerDiscovery)
        return;
    // E.g. with proxy X and version 3.0, the answer is "QOV-NETMAN P X V 3.0".
    std::string answer = "QOV-NETMAN";
    if (!options_.proxy.empty())
        answer += " P " + options_.proxy;
    if (!options_.version.empty())
        answer += " V " + options_.version;
    // Sent from the UDP socket, whose port is also the TCP port, so the client learns where to
    // connect.
    sendto(udp_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
    emit("discovery answer \"" + answer + "\"");
}

void NetmanPeer::acceptClient()
{
    sockaddr_in from{};
    socklen_t len = sizeof from;
    // Accepted links get close-on-exec here and non-blocking mode next, like the listeners.
    int fd = accept4(tcp_, reinterpret_cast<sockaddr*>(&from), &len, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    setNonBlocking(fd);
    auto s = std::make_unique<Session>();
    s->fd = fd;
    // Session numbers only grow, so a tag stays unique even when a descriptor number is reused.
    s->number = nextSession_++;
    char host[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &from.sin_addr, host, sizeof host);
    emit(tag(s->number) + " connected from " + host + ":" + std::to_string(ntohs(from.sin_port)));
    sessions_[fd] = std::move(s);
}

void NetmanPeer::closeSession(int fd, const std::string& why)
{
    auto it = sessions_.find(fd);
    if (it == sessions_.end())
        return;
    Session& s = *it->second;
    // A file that is still open means its last block never came, so the partial file is deleted.
    if (s.file) {
        std::fclose(s.file);
        emit(tag(s.number) + " incomplete file dropped: " + s.filePath);
        std::remove(s.filePath.c_str());
    }
    emit(tag(s.number) + " closed (" + why + ")");
    close(fd);
    // erase destroys the Session, so no reference to it may be used afterwards; callers check
    // sessions_ for that reason.
    sessions_.erase(it);
}

void NetmanPeer::readClient(Session& s)
{
    const size_t had = s.in.size();
    // Grown by a full chunk and then shrunk to what recv delivered, so in holds only received
    // bytes.
    s.in.resize(had + kReadChunk);  // read straight behind what is there
    ssize_t n = recv(s.fd, s.in.data() + had, kReadChunk, 0);
    s.in.resize(had + static_cast<size_t>(std::max<ssize_t>(n, 0)));
    // 0 means the service closed the link; EAGAIN and EINTR only mean there is nothing to read
    // yet.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        closeSession(s.fd, n == 0 ? "by the service" : std::strerror(errno));
        return;
    }
    if (n < 0)
        return;
    size_t used = 0;
    int fd = s.fd;
    while (true) {
        // A negative length means the bytes cannot start a record. A length of 0, or one longer
        // than what is buffered, means waiting for more bytes.
        long len = recordLength(s.in.data() + used, s.in.size() - used);
        if (len < 0) {
            emit(tag(s.number) + " <- garbage (" + std::to_string(s.in.size() - used) + " bytes)");
            closeSession(fd, "garbage");
            return;
        }
        if (len == 0 || s.in.size() - used < static_cast<size_t>(len))
            break;
        // Copied out, because handleRecord may close the session and free in.
        Bytes rec(s.in.begin() + static_cast<long>(used), s.in.begin() + static_cast<long>(used) + len);
        used += static_cast<size_t>(len);
        // false means the session is gone and s must not be touched, so the erase below is
        // skipped.
        if (!handleRecord(s, rec))
            return;
    }
    // Consumed records are removed together; a partial record stays at the front for the next
    // read.
    s.in.erase(s.in.begin(), s.in.begin() + static_cast<long>(used));
}

void NetmanPeer::writeClient(Session& s)
{
    if (s.broken)
        return;
    // MSG_NOSIGNAL turns a send on a closed link into EPIPE instead of a signal that would end the
    // process.
    ssize_t n = send(s.fd, s.out.data(), s.out.size(), MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
        s.broken = std::strerror(errno);  // closed by the loop, callers may still hold s
        s.out.clear();
        return;
    }
    // After a partial send, the rest waits for the next POLLOUT.
    if (n > 0)
        s.out.erase(s.out.begin(), s.out.begin() + n);
}

bool NetmanPeer::handleRecord(Session& s, const Bytes& rec)
{
    ++recordsIn_;
    bytesIn_ += rec.size();
    if (options_.logRecords)
        emit(tag(s.number) + " <- " + describe(rec));

    // The first character selects the record kind; kinds not listed are only counted and, when
    // enabled, logged.
    switch (getChar(rec, 0)) {
    case 'L': {
        // Character 40 selects connect (C) or disconnect (D); the device id at 6 is taken in
        // either case.
        char op = getChar(rec, 40);
        s.did = getText(rec, 6, 10);
        if (op == 'C') {
            s.loggedIn = true;
            s.ready = true;  // a login counts as the service's first READY
        } else if (op == 'D') {
            s.loggedIn = false;
            s.ready = false;
        }
        break;
    }
    case 'R':
        s.ready = true;
        break;
    case 'S':
        handleSend(s, rec);
        break;
    case 'B':
        handleBlob(s, rec);
        break;
    default:
        break;
    }
    // Queued output is tried after every record, because a login or READY may release held
    // records.
    if (sessions_.count(s.fd))
        pump(s);
    // Tells readClient whether the session still exists.
    return sessions_.count(s.fd) != 0;
}

void NetmanPeer::handleSend(Session& s, const Bytes& rec)
{
    char op = getChar(rec, send_pos::operation);
    char ref = getChar(rec, send_pos::reference);
    int len = getNumber(rec, send_pos::dataLen);
    // A file announcement opens the target file; its content then arrives in B records until one
    // marked E.
    if (getChar(rec, send_pos::dataType) == 'F') {
        std::string name = getText(rec, send_pos::data, static_cast<size_t>(std::max(len, 0)));
        if (s.file)
            std::fclose(s.file);
        // Prefixing the session number and a peer-wide counter keeps equal names apart; e.g.
        // 3_7_report.txt is the seventh file this peer received, sent on session 3.
        s.filePath = options_.inbox + "/" + std::to_string(s.number) + "_" + std::to_string(++fileCounter_) + "_" +
                     baseName(name);
        // With keepFiles off, the blocks are still written, but to /dev/null, so the byte count
        // stays right.
        s.file = std::fopen(options_.keepFiles ? s.filePath.c_str() : "/dev/null", "wb");
        s.fileBytes = 0;
        emit(tag(s.number) + " file \"" + name + "\" -> " + s.filePath +
             (s.file ? "" : " (cannot be created, blocks are dropped)"));
        return;
    }
    if (op == 'Q') {
        answerQuery(s, rec);
        return;
    }
    // Only reference 5 order records of exactly kOrderChars characters change the book; any other
    // send is only logged.
    if (ref == '5' && (op == 'U' || op == 'I' || op == 'D') && len == static_cast<int>(kOrderChars)) {
        std::string order = getText(rec, send_pos::reference + ref_pos::order, 10);
        int pos = getNumber(rec, send_pos::pos);
        std::u16string data(kOrderChars, u' ');
        // Each character arrives as two bytes, low byte first. A little-endian host copies them as
        // they are; any other host assembles them one by one.
        const uint8_t* wire = rec.data() + 2 * send_pos::data;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(data.data(), wire, 2 * kOrderChars);
        } else {
            for (size_t i = 0; i < kOrderChars; ++i)
                data[i] = static_cast<char16_t>(wire[2 * i] | (wire[2 * i + 1] << 8));
        }
        // A delete carries the order as it ended (aborted); the book keeps the position.
        const char* what = op == 'D' ? " deleted" : (book_.update(order, pos, data) ? " updated" : " added");
        // Characters outside ASCII show as '?' in the log.
        auto ascii = [](char16_t c) { return std::string(1, static_cast<char>(c < 0x80 ? c : '?')); };
        std::string actual;
        // Characters 623 to 630 are logged as the actual value, 444 as the state and 599 as the
        // result.
        for (size_t i = 623; i < 631; ++i)
            actual += ascii(data[i]);
        if (options_.logRecords)
            emit(tag(s.number) + " order " + order + "/" + std::to_string(pos) + what + ", state " + ascii(data[444]) +
                 ", result " + ascii(data[599]) + ", actual " + actual);
    }
}

void NetmanPeer::handleBlob(Session& s, const Bytes& rec)
{
    // Everything after the fixed head is file content; with no file open, the block is dropped.
    size_t len = rec.size() - kBlobHeadBytes;
    if (s.file) {
        if (std::fwrite(rec.data() + kBlobHeadBytes, 1, len, s.file) != len)
            emit(tag(s.number) + " write failed: " + s.filePath);
        s.fileBytes += len;
    }
    // E at character 40 marks the last block. Afterwards no file is open, so closeSession will not
    // delete it.
    if (getChar(rec, 40) == 'E' && s.file) {
        std::fclose(s.file);
        s.file = nullptr;
        emit(tag(s.number) + " file complete: " + s.filePath + " (" + std::to_string(s.fileBytes) + " bytes)");
    }
}

void NetmanPeer::answerQuery(Session& s, const Bytes& rec)
{
    char ref = getChar(rec, send_pos::reference);
    int pos = getNumber(rec, send_pos::pos);
    size_t keyPos = 0, keyWidth = 0;
    std::string key;
    // A reference without a known key field leaves the key empty.
    if (keyField(ref, keyPos, keyWidth))
        key = getText(rec, send_pos::reference + keyPos, keyWidth);
    size_t answered = 0;
    // Only reference 5 is answered from the book; any other query gets just the update end.
    if (ref == '5') {
        for (const auto& p : book_.match(key, pos)) {
            enqueue(s, sendRecord(options_.self, 'U', '5', p.order, p.pos, p.record), true,
                    "order " + p.order + "/" + std::to_string(p.pos));
            ++answered;
        }
    }
    // The update end names the query and "any" position and carries no data, so it never
    // matches a stored position on the client side.
    enqueue(s, sendRecord(options_.self, 'E', ref, key, -5, {}), true, "update end");
    // The logged count covers only the order positions, not the update end.
    emit(tag(s.number) + " query ref=" + std::string(1, ref) + " key=\"" + key + "\" pos=" + std::to_string(pos) +
         ": " + std::to_string(answered) + " positions");
}

void NetmanPeer::enqueue(Session& s, Bytes bytes, bool needsReady, std::string what)
{
    // Records leave strictly in queue order, so one that needs no READY still waits behind a held
    // one.
    s.queue.push_back(Outgoing{std::move(bytes), needsReady, std::move(what)});
    pump(s);
}

// Sends what may go now: records that need a READY wait for one; messages and echo do not.
void NetmanPeer::pump(Session& s)
{
    while (!s.queue.empty()) {
        Outgoing& next = s.queue.front();
        // Each READY releases exactly one such record; the flag is cleared as that record goes
        // out.
        if (next.needsReady && !s.ready)
            break;
        if (next.needsReady)
            s.ready = false;
        emit(tag(s.number) + " -> " + describe(next.bytes) + " (" + next.what + ")");
        s.out.insert(s.out.end(), next.bytes.begin(), next.bytes.end());
        s.queue.pop_front();
    }
    // Sends at once what the socket takes; the rest waits for POLLOUT.
    if (!s.out.empty())
        writeClient(s);
}

std::vector<NetmanPeer::Session*> NetmanPeer::targets(const std::string& did)
{
    // Without a device id, this is every logged-in session; with one, every session with that id,
    // logged in or not.
    std::vector<Session*> out;
    for (auto& [fd, s] : sessions_)
        if (did.empty() ? s->loggedIn : s->did == did)
            out.push_back(s.get());
    return out;
}

void NetmanPeer::queueFile(Session& s, const std::string& path, char refId)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        emit("file " + path + ": cannot be opened");
        return;
    }
    std::vector<uint8_t> content;
    uint8_t buf[4096];
    // The whole file is read into memory before anything is queued, so later changes to it do not
    // affect what is sent.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        content.insert(content.end(), buf, buf + n);
    std::fclose(f);
    // The SEND record announces the file by its path, and the content follows in blocks, each
    // needing its own READY.
    enqueue(s, sendRecord(options_.self, 'I', refId, "FILE", -4, widen(path), 'F'), true, "file " + path);
    size_t done = 0;
    // do-while, so an empty file still sends one empty block marked last.
    do {
        size_t len = std::min(kMaxBlobBlock, content.size() - done);
        // E.g. content two and a half blocks long gives three blocks, and only the third is marked
        // last.
        bool last = done + len >= content.size();
        enqueue(s, blobRecord(options_.self, last, content.data() + done, len), true,
                "block " + std::to_string(done / kMaxBlobBlock + 1));
        done += len;
    } while (done < content.size());
}

void NetmanPeer::execute(const std::string& raw)
{
    std::istringstream in(raw);
    std::string word, did;
    in >> word;
    // The optional prefix "to DID" sets the device id, and the word after it is the command.
    if (word == "to") {
        in >> did >> word;
    }
    std::string rest;
    // rest is the remainder of the line with leading spaces removed, for commands that take
    // arguments.
    std::getline(in, rest);
    if (auto b = rest.find_first_not_of(' '); b != std::string::npos)
        rest = rest.substr(b);
    else
        rest.clear();
    emit("command: " + raw);
    if (word == "quit") {
        // run stops after this pass; no wake byte is needed, because the loop is the one running
        // this.
        running_ = false;
    } else if (word == "drop") {
        std::vector<int> fds;
        for (auto* s : targets(did))
            fds.push_back(s->fd);
        // Without a device id, links that never logged in are dropped as well, so drop closes
        // every link.
        if (did.empty())
            for (auto& [fd, s] : sessions_)
                if (!s->loggedIn)
                    fds.push_back(fd);
        for (int fd : fds)
            closeSession(fd, "dropped on command");
    } else if (word == "offline" || word == "online") {
        // Offline: every link closed and connections refused (a listening socket shut down
        // stops listening on Linux and listens again on listen()), discovery unanswered.
        const bool offline = word == "offline";
        if (offline && !offline_) {
            std::vector<int> fds;
            for (auto& [fd, s] : sessions_)
                fds.push_back(fd);
            for (int fd : fds)
                closeSession(fd, "network offline");
            // Reading is shut down on the listening socket, and online calls listen again.
            shutdown(tcp_, SHUT_RD);
        } else if (!offline && offline_ && listen(tcp_, 16) != 0) {
            emit("online: listen failed");
        }
        // offline_ also removes the listener from poll and silences discovery; repeating offline
        // or online changes nothing.
        offline_ = offline;
    } else if (word == "sessions") {
        for (auto& [fd, s] : sessions_)
            emit(tag(s->number) + " did=" + s->did + (s->loggedIn ? " logged in" : "") + (s->ready ? " ready" : "") +
                 " queued=" + std::to_string(s->queue.size()));
    } else if (word == "echo") {
        for (auto* s : targets(did))
            enqueue(*s, sendRecord(options_.self, 'Q', '9', "", -4, {}), false, "echo request");
    } else if (word == "timesync") {
        for (auto* s : targets(did))
            enqueue(*s, sendRecord(options_.self, 'U', '0', "", -4, {}), true, "time sync");
    } else if (word == "message" || word == "fatal") {
        std::istringstream args(rest);
        // fatal takes no number or type: it uses number 1 and type F, with the whole rest as text.
        int number = 1;
        std::string type = "F", text;
        if (word == "message")
            args >> number >> type;
        std::getline(args, text);
        if (auto b = text.find_first_not_of(' '); b != std::string::npos)
            text = text.substr(b);
        for (auto* s : targets(did))
            enqueue(*s, messageRecord(options_.self, number, type.empty() ? ' ' : type[0], text), false, "message");
    } else if (word == "file") {
        std::istringstream args(rest);
        // The reference defaults to C when only a path is given.
        std::string path, ref = "C";
        args >> path >> ref;
        for (auto* s : targets(did))
            queueFile(*s, path, ref.empty() ? 'C' : ref[0]);
    } else if (word == "order") {
        auto slash = rest.find('/');
        std::string order = rest.substr(0, slash);
        // Without a slash the position is -5, the same value the update end sends as "any"
        // position.
        int pos = slash == std::string::npos ? -5 : std::atoi(rest.c_str() + slash + 1);
        for (auto* s : targets(did))
            for (const auto& p : book_.match(order, pos))
                enqueue(*s, sendRecord(options_.self, 'U', '5', p.order, p.pos, p.record), true,
                        "order " + p.order + "/" + std::to_string(p.pos));
    } else if (word == "raw") {
        bool ok;
        std::string bytes = fromHex(rest, ok);
        if (!ok) {
            emit("raw: expects an even number of hex digits");
            return;
        }
        for (auto* s : targets(did)) {
            // Raw bytes bypass the queue and READY and go straight behind any output already
            // pending.
            s->out.insert(s->out.end(), bytes.begin(), bytes.end());
            emit(tag(s->number) + " -> raw " + std::to_string(bytes.size()) + " bytes");
            writeClient(*s);
        }
    } else if (word == "help") {
        // The help text goes into the log as one entry spanning several lines.
        emit(help());
    } else {
        emit("unknown command \"" + word + "\"; type help");
    }
}

}  // namespace netman
