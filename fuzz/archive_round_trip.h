// archive_round_trip.h -- what every archive fuzz target checks: the first
// byte picks the class the reader expects, the rest is the body; the reader
// fails cleanly or keeps objects of that class, which write to their stream
// size and read back to the same bytes.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "util/archive.h"

namespace fuzzcheck {

inline void Check(bool ok) {
    if (!ok) std::abort();
}

template <size_t N>
void ArchiveRoundTrip(const uint8_t* data, size_t size, const HG_Util::ClassInfo* const (&expected_by_byte)[N]) {
    if (size == 0) return;
    const HG_Util::ClassInfo* expected = expected_by_byte[data[0] % N];
    std::vector<uint8_t> body(data + 1, data + size);  // exact size, for the sanitizer

    HG_Util::Archive ar;
    const bool whole = ar.ReadObjects(body.data(), body.size(), 0, expected);
    Check(whole == ar.BodyComplete());
    for (int i = 0; i < ar.GetCount(); ++i) Check(ar.GetAt(i)->IsKindOf(expected));

    std::vector<uint8_t> first, second;
    Check(ar.WriteObjects(first));
    Check(first.size() == size_t(ar.GetStreamSize()));
    HG_Util::Archive again;
    Check(again.ReadObjects(first.data(), first.size(), 0, expected));
    Check(again.GetCount() == ar.GetCount());
    Check(again.WriteObjects(second));
    Check(first == second);
}

}  // namespace fuzzcheck
