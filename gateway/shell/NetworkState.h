#pragma once
// Whether this PC has a working network, as the LAN watch asks ten times a second.

namespace korvel {

enum class NetworkState {
    QueryFailed,  // the system could not be asked
    NotAlive,     // no interface is up
    Lan,          // a local network interface is up and running
    WanOnly,      // only a dial-up or mobile link is up
};

NetworkState QueryNetworkState();

}  // namespace korvel
