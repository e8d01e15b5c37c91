/*
 * Finds which broadcast addresses a socket bound to a given local IPv4 address should also listen
 * on. LocalInterfaceAddresses lists this computer's IPv4 interfaces through getifaddrs.
 * BroadcastAddressesFor then looks the bound address up in that list.
 */
#include "client/loggers/BroadcastAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>

namespace {

// Returns empty for a null address, a non-IPv4 address, or when inet_ntop fails, so callers never
// see partial text.
std::string Dotted(const sockaddr* a) {
    if (!a || a->sa_family != AF_INET) return {};
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a);
    return inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) ? text : std::string();
}

}  // namespace

std::vector<std::string> BroadcastAddressesFor(const std::string& address,
                                               const std::vector<LocalInterfaceAddress>& interfaces) {
    for (const LocalInterfaceAddress& i : interfaces) {
        if (i.address != address || i.broadcast.empty()) continue;
        std::vector<std::string> found{i.broadcast};
        // Skips the second entry when the interface's own broadcast is already the limited
        // broadcast, so the list holds no duplicate.
        if (i.broadcast != "255.255.255.255") found.push_back("255.255.255.255");
        return found;
    }
    return {};
}

std::vector<LocalInterfaceAddress> LocalInterfaceAddresses() {
    std::vector<LocalInterfaceAddress> list;
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) return list;
    for (const ifaddrs* i = all; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        LocalInterfaceAddress entry;
        entry.address = Dotted(i->ifa_addr);
        // Interfaces without IFF_BROADCAST, such as loopback, keep an empty broadcast, and
        // BroadcastAddressesFor skips those.
        if (i->ifa_flags & IFF_BROADCAST) entry.broadcast = Dotted(i->ifa_broadaddr);
        list.push_back(entry);
    }
    freeifaddrs(all);
    return list;
}
