// hgrelay -- a seeded lossy line between two machines on 127.0.0.1, for the
// network soak: it loses, delays (so that datagrams overtake each other) and
// may double what passes, from its seed. It prints "port N" (the port the
// joining machine joins instead of the host's), carries datagrams until the
// stop file appears or the time is up, and ends with what it did.
#include <charconv>
#include <iostream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/testing/udp_relay.h"

namespace {

bool Number(const std::string& w, double* out) {
    const auto r = std::from_chars(w.data(), w.data() + w.size(), *out);
    return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

constexpr const char* kUsage =
    "usage: hgrelay --target PORT [--seed N] [--drop SHARE] [--duplicate SHARE] [--max-delay MS]\n"
    "               [--stop-file FILE] [--seconds N]\n";

int Usage(const std::string& why) {
    std::cerr << "hgrelay: " << why << "\n" << kUsage;
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    platform::UdpRelay::Faults faults;
    faults.drop = 0.05;
    faults.duplicate = 0.0;
    faults.max_delay_ms = 80;
    double target = 0, seconds = 7200;
    std::string stop_file;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Asked for, the usage is the answer, not a fault.
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (i + 1 >= args.size()) return Usage(a + " needs a value");
        const std::string& v = args[++i];
        double n = 0;
        if (a == "--stop-file") {
            stop_file = v;
            continue;
        }
        if (!Number(v, &n) || n < 0) return Usage(a + " needs a number from 0");
        if (a == "--target" && n >= 1 && n <= 65535) target = n;
        else if (a == "--seed") faults.seed = uint32_t(n);
        else if (a == "--drop" && n <= 1) faults.drop = n;
        else if (a == "--duplicate" && n <= 1) faults.duplicate = n;
        else if (a == "--max-delay" && n <= 10000) faults.max_delay_ms = uint32_t(n);
        else if (a == "--seconds") seconds = n;
        else return Usage("unknown or out of range: " + a + " " + v);
    }
    if (target == 0) return Usage("--target is needed");
    platform::UdpRelay relay(int(target), faults);
    if (relay.Port() == 0) {
        std::cerr << "hgrelay: the relay does not start\n";
        return 1;
    }
    std::cout << "port " << relay.Port() << std::endl;
    const uint32_t started = platform::GetClock().TimeMs();
    while (platform::GetClock().TimeMs() - started < uint32_t(seconds * 1000.0)) {
        if (!stop_file.empty() && platform::PathExists(stop_file, platform::PathScope::Program)) break;
        platform::SleepMs(100);
    }
    const platform::UdpRelay::Counts c = relay.GetCounts();
    std::cout << "relay carried " << c.carried << " dropped " << c.dropped << " duplicated " << c.duplicated
              << std::endl;
    return 0;
}
