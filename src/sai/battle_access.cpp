// battle_access.cpp -- the computer player's view of the loaded battle.
#include "sai/battle_access.h"

#include <array>

#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/cover_map.h"
#include "battle/battle_turn.h"
#include "battle/databases.h"
#include "battle/group.h"
#include "battle/group_orders.h"
#include "battle/influence.h"
#include "battle/options.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "world/environment.h"

namespace SAI {
namespace {

full_group* GroupAt(int group) {
    if (!g_scenario || group < 0 || group >= g_scenario->group_count) return nullptr;
    return g_groups[group];
}

class ProgramBattle final : public BattleAccess {
public:
    float WorldExtentX() const override { return battle_extents().extent_x; }
    float WorldExtentZ() const override { return battle_extents().extent_z; }
    float GroundHeight(float x, float z) const override { return terrain_height(x, z, 0.0f); }
    int InfluenceOwner(int x, int y) const override {
        const InfluenceGrid* g = g_fine_influence;
        if (!g || x < 0 || y < 0 || x >= g->width || y >= g->height) return -1;
        return g->cells[size_t(g->row[size_t(x)] + y)].owner;
    }
    int CoverScore(int x, int y) const override {
        const CoverMaps* m = g_cover_maps;
        if (!m || x < 0 || y < 0 || x >= m->blocks_x || y >= m->blocks_z) return 0;
        const BlockCover& b = m->blocks[size_t(x) * size_t(m->blocks_z) + size_t(y)];
        return int(b.share[0]) + int(b.distance[0]) + int(b.cover) + int(b.concealment);
    }
    int LocalSide() const override { return this_machine_side(); }
    LineClass* Lines() const override { return EnvironmentLineClass(); }

    int GroupCount() const override { return g_scenario ? g_scenario->group_count : 0; }
    bool GroupExists(int group) const override { return GroupAt(group) != nullptr; }
    int GroupSide(int group) const override {
        const full_group* g = GroupAt(group);
        return g ? g->side : -1;
    }
    int GroupPlayer(int group) const override {
        const full_group* g = GroupAt(group);
        return g ? g->player : -1;
    }
    int GroupClass(int group) const override {
        const full_group* g = GroupAt(group);
        if (!g || !group_type_table || g->type_row < 0 || g->type_row >= Group_data_base::count()) return 0;
        return group_type_table->rows[g->type_row][group_word::kTypeClass];
    }
    bool GroupOut(int group) const override {
        const full_group* g = GroupAt(group);
        return !g || g->out_state != 0;
    }
    int GroupValue(int group) const override {
        const full_group* g = GroupAt(group);
        return g ? g->strength_value : 0;
    }
    int GroupFullValue(int group) const override {
        const full_group* g = GroupAt(group);
        return g ? g->base_value : 0;
    }
    void GroupCentre(int group, float out[3]) override {
        full_group* g = GroupAt(group);
        if (!g) {
            out[0] = out[1] = out[2] = 0.0f;
            return;
        }
        // A second update within one pass would compute the same centre.
        if (centre_pass_[size_t(group)] != pass_) {
            g->update_centre();
            centre_pass_[size_t(group)] = pass_;
        }
        for (int i = 0; i < 3; ++i) out[i] = g->centre[i];
    }
    void BeginUpdate() override {
        if (++pass_ == 0) {
            centre_pass_.fill(0);
            pass_ = 1;
        }
    }
    bool PointToward(int group, int target, float out[3]) override {
        const full_group* g = GroupAt(group);
        return g && g->get_point_toward_group(target, out);
    }

    // The roster makes its minds, and the map its start, outside any door:
    // there, by name, the game's battle's.
    uint32_t HandedGameTime() const override { return bound_or_game_battle().state().handed.game_time_ms; }
    bool ScenarioLoaded() const override { return g_scenario != nullptr; }
    bool HasSupport(int player, int kind) const override {
        if (!g_scenario || player < 0 || player > 1) return false;
        // Artillery kinds 0..3, naval 4, air 5..8.
        int first = 0, last = 3;
        if (kind == 1) first = 5, last = 8;
        else if (kind == 2) first = last = 4;
        else if (kind != 0) return false;
        for (int k = first; k <= last; ++k)
            if (g_scenario->support[player][k] > 0) return true;
        return false;
    }
private:
    uint32_t pass_ = 1;
    std::array<uint32_t, kBattleRecords> centre_pass_{};
};

ProgramBattle g_program_battle;
BattleAccess* g_battle_access = nullptr;

}  // namespace

BattleAccess& Battle() { return g_battle_access ? *g_battle_access : g_program_battle; }

void SetBattleAccess(BattleAccess* access) { g_battle_access = access; }

}  // namespace SAI
