// The port a test hosts its own network game on: free, never the game's.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <vector>

#include "platform/testing/free_port.h"

namespace {

bool BindUdp(int fd, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    return bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

TEST(FreeUdpPort, IsFreeNeverTheGamesAndBelowWhatTheKernelHandsOut) {
    int low = 32768, high = 60999;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low >> high;
    std::set<int> seen;
    for (int i = 0; i < 20; ++i) {
        const int port = platform::FreeUdpPort();
        ASSERT_GT(port, 0);
        EXPECT_NE(port, 1944);
        if (low > 21000) {
            EXPECT_LT(port, low) << "a bind to port 0 elsewhere could be given it";
        }
        // Free: a host takes it at once.
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(BindUdp(fd, port)) << port;
        close(fd);
        seen.insert(port);
    }
    EXPECT_GT(seen.size(), 15u) << "programs picking at once would meet";
}

TEST(FreeUdpPort, APortAnotherSocketHoldsIsNotGiven) {
    // Hold many ports of the range, then ask: none of them comes back.
    std::set<int> held;
    std::vector<int> fds;
    for (int i = 0; i < 40; ++i) {
        const int port = platform::FreeUdpPort();
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        if (fd >= 0 && BindUdp(fd, port)) {
            held.insert(port);
            fds.push_back(fd);
        } else if (fd >= 0) {
            close(fd);
        }
    }
    for (int i = 0; i < 200; ++i) EXPECT_EQ(held.count(platform::FreeUdpPort()), 0u);
    for (int fd : fds) close(fd);
}

}  // namespace
