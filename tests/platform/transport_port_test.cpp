// Hosting on a port another program holds: the host fails and says which
// port, so that the player is told why; other failures name no port.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/testing/child_process.h"
#include "platform/testing/free_port.h"
#include "transport_support.h"

namespace {

using namespace transporttest;

// A UDP socket on the port, as another program hosting there holds it.
class HeldPort {
public:
    explicit HeldPort(int port, uint32_t address) : fd_(socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(address);
        held_ = fd_ >= 0 && bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    }
    ~HeldPort() {
        if (fd_ >= 0) close(fd_);
    }
    bool Held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

TEST(TransportPort, HostingOnAPortAnotherProgramHoldsNamesThePort) {
    platform::FakeClock clock;
    auto host = Started(TestFolder(), "host", &clock);
    for (uint32_t address : {uint32_t(INADDR_LOOPBACK), uint32_t(INADDR_ANY)}) {
        SCOPED_TRACE(address);
        const int port = platform::FreeUdpPort();
        ASSERT_NE(port, 0);
        {
            HeldPort other(port, address);
            ASSERT_TRUE(other.Held());
            platform::ConnectionSettings settings;
            settings.port = port;
            EXPECT_FALSE(host->server_host("Ike", settings, 2, "", nullptr));
            EXPECT_FALSE(host->server_is_hosting());
            EXPECT_EQ(host->HostPortInUse(), port);
        }
        // Free again: it hosts, and the failure's word is gone.
        platform::ConnectionSettings settings;
        settings.port = port;
        EXPECT_TRUE(host->server_host("Ike", settings, 2, "", nullptr));
        EXPECT_EQ(host->HostPort(), port);
        EXPECT_EQ(host->HostPortInUse(), 0);
        host->server_shutdown();
    }
}

// A program started while this one hosts (a second copy of the game, a
// display server) takes none of its sockets: once the session lets the
// port go, it hosts there again at once.
TEST(TransportPort, AProgramStartedWhileHostingDoesNotKeepThePort) {
    platform::FakeClock clock;
    auto host = Started(TestFolder(), "host", &clock);
    const int port = platform::FreeUdpPort();
    ASSERT_NE(port, 0);
    platform::ConnectionSettings settings;
    settings.port = port;
    ASSERT_TRUE(host->server_host("Ike", settings, 2, "", nullptr));
    platform::ChildProcess child;
    ASSERT_TRUE(child.Start("/bin/sleep", {"30"}));
    host->server_shutdown();
    EXPECT_TRUE(host->server_host("Ike", settings, 2, "", nullptr)) << "the child holds port " << port;
    EXPECT_EQ(host->HostPortInUse(), 0);
    host->server_shutdown();
    child.Terminate(2000);
}

TEST(TransportPort, OtherFailuresNameNoPort) {
    platform::FakeClock clock;
    auto host = Started(TestFolder(), "host", &clock);
    platform::ConnectionSettings settings;
    settings.port = platform::FreeUdpPort();
    EXPECT_FALSE(host->server_host("Ike", settings, 2, std::string(256, 's'), nullptr));
    EXPECT_EQ(host->HostPortInUse(), 0);
    settings.provider = 0;  // IPX
    EXPECT_FALSE(host->server_host("Ike", settings, 2, "", nullptr));
    EXPECT_EQ(host->HostPortInUse(), 0);
}

}  // namespace
