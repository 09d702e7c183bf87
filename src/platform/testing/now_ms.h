// now_ms.h -- the monotonic clock in milliseconds, for the test helpers' waits.
#pragma once
#include <cstdint>

#include "platform/clock.h"

namespace platform::testing_clock {

inline uint64_t NowMs() { return MonotonicMicros() / 1000; }

}  // namespace platform::testing_clock
