// fnv_hash.h -- a 64-bit FNV-1a hash of bytes in a fixed order, the same on
// every machine: the cover cache's stamp and the battle's state digest.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

struct FnvHash {
    uint64_t h = 0xcbf29ce484222325ull;

    static constexpr uint64_t kPrime = 0x100000001b3ull;

    void add(const void* data, size_t n) {
        const auto* b = static_cast<const uint8_t*>(data);
        uint64_t x = h;
        for (size_t i = 0; i < n; ++i) x = (x ^ b[i]) * kPrime;
        h = x;
    }
    // Little-endian, whatever the host.
    void add_int(int32_t v) { h = Int(h, v); }
    // Runs of them, the battle's whole grids every tick: the hash is kept
    // in a register through the run, which the sanitizer build, inlining
    // little, would otherwise load and store byte by byte.
    void add_ints(const int32_t* v, size_t n) {
        uint64_t x = h;
        for (size_t i = 0; i < n; ++i) x = Int(x, v[i]);
        h = x;
    }
    void add_shorts(const int16_t* v, size_t n) {
        uint64_t x = h;
        for (size_t i = 0; i < n; ++i) {
            const uint16_t u = uint16_t(v[i]);
            x = (x ^ (u & 0xFFu)) * kPrime;
            x = (x ^ (u >> 8)) * kPrime;
        }
        h = x;
    }
    void add_floats(const float* v, size_t n) {
        uint64_t x = h;
        for (size_t i = 0; i < n; ++i) {
            uint32_t bits;
            std::memcpy(&bits, &v[i], sizeof bits);
            x = Int(x, int32_t(bits));
        }
        h = x;
    }
    void add_int64(int64_t v) {
        add_int(int32_t(uint64_t(v)));
        add_int(int32_t(uint64_t(v) >> 32));
    }
    // The float's bits: -0 and 0 differ, as they may in what follows them.
    void add_float(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        add_int(int32_t(bits));
    }
    void add_text(std::string_view text) {
        add_int(int32_t(text.size()));
        add(text.data(), text.size());
    }

private:
    static uint64_t Int(uint64_t x, int32_t v) {
        const uint32_t u = uint32_t(v);
        x = (x ^ (u & 0xFFu)) * kPrime;
        x = (x ^ ((u >> 8) & 0xFFu)) * kPrime;
        x = (x ^ ((u >> 16) & 0xFFu)) * kPrime;
        return (x ^ (u >> 24)) * kPrime;
    }
};
