// Any bytes as an archive of battle objects: the reader fails cleanly or
// reads objects that write and read back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "battle/battle.h"
#include "battle/databases.h"
#include "battle/roster.h"
#include "platform/msgbox.h"
#include "util/archive.h"
#include "util/util.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

const HG_Util::ClassInfo* const kExpected[] = {
    &HG_Util::Object::classInfo,
    &SAI::CPlayer::classInfo,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        platform::SetDebugHook([](const char*) {});
        HG_Util::RegisterClasses();
        RegisterBattleClasses();
        // Group lists are checked against the group-type table: give it rows.
        group_type_table = new GroupTypeTable;
        std::memset(static_cast<void*>(group_type_table), 0, sizeof(GroupTypeTable));
        group_type_table->count = 24;
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    const HG_Util::ClassInfo* expected = kExpected[data[0] % 2];
    std::vector<uint8_t> body(data + 1, data + size);

    HG_Util::Archive ar;
    bool whole = ar.ReadObjects(body.data(), body.size(), 0, expected);
    Check(whole == ar.BodyComplete());
    for (int i = 0; i < ar.GetCount(); ++i) Check(ar.GetAt(i)->IsKindOf(expected));

    std::vector<uint8_t> first, second;
    Check(ar.WriteObjects(first));
    HG_Util::Archive again;
    Check(again.ReadObjects(first.data(), first.size(), 0, expected));
    Check(again.GetCount() == ar.GetCount());
    Check(again.WriteObjects(second));
    Check(first == second);
    return 0;
}
