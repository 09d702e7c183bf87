// Every build of hgm's functions (-O0, -O2, the sanitizer build, gcc or clang)
// must give the same bits: lockstep peers may be built differently. This test
// hashes the results over a fixed grid of arguments and compares the hash
// with the one checked in.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/mathf.h"

namespace {

struct Fnv {
    uint64_t h = 0xcbf29ce484222325ull;
    void Byte(uint8_t b) { h = (h ^ b) * 0x100000001b3ull; }
    void Bits(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) Byte(uint8_t(v >> (8 * i)));
    }
    void Add(double d) { Bits(std::isnan(d) ? 0x7ff8000000000000ull : std::bit_cast<uint64_t>(d), 8); }
    void Add(float f) { Bits(std::isnan(f) ? 0x7fc00000u : std::bit_cast<uint32_t>(f), 4); }
};

// The grid: a fixed pseudo-random walk over all exponents plus plain
// steps over the ranges a game uses.
struct Grid {
    uint64_t s = 0x48656467;  // fixed forever
    uint64_t Next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return s;
    }
    double Any() { return std::bit_cast<double>(Next()); }
};

constexpr int kSteps = 3000;

uint64_t Digest() {
    Fnv h;
    Grid g;
    for (int i = 0; i < kSteps; ++i) {
        double step = (i - kSteps / 2) * 0.0137;  // -20.5 .. 20.5
        double any = g.Any();
        double unit = (i - kSteps / 2) * (1.0 / 1499);
        double pos = std::fabs(any);
        for (double x : {step, any, step * 1e5}) {
            h.Add(hgm::sin(x));
            h.Add(hgm::cos(x));
            h.Add(hgm::tan(x));
            h.Add(hgm::atan(x));
            h.Add(hgm::exp(x));
            h.Add(hgm::exp(x * 40));
            h.Add(hgm::log(std::fabs(x)));
            h.Add(hgm::log10(std::fabs(x)));
            h.Add(hgm::atan2(x, step));
            h.Add(hgm::atan2(unit, x));
            h.Add(hgm::pow(std::fabs(x), unit * 3));
            h.Add(hgm::pow(step, std::floor(x)));
        }
        h.Add(hgm::asin(unit));
        h.Add(hgm::acos(unit));
        h.Add(hgm::pow(pos, 1.0 / 3));
        h.Add(hgm::pow(1 + unit * 1e-9, any * 1e-300));
        float f = float(step), fu = float(unit);
        h.Add(hgm::sin(f));
        h.Add(hgm::cos(f));
        h.Add(hgm::tan(f));
        h.Add(hgm::asin(fu));
        h.Add(hgm::acos(fu));
        h.Add(hgm::atan(f));
        h.Add(hgm::atan2(fu, f));
        h.Add(hgm::exp(f));
        h.Add(hgm::log(std::fabs(f)));
        h.Add(hgm::log10(std::fabs(f)));
        h.Add(hgm::pow(std::fabs(f), fu));
    }
    return h.h;
}

constexpr uint64_t kGolden = 0x0cc986f7afa7514eull;

TEST(MathfDigest, EveryBuildGivesTheSameBits) {
    uint64_t d = Digest();
    EXPECT_EQ(d, kGolden) << "digest " << std::hex << "0x" << d;
}

}  // namespace
