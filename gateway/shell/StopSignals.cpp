/*
 * Turns SIGTERM and SIGINT into callback calls on the main loop through a socket pair. The handler
 * writes one byte to the write end, and a QSocketNotifier on the read end, parented to the
 * application, runs the callback.
 */
#include "shell/StopSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvel {

namespace {

// Index 0 is read by the notifier and index 1 is written by the handler; both stay -1 until the
// first install.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // Async-signal-safe; a full pipe already holds a pending stop.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

bool InstallStopSignals(std::function<void()> onStop)
{
    // The pair is made on the first call only. The write end is then set non-blocking so that the
    // handler never stalls on a full buffer.
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return false;
    ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onStop = std::move(onStop)] {
        char byte = 0;
        // One byte is read per activation; bytes left over keep the socket readable, so each one
        // leads to its own onStop call.
        if (::read(signalPipe[0], &byte, 1) == 1)
            onStop();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing.
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

}  // namespace korvel
