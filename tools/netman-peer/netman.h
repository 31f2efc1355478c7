// A network manager for tests, the demo and service work: answers discovery on UDP, holds
// TCP links of many services, answers order queries from its order book with READY flow
// control, takes order updates and result files, and sends echo, time sync, messages and
// files on command. Every record it sees or sends is logged on one line.
#pragma once

#include "orderbook.h"
#include "records.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace netman {

struct PeerOptions {
    std::string address = "127.0.0.1";  // loopback unless told otherwise
    int port = 23232;                   // UDP discovery and TCP link share it; 0 = any free
    std::string version = "3.0";        // " V " of the discovery answer; empty = none
    std::string proxy;                  // " P " of the discovery answer; empty = none
    bool answerDiscovery = true;
    Identity self{"RVLNM00000", "NETMAN"};
    std::string inbox = ".";  // folder for files received from services
    bool logRecords = true;   // one line per record (off only for benchmarks)
    bool keepFiles = true;    // write received files to the inbox (off: count only)
};

class NetmanPeer {
public:
    NetmanPeer(PeerOptions options, OrderBook book);
    ~NetmanPeer();

    bool start(std::string& error);
    int port() const { return port_; }

    // Runs the loop until stop(); runOnce waits at most timeoutMs for something to do.
    void run();
    void runOnce(int timeoutMs);
    void stop();

    // Queues a command line (see help()) for the loop; safe from any thread.
    void command(const std::string& line);
    static const char* help();

    // Log lines so far; waitFor blocks until `count` lines contain `text` (or the time is up).
    std::vector<std::string> log() const;
    bool waitFor(const std::string& text, int count = 1, int timeoutMs = 5000) const;
    size_t countOf(const std::string& text) const;
    std::function<void(const std::string&)> onLine;  // set before start(), called per line
    // Records and bytes taken from services so far (cheap to poll).
    uint64_t recordsReceived() const { return recordsIn_; }
    uint64_t bytesReceived() const { return bytesIn_; }

private:
    struct Outgoing {
        Bytes bytes;
        bool needsReady;
        std::string what;
    };
    struct Session {
        int fd = -1;
        int number = 0;
        std::string did;
        bool loggedIn = false;
        bool ready = false;
        Bytes in;
        Bytes out;
        std::deque<Outgoing> queue;
        FILE* file = nullptr;  // file arriving from the service
        std::string filePath;
        size_t fileBytes = 0;
        const char* broken = nullptr;  // write failure, closed by the loop
    };

    void emit(const std::string& line);
    void acceptClient();
    void answerDiscovery();
    void readClient(Session& s);
    void writeClient(Session& s);
    bool handleRecord(Session& s, const Bytes& rec);
    void handleSend(Session& s, const Bytes& rec);
    void handleBlob(Session& s, const Bytes& rec);
    void answerQuery(Session& s, const Bytes& rec);
    void enqueue(Session& s, Bytes bytes, bool needsReady, std::string what);
    void pump(Session& s);
    void closeSession(int fd, const std::string& why);
    void execute(const std::string& line);
    std::vector<Session*> targets(const std::string& did);
    void queueFile(Session& s, const std::string& path, char refId);

    PeerOptions options_;
    OrderBook book_;
    int udp_ = -1, tcp_ = -1, wakeRead_ = -1, wakeWrite_ = -1;
    int port_ = 0;
    int nextSession_ = 1;
    bool offline_ = false;  // loop thread only
    int fileCounter_ = 0;
    std::atomic<bool> running_{false};
    std::atomic<uint64_t> recordsIn_{0};
    std::atomic<uint64_t> bytesIn_{0};
    std::map<int, std::unique_ptr<Session>> sessions_;

    mutable std::mutex lock_;
    mutable std::condition_variable logged_;
    std::deque<std::string> commands_;
    std::vector<std::string> log_;
};

}  // namespace netman
