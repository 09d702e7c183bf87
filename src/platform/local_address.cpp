// local_address.cpp -- the interfaces' IPv4 addresses through getifaddrs.
#include "platform/local_address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace platform {

// Lists the IPv4 addresses of interfaces that are up, in getifaddrs order, then picks one in a
// separate step that makes no system calls.
std::string ChooseLocalAddress(const std::vector<InterfaceAddress>& addresses) {
    bool loopback = false;
    for (const InterfaceAddress& a : addresses) {
        if (!a.loopback) return a.dotted;
        loopback = true;
    }
    return loopback ? "127.0.0.1" : "";
}

std::string LocalIPv4Address() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return "";
    std::vector<InterfaceAddress> found;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        // ifa_addr can be null, so it is tested before the family is read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        char text[INET_ADDRSTRLEN] = {};
        if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) continue;
        found.push_back({text, (i->ifa_flags & IFF_LOOPBACK) != 0});
    }
    // Each entry owns a copy of its text, so the list can be freed before choosing.
    freeifaddrs(list);
    return ChooseLocalAddress(found);
}

}  // namespace platform
