// Any bytes as a saved operation read back as the next battle reads it: the
// battle settings, then the players; each fails cleanly or takes values in
// range, and a refused read leaves what was there.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "battle/battle.h"
#include "battle/battle_object.h"
#include "battle/databases.h"
#include "battle/game_battle_bound.h"
#include "battle/options.h"
#include "battle/roster.h"
#include "scratch_files.h"
#include "util/util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzcheck::ScratchFolder folder("saved_operation", true);
    static bool ready = [] {
        HG_Util::RegisterClasses();
        RegisterBattleClasses();
        group_type_table = new GroupTypeTable;
        std::memset(static_cast<void*>(group_type_table), 0, sizeof(GroupTypeTable));
        group_type_table->count = 24;
        return true;
    }();
    (void)ready;
    // The groups a saved operation holds are built as the game's battle's records.
    static battletest::TEST_ONLY_GameBind game;
    const char* name = "game/save/operations/fuzz.sav";
    folder.Write(name, std::string_view(reinterpret_cast<const char*>(data), size));

    AIOptionsC options;
    const AIOptionsC before = options;
    if (options.LoadScenarioOptions(name)) {
        fuzzcheck::Check(ScenarioOptionsStreamer(options).InRange());
    } else {
        fuzzcheck::Check(options.mission_type == before.mission_type && options.scenario_name == before.scenario_name);
    }
    HG_Battle::CPlayerManager players;
    players.CreatePlayers();
    const int read = players.LoadPlayers(name);
    fuzzcheck::Check(read >= 0 && players.GetNumPlayers() == 2);
    for (int i = 0; i < players.GetNumPlayers(); ++i) {
        const int side = players.GetPlayerSide(i);
        fuzzcheck::Check(side >= -1 && side <= 1);
    }
    // The surviving force's reader -- with the carried-over forces.
    return 0;
}
