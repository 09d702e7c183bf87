// Any bytes as an archive body: the reader fails cleanly or reads objects
// that write and read back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "test_classes.h"
#include "util/util.h"

namespace {

const HG_Util::ClassInfo* const kExpected[] = {
    &HG_Util::Object::classInfo,
    &utiltest::Record::classInfo,
    &utiltest::AbstractThing::classInfo,
};

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool registered = [] {
        HG_Util::RegisterClasses();
        utiltest::RegisterTestClasses();
        return true;
    }();
    (void)registered;
    if (size == 0) return 0;
    // The first byte picks the class the reader expects.
    const HG_Util::ClassInfo* expected = kExpected[data[0] % 3];
    std::vector<uint8_t> body(data + 1, data + size);  // exact size, for the sanitizer

    HG_Util::Archive ar;
    bool whole = ar.ReadObjects(body.data(), body.size(), 0, expected);
    Check(whole == ar.BodyComplete());
    for (int i = 0; i < ar.GetCount(); ++i) Check(ar.GetAt(i)->IsKindOf(expected));

    // Whatever was kept serialises, and the bytes read back to themselves.
    std::vector<uint8_t> first, second;
    Check(ar.WriteObjects(first));
    Check(first.size() == size_t(ar.GetStreamSize()));
    HG_Util::Archive again;
    Check(again.ReadObjects(first.data(), first.size(), 0, expected));
    Check(again.GetCount() == ar.GetCount());
    Check(again.WriteObjects(second));
    Check(first == second);
    return 0;
}
