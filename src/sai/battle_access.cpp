// battle_access.cpp -- the computer player's view of the loaded battle: a
// reader of the battle's face, which writes nothing of it.
#include "sai/battle_access.h"

#include <array>

#include "battle/bound_state.h"
#include "battle/cover_map.h"
#include "battle/battle_turn.h"
#include "battle/battle_view.h"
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

// The battle being read: the one the computer's update reads through its
// face, else the door's that called into the computer, else the game's.
const full_group* GroupAt(int group) {
    const BattleView view = battle_view();
    const scenario* s = view.Scenario();
    if (!s || group < 0 || group >= s->group_count) return nullptr;
    return view.Group(group);
}

const scenario* Scenario() { return battle_view().Scenario(); }

class ProgramBattle final : public BattleAccess {
public:
    float WorldExtentX() const override { return battle_view().Extents().extent_x; }
    float WorldExtentZ() const override { return battle_view().Extents().extent_z; }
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

    int GroupCount() const override { return Scenario() ? Scenario()->group_count : 0; }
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
    // The computer's own centre of the group, from its teams: the group's
    // own is the battle's, which only the battle's step and orders walk.
    void GroupCentre(int group, float out[3]) override {
        const full_group* g = GroupAt(group);
        if (!g) {
            out[0] = out[1] = out[2] = 0.0f;
            return;
        }
        // Within one update nothing in the battle moves, so a centre
        // computed once serves the whole update.
        Centre& c = centres_[size_t(group)];
        if (!updating_ || c.pass != pass_) {
            for (int i = 0; i < 3; ++i) c.at[i] = g->centre[i];
            g->teams_centre(c.at);
            c.pass = updating_ ? pass_ : 0;
        }
        for (int i = 0; i < 3; ++i) out[i] = c.at[i];
    }
    void BeginUpdate() override {
        updating_ = true;
        if (++pass_ == 0) {
            for (Centre& c : centres_) c.pass = 0;
            pass_ = 1;
        }
    }
    void EndUpdate() override { updating_ = false; }
    bool PointToward(int group, int target, float out[3]) override {
        if (!GroupAt(group) || GroupOut(target)) return false;
        float from[3], to[3];
        GroupCentre(group, from);
        GroupCentre(target, to);
        return point_toward_centre(from, to, out);
    }

    // The roster makes its minds, and the map its start, outside any door:
    // there, by name, the game's battle's.
    uint32_t HandedGameTime() const override { return battle_view().GameTimeMs(); }
    bool ScenarioLoaded() const override { return Scenario() != nullptr; }
    bool HasSupport(int player, int kind) const override {
        const scenario* s = Scenario();
        if (!s || player < 0 || player > 1) return false;
        // Artillery kinds 0..3, naval 4, air 5..8.
        int first = 0, last = 3;
        if (kind == 1) first = 5, last = 8;
        else if (kind == 2) first = last = 4;
        else if (kind != 0) return false;
        for (int k = first; k <= last; ++k)
            if (s->support[player][k] > 0) return true;
        return false;
    }
private:
    struct Centre {
        float at[3];
        uint32_t pass;
    };
    bool updating_ = false;
    uint32_t pass_ = 1;
    std::array<Centre, kBattleRecords> centres_{};
};

ProgramBattle g_program_battle;
BattleAccess* g_battle_access = nullptr;

}  // namespace

BattleAccess& Battle() { return g_battle_access ? *g_battle_access : g_program_battle; }

void SetBattleAccess(BattleAccess* access) { g_battle_access = access; }

}  // namespace SAI
