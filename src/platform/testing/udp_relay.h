// udp_relay.h -- a lossy line between two machines on 127.0.0.1, for tests.
//
// The relay listens on a port of its own; the machine that last sent to it
// is the one end (a join tried again sends from a fresh port), the target
// given is the other. From a seed it drops a
// share of the datagrams, sends some twice, and holds each back for a
// random delay (so that they also overtake each other). Black-holed, it
// carries nothing at all. It runs on a thread of its own until destroyed.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace platform {

class UdpRelay {
public:
    struct Faults {
        uint32_t seed = 1;
        double drop = 0.10;       // share of datagrams lost
        double duplicate = 0.05;  // share sent twice
        uint32_t max_delay_ms = 80;
    };
    struct Counts {
        uint64_t carried = 0, dropped = 0, duplicated = 0;
    };

    UdpRelay(int target_port, const Faults& faults);
    ~UdpRelay();
    UdpRelay(const UdpRelay&) = delete;
    UdpRelay& operator=(const UdpRelay&) = delete;

    // The port to send to instead of the target's (0 when the relay could not start).
    int Port() const { return port_; }
    void BlackHole(bool on) { black_hole_ = on; }
    Counts GetCounts() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
    std::atomic<bool> black_hole_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
    void Run();
};

}  // namespace platform
