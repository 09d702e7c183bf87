// steady_ms.h -- the steady clock in milliseconds, for the tests' deadlines.
#pragma once
#include <chrono>
#include <cstdint>

namespace nettest {

inline uint64_t NowMs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

}  // namespace nettest
