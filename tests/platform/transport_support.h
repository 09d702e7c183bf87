// Helpers of the transport tests: a host and a client on 127.0.0.1 with
// their logs in the test's folder and a fake clock, a join that keeps the
// host serviced while the client blocks, and a raw ENet peer or UDP socket
// that speaks the wire as a hostile machine would.
#pragma once
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/dp_transport.h"

namespace transporttest {

// A folder of its own for the running test.
inline std::string TestFolder() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string dir =
        std::string(HG_BINARY_DIR) + "/test-output/transport/" + info->test_suite_name() + "." + info->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Real milliseconds since the first call.
inline uint64_t ElapsedMs() {
    static const auto start = std::chrono::steady_clock::now();
    return uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// Calls `step` until `done` holds or `ms` of real time pass (generous: the
// machine may be loaded); the result of `done`.
inline bool Within(uint32_t ms, const std::function<bool()>& done, const std::function<void()>& step) {
    const uint64_t end = ElapsedMs() + ms;
    while (!done()) {
        if (ElapsedMs() > end) return done();
        step();
        platform::SleepMs(1);
    }
    return true;
}

// What one side's callback reported, in order.
struct Reports {
    std::vector<int> codes;
    std::vector<platform::PlayerEntry> players;
    std::vector<int32_t> sends;
    platform::DpTransport::Callback Callback() {
        return [this](int code, const platform::PlayerEntry* player, const platform::SendRecord* send) {
            codes.push_back(code);
            if (player) players.push_back(*player);
            if (send) sends.push_back(send->number);
        };
    }
    int Count(int code) const { return int(std::count(codes.begin(), codes.end(), code)); }
};

// A transport with its log in the folder, its clock the test's.
inline platform::DpTransport::Config TestConfig(const std::string& folder, const std::string& name,
                                                platform::Clock* clock) {
    platform::DpTransport::Config c;
    c.log_path = folder + "/" + name + ".log";
    c.bind_address = "127.0.0.1";
    c.clock = clock;
    c.enum_retry_interval_ms = 300;  // a silent address fails within a second
    c.connect_timeout_ms = 10000;
    c.shutdown_wait_ms = 300;
    return c;
}

// A started transport of the test's folder.
inline std::unique_ptr<platform::DpTransport> Started(const std::string& folder, const std::string& name,
                                                      platform::Clock* clock) {
    auto t = std::make_unique<platform::DpTransport>(TestConfig(folder, name, clock));
    uint8_t result = 7;
    EXPECT_TRUE(t->dp_startup(&result));
    EXPECT_EQ(result, 0);
    return t;
}

// Hosts on a free port with the callback; false when it does not.
inline bool HostOnAFreePort(platform::DpTransport& t, const std::string& session_name,
                            platform::DpTransport::Callback callback) {
    platform::ConnectionSettings settings;
    settings.port = 0;
    return t.server_host("Ike", settings, 2, session_name, std::move(callback)) && t.HostPort() != 0;
}

// Joins while another thread keeps the host serviced (the join blocks this one).
inline bool JoinServiced(platform::DpTransport& client, platform::DpTransport& host, const std::string& name,
                         int port) {
    std::atomic<bool> done{false};
    std::thread pump([&] {
        while (!done) {
            host.Service();
            platform::SleepMs(1);
        }
    });
    const bool joined = client.client_join(name, "127.0.0.1", port);
    done = true;
    pump.join();
    return joined;
}

// An ENet peer of our own making, for what no client of ours would send.
class RawPeer {
public:
    RawPeer() {
        ENetAddress local{};
        enet_address_set_host_ip(&local, "127.0.0.1");
        host_ = enet_host_create(&local, 1, 1, 0, 0);
    }
    ~RawPeer() {
        if (host_) enet_host_destroy(host_);
    }
    // Connects to 127.0.0.1:port, servicing `server` meanwhile.
    bool Connect(int port, platform::DpTransport& server, uint32_t ms = 5000) {
        ENetAddress a{};
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = uint16_t(port);
        peer_ = enet_host_connect(host_, &a, 1, 0);
        if (!peer_ || !Within(ms, [&] { return connected_; }, [&] {
                server.Service();
                Pump();
            }))
            return false;
        // Our acknowledgement of the host's answer went out with the last
        // service: the host takes it (and counts the connection) now.
        server.Service();
        return true;
    }
    void Send(const std::vector<uint8_t>& bytes) {
        ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        enet_peer_send(peer_, 0, p);
        enet_host_flush(host_);
    }
    void Pump() {
        ENetEvent e;
        while (host_ && enet_host_service(host_, &e, 0) > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) connected_ = true;
            if (e.type == ENET_EVENT_TYPE_DISCONNECT) disconnected_ = true;
            if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                received_.emplace_back(e.packet->data, e.packet->data + e.packet->dataLength);
                enet_packet_destroy(e.packet);
            }
        }
    }
    // Lets the host take whatever is still on its way from this peer (on a
    // loaded machine loopback datagrams may lag a little).
    void Settle(platform::DpTransport& server) {
        for (int i = 0; i < 100; ++i) {
            server.Service();
            Pump();
            platform::SleepMs(1);
        }
    }
    // Services both until the host has sent this peer away (false after `ms`).
    bool SentAway(platform::DpTransport& server, uint32_t ms = 5000) {
        return Within(ms, [&] { return disconnected_; }, [&] {
            server.dp_update();
            Pump();
        });
    }
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    bool connected_ = false, disconnected_ = false;
    std::vector<std::vector<uint8_t>> received_;
};

// A bare UDP socket on 127.0.0.1, for the enumeration.
class RawSocket {
public:
    RawSocket() {
        socket_ = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
        ENetAddress local{};
        enet_address_set_host_ip(&local, "127.0.0.1");
        enet_socket_bind(socket_, &local);
        enet_socket_set_option(socket_, ENET_SOCKOPT_NONBLOCK, 1);
    }
    ~RawSocket() { enet_socket_destroy(socket_); }
    void SendTo(int port, const std::vector<uint8_t>& bytes) {
        ENetAddress a{};
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = uint16_t(port);
        ENetBuffer b{const_cast<uint8_t*>(bytes.data()), bytes.size()};
        enet_socket_send(socket_, &a, &b, 1);
    }
    // Every datagram waiting, while `server` is serviced for `ms`.
    std::vector<std::vector<uint8_t>> Collect(platform::DpTransport& server, uint32_t ms) {
        std::vector<std::vector<uint8_t>> got;
        const uint64_t end = ElapsedMs() + ms;
        while (ElapsedMs() < end) {
            server.Service();
            uint8_t buf[2048];
            ENetBuffer b{buf, sizeof(buf)};
            ENetAddress from{};
            int n;
            while ((n = enet_socket_receive(socket_, &from, &b, 1)) > 0) got.emplace_back(buf, buf + n);
            platform::SleepMs(1);
        }
        return got;
    }
    ENetSocket socket_;
};

}  // namespace transporttest
