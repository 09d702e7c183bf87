// Any bytes as a saved force: the archive is read, the carried-over groups
// are rebuilt from what it holds, walked and released, and nothing reads
// past what was there.
#include <cstdint>
#include <cstring>

#include "battle/battle.h"
#include "battle/battle_object.h"
#include "battle/databases.h"
#include "battle/game_battle_bound.h"
#include "battle/records.h"
#include "battle/survivors.h"
#include "platform/msgbox.h"
#include "util/archive.h"
#include "util/util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        platform::SetDebugHook([](const char*) {});
        HG_Util::RegisterClasses();
        RegisterBattleClasses();
        return true;
    }();
    (void)ready;
    // A group read from the archive is built as the game's battle's record.
    static battletest::TEST_ONLY_GameBind game;
    HG_Util::Archive ar;
    ar.ReadObjects(data, size, 0, &HG_Util::Object::classInfo);
    full_group* list = parse_saved_force(ar);
    int men = 0;
    for (full_group* g = list; g; g = g->next)
        for (soldier* u = g->first_unit; u; u = u->next(kGroupLink)) men += u->facts.rank >= 0 ? 1 : 0;
    (void)men;
    release_carried_over_groups(list);
    return 0;
}
