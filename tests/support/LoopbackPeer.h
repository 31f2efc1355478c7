#pragma once
// A netman-peer in a thread on its own loopback address (127.x.y.z, the library's fixed
// port), and waiting inside the Qt event loop, which also runs the protocol library.

#include "netman.h"  // before Qt: the peer has a member named like Qt's emit macro

#include "WaitUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

namespace korvel::testing {

using korvel::test::pumpFor;
using korvel::test::pumpUntil;

class LoopbackPeer {
public:
    // A random 127.x.y.z address, so tests running side by side never meet the same peer.
    static netman::PeerOptions randomAddress()
    {
        std::random_device rd;
        netman::PeerOptions options;
        options.address = "127." + std::to_string(1 + rd() % 253) + "." + std::to_string(rd() % 256) + "." +
                          std::to_string(1 + rd() % 254);
        options.port = 23232;
        options.inbox = "/tmp";
        return options;
    }

    explicit LoopbackPeer(const std::string& orderBook = {}, netman::PeerOptions options = randomAddress())
        : options_(std::move(options))
    {
        netman::OrderBook book;
        std::string error;
        if (!orderBook.empty() && !book.parse(orderBook, error))
            throw std::runtime_error("order book: " + error);
        peer_ = std::make_unique<netman::NetmanPeer>(options_, std::move(book));
        if (!peer_->start(error))
            throw std::runtime_error("peer: " + error);
        thread_ = std::thread([this] { peer_->run(); });
    }
    ~LoopbackPeer()
    {
        peer_->stop();
        thread_.join();
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    QString address() const { return QString::fromStdString(options_.address); }
    netman::NetmanPeer& peer() { return *peer_; }
    size_t countOf(const std::string& text) const { return peer_->countOf(text); }
    // Waits for the peer's log while the client's loop runs.
    bool saw(const std::string& text, size_t count = 1, int timeoutMs = 5000) const
    {
        return pumpUntil([&] { return peer_->countOf(text) >= count; }, timeoutMs);
    }
    void command(const std::string& line) { peer_->command(line); }

private:
    netman::PeerOptions options_;
    std::unique_ptr<netman::NetmanPeer> peer_;
    std::thread thread_;
};

}  // namespace korvel::testing
