// fnv_hash.h -- a 64-bit FNV-1a hash of bytes in a fixed order, the same on
// every machine: the cover cache's stamp and the battle's state digest.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

struct FnvHash {
    uint64_t h = 0xcbf29ce484222325ull;

    void add(const void* data, size_t n) {
        const auto* b = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
    }
    // Little-endian, whatever the host.
    void add_int(int32_t v) {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        add(b, 4);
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
};
