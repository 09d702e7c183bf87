// Any bytes as an archive body of the test classes (every element kind,
// nesting and counts): the reader fails cleanly or reads objects that write
// and read back to the same bytes.
#include <cstdint>

#include "archive_round_trip.h"
#include "test_classes.h"
#include "util/util.h"

namespace {

const HG_Util::ClassInfo* const kExpected[] = {
    &HG_Util::Object::classInfo,
    &utiltest::Record::classInfo,
    &utiltest::AbstractThing::classInfo,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool registered = [] {
        HG_Util::RegisterClasses();
        utiltest::RegisterTestClasses();
        return true;
    }();
    (void)registered;
    fuzzcheck::ArchiveRoundTrip(data, size, kExpected);
    return 0;
}
