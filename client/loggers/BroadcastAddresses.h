// Public. Where a logging program's broadcasts arrive. On Windows a UDP socket bound to one
// local IPv4 address also gets the broadcasts of that address's network; on Linux only a
// socket bound to the broadcast address itself (or to every address) gets them. So a logger
// interface bound to the computer's address also listens on the broadcast addresses that
// reach it there.
#pragma once

#include <string>
#include <vector>

struct LocalInterfaceAddress {
    std::string address;     // dotted IPv4
    std::string broadcast;   // the broadcast address of its network; empty when it has none
};

/// The broadcast addresses to listen on beside a socket bound to `address`: the broadcast
/// address of the interface that holds it, then 255.255.255.255. None for an address that is
/// not a local one with a broadcast address (loopback, "0.0.0.0", a name).
std::vector<std::string> BroadcastAddressesFor(const std::string& address,
                                               const std::vector<LocalInterfaceAddress>& interfaces);

/// This computer's IPv4 interface addresses.
std::vector<LocalInterfaceAddress> LocalInterfaceAddresses();
