// local_address.h -- this computer's network address as the player reads it.
#pragma once
#include <string>
#include <vector>

namespace platform {

// The first IPv4 address of an interface that is up and not a loopback one,
// as dotted text; "127.0.0.1" when only loopback has an address; "" when no
// address can be had.
std::string LocalIPv4Address();

// The choice among the addresses of the interfaces in their listed order.
struct InterfaceAddress {
    std::string dotted;
    bool loopback = false;
};
std::string ChooseLocalAddress(const std::vector<InterfaceAddress>& addresses);

}  // namespace platform
