#pragma once
// Lets the protocol library's message layer run inside the Qt event loop: one
// QSocketNotifier watches the layer's epoll descriptor of the main thread and hands its
// events to QovProcessEvents. Nothing polls; the descriptor wakes the loop.

namespace korvel {

class QovEventPump {
public:
    // Installs the pump for the calling thread once (the main thread, with a running or
    // future QCoreApplication). Later calls do nothing.
    static void ensure();
};

}  // namespace korvel
