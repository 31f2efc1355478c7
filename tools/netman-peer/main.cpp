// netman-peer: a stand-in network manager on loopback. Reads commands from standard input.
#include "netman.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

namespace {

// Printed first in the --help output, followed by the peer's command help and the order field
// names.
const char* kUsage =
    "usage: netman-peer [options]\n"
    "  --address A        IPv4 address to bind (default 127.0.0.1; loopback keeps tests off the network)\n"
    "  --port N           UDP discovery and TCP port (default 23232; 0 = any free port)\n"
    "  --orders FILE      order book to answer queries from (format below)\n"
    "  --version TEXT     manager version in the discovery answer (default 3.0; \"\" = none)\n"
    "  --proxy A          proxy address in the discovery answer\n"
    "  --no-discovery     do not answer discovery requests\n"
    "  --did DID          device id of the manager's records (default RVLNM00000)\n"
    "  --dloc DLOC        location of the manager's records (default NETMAN)\n"
    "  --inbox DIR        folder for files received from services (default .)\n"
    "  --log FILE         also append every log line to FILE\n"
    "  --help             this text\n"
    "\n"
    "Every record received (<-) or sent (->) is logged on one line on standard output.\n"
    "\n"
    "Order book file (UTF-8 text):\n"
    "  # comment\n"
    "  [4711/1]                    an order position: order number / position\n"
    "  OrderDId = QOVTXOM013       FIELD = VALUE, names as in the order record\n"
    "  OrderState = O              one character\n"
    "  ItemNumber = 013            texts are cut to their field width\n"
    "  NominalAmount = 12.5        amounts: decimal numbers\n"
    "  OrderPlannedStart = now     times: now or YYYYMMDDhhmmss\n"
    "  Permission = T              flags: T or F\n"
    "\n";

// True when another argument follows the option at i; otherwise prints a message naming the
// option.
bool needValue(int i, int argc, const char* opt)
{
    if (i + 1 < argc)
        return true;
    std::fprintf(stderr, "netman-peer: %s needs a value\n", opt);
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    netman::PeerOptions options;
    netman::OrderBook book;
    std::string logPath;
    // Options are read in order, and an option given twice keeps its last value.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::printf("%s%s", kUsage, netman::NetmanPeer::help());
            std::printf("\nOrder fields:");
            // The names come from the order book itself, so --help lists the fields a book file
            // may set.
            for (const auto& name : book.fieldNames())
                std::printf(" %s", name.c_str());
            std::printf("\n");
            return 0;
        }
        if (a == "--no-discovery") {
            options.answerDiscovery = false;
            continue;
        }
        // Every option handled from here on takes a value, and a missing value ends the program
        // with code 2.
        if (!needValue(i, argc, argv[i]))
            return 2;
        std::string v = argv[++i];
        if (a == "--address") {
            options.address = v;
        } else if (a == "--port") {
            // atoi gives 0 for a non-number, which start treats as any free port.
            options.port = std::atoi(v.c_str());
        } else if (a == "--orders") {
            std::string error;
            // Loaded as soon as the option is read, so a bad file stops the program before any
            // socket exists.
            if (!book.load(v, error)) {
                std::fprintf(stderr, "netman-peer: order book %s\n", error.c_str());
                return 2;
            }
        } else if (a == "--version") {
            options.version = v;
        } else if (a == "--proxy") {
            options.proxy = v;
        } else if (a == "--did") {
            options.self.did = v;
        } else if (a == "--dloc") {
            options.self.dloc = v;
        } else if (a == "--inbox") {
            options.inbox = v;
        } else if (a == "--log") {
            logPath = v;
        } else {
            std::fprintf(stderr, "netman-peer: unknown option %s (see --help)\n", a.c_str());
            return 2;
        }
    }

    // The book is moved into the peer and not used here afterwards.
    netman::NetmanPeer peer(options, std::move(book));
    std::ofstream logFile;
    // Opened for appending; if opening fails, logFile tests false and lines go only to standard
    // output.
    if (!logPath.empty())
        logFile.open(logPath, std::ios::app);
    // The peer also keeps each line in its own log. This callback adds standard output and flushes
    // it at once, so a reader of the pipe sees every line as it happens.
    peer.onLine = [&](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        if (logFile)
            logFile << line << std::endl;
    };
    std::string error;
    if (!peer.start(error)) {
        std::fprintf(stderr, "netman-peer: %s\n", error.c_str());
        return 1;
    }
    // Commands come from standard input; end of input leaves the peer running.
    std::thread input([&peer] {
        std::string line;
        while (std::getline(std::cin, line))
            if (!line.empty())
                peer.command(line);
    });
    // Detached because a blocked getline cannot be joined; the process ends when main returns.
    input.detach();
    // Loops until quit or stop clears running_, then main returns 0.
    peer.run();
    return 0;
}
