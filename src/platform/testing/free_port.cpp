// free_port.cpp -- a random port under the ephemeral range, bound once to see it is free.
#include "platform/testing/free_port.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>

namespace platform {

namespace {

constexpr int kGamePort = 1944;

// Whether a UDP socket can take the port on every address, as a host does.
bool UdpPortFree(int port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool free = ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return free;
}

// The lowest port the kernel hands out for a bind to port 0.
int EphemeralLow() {
    int low = 32768, high = 60999;
    std::ifstream in("/proc/sys/net/ipv4/ip_local_port_range");
    if (!(in >> low >> high)) low = 32768;
    return low;
}

}  // namespace

int FreeUdpPort() {
    // Several test programs pick at once: a random start keeps them apart.
    std::random_device device;
    std::mt19937 pick(device() ^ uint32_t(::getpid()) ^
                      uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    int low = 20000, high = EphemeralLow() - 1;
    if (high - low < 1000) {  // the ephemeral range was moved down: take any port above the game's
        low = 10000;
        high = 65535;
    }
    std::uniform_int_distribution<int> port_of(low, high);
    for (int tries = 0; tries < 200; ++tries) {
        const int port = port_of(pick);
        if (port != kGamePort && UdpPortFree(port)) return port;
    }
    return 0;
}

}  // namespace platform
