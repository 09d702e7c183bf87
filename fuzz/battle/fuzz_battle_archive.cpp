// Any bytes as an archive of battle objects: the reader fails cleanly or
// reads objects that write and read back to the same bytes.
#include <cstdint>
#include <cstring>

#include "archive_round_trip.h"
#include "battle/battle.h"
#include "battle/battle_object.h"
#include "battle/databases.h"
#include "battle/game_battle_bound.h"
#include "battle/roster.h"
#include "platform/msgbox.h"
#include "util/util.h"

namespace {

const HG_Util::ClassInfo* const kExpected[] = {
    &HG_Util::Object::classInfo,
    &HG_Battle::CPlayer::classInfo,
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
    // A group read from the archive is built as the game's battle's record.
    static battletest::TEST_ONLY_GameBind game;
    fuzzcheck::ArchiveRoundTrip(data, size, kExpected);
    return 0;
}
