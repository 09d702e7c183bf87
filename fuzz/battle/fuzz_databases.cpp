// Any bytes as the databases, whole files cut at zero bytes: every table
// loads within its rows, every link is -1 or a row of its table, and a
// battle can field every group type.
#include <cstdint>
#include <string>

#include "battle/battle.h"
#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/game_battle_bound.h"
#include "battle/options.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "scratch_files.h"
#include "util/constants.h"
#include "util/random_draws.h"
#include "util/refptr.h"

namespace {

using fuzzcheck::Check;

// The files, in the order the input gives them.
const char* const kFiles[] = {"US_Units.txt",     "GE_Units.txt", "US_Weapons.txt",  "GE_Weapons.txt", "US_Vehicle.txt",
                              "GE_Vehicle.txt",   "US_Groups.txt", "GE_Groups.txt",  "3D_Elements.txt", "animdatabase.azz",
                              "USNames.txt",      "GENames.txt",  "Mini_data.txt"};
constexpr size_t kFileCount = sizeof(kFiles) / sizeof(kFiles[0]);

bool RowOrNone(int link, int count) { return link == -1 || (link >= 0 && link < count); }

void CheckLinks() {
    Check(unit_class_table->count >= 0 && unit_class_table->count <= kUnitClassRows);
    Check(weapon_table->count >= 0 && weapon_table->count <= kWeaponRows);
    Check(vehicle_class_table->count >= 0 && vehicle_class_table->count <= kVehicleRows);
    Check(group_type_table->count >= 0 && group_type_table->count <= kGroupTypeRows);
    Check(terrain_kind_table->count >= 0 && terrain_kind_table->count <= kTerrainKindRows);
    for (int r = 0; r < unit_class_table->count; ++r)
        for (int slot = 0; slot < 4; ++slot)
            Check(RowOrNone(unit_class_table->class_rows[r][unit_word::kWeapons + slot], weapon_table->count));
    for (int r = 0; r < group_type_table->count; ++r) {
        const int32_t* w = group_type_table->rows[r];
        for (int i = 0; i < group_word::kMemberCount; ++i)
            Check(RowOrNone(w[group_word::kMembers + i], unit_class_table->count));
        if (w[group_word::kVehicleId] != 0) Check(RowOrNone(w[group_word::kVehicle], vehicle_class_table->count));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzcheck::ScratchFolder scratch("databases", true);
    static AIOptionsC options;
    static const bool ready = [] {
        RegisterBattleClasses();
        g_options = &options;
        return true;
    }();
    (void)ready;
    // The harness sets the game's battle up outside any door.
    static battletest::TEST_ONLY_GameBind game;

    const auto parts = fuzzcheck::SplitAtZeros(data, size, kFileCount);
    for (size_t i = 0; i < kFileCount; ++i) {
        const std::string name = std::string("Data/Base/") + kFiles[i];
        if (i < parts.size()) scratch.Write(name, parts[i]);
        else scratch.Remove(name);
    }
    load_game_databases();
    CheckLinks();

    // Every group type in a battle of its own side, as the scenario reader
    // builds groups, until a table is full.
    RefPtr<scenario> s = new scenario;
    g_scenario = s.Get();
    seed_random_draws(1);
    for (int r = 0; r < group_type_table->count; ++r) {
        const int index = s->add_group();
        if (index < 0) break;
        full_group& g = *g_groups[index];
        g.reset();
        g.index = index;
        g.side = g.player = r % 2;
        g.type_row = r;
        g.type_id = group_type_table->rows[r][group_word::kKey];
        g.setup_from_type(g.type_id, nullptr);
        Check(g.unit_count >= 0 && g.unit_count <= kBattleRecords);
    }
    free_battle_records();
    g_scenario = nullptr;
    return 0;
}
