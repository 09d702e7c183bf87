// buildings.cpp -- damage, stages, fire, rubble and the cut-away of the
// battlefield's buildings.
#include "battle/buildings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/map_grid.h"
#include "battle/records.h"
#include "models/clump_wrapper.h"
#include "models/frame_tokens.h"
#include "platform/kit/clump.h"
#include "platform/kit/frame.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "world/collideable.h"
#include "world/terrain_logic.h"
#include "world/world_file.h"
#include "platform/mathf.h"


namespace {

// Keeps each building's model, damage stage, ground cells and hidden parts in step with what
// happens to it. create_buildings fills the bound battle's slots and loads the models;
// stamp_buildings then needs each model's radius to find the ground cells, and fire and rubble
// later write to those cells. A hit goes through building_at to damage_building_at, which adds to
// the damage and may call advance_stage to load the next model and reread its parts.
// update_building_cutaway works on those same parts and changes only what is shown, not damage or
// ground.
constexpr float kPi = 3.14159265f;
constexpr float kCutawayPitch = 0.619252f;

// The facing of a wall by its part number, brought below 2 pi.
float part_facing(int number, float heading) {
    // A number outside 0..39 keeps 0, whatever the heading. For part 12 at heading 3.0 the sum is
    // 3.0 + 4.712 = 7.712, which wraps to about 1.429.
    float f = 0.0f;
    if (number >= 0 && number <= 9) f = heading + kPi;
    else if (number >= 10 && number <= 19) f = heading + 3.0f * kPi / 2.0f;
    else if (number >= 20 && number <= 29) f = heading;
    else if (number >= 30 && number <= 39) f = heading + kPi / 2.0f;
    while (f >= hgm::kTwoPiF) f -= hgm::kTwoPiF;
    while (f < 0.0f) f += hgm::kTwoPiF;
    return f;
}

bool is_wall(int number) { return number >= 0 && number <= 39; }
bool is_roof(int number) { return number >= 50 && number <= 59; }

bool file_exists(const std::string& game_path) {
    FILE* f = platform::OpenFile(game_path, "rb", platform::PathScope::Data);
    if (!f) return false;
    std::fclose(f);
    return true;
}

// Stage 0 has no suffix: base "house" gives "house.dff" for stage 0 and "housed2.dff" for stage 2.
std::string stage_path(const std::string& base, int stage) {
    return stage == 0 ? base + ".dff" : base + "d" + std::to_string(stage) + ".dff";
}

float distance3(const float a[3], const float b[3]) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

int32_t building_threshold(int entry) {
    // Entries 1..15 are the game data's triggers; 0 and 16..19 stay.
    static constexpr int32_t kFixed[20] = {0, 40, 100, 170, 270, 300, 40, 100, 170, 270,
                                           300, 40, 100, 170, 270, 300, 0, 0, 0, 100};
    // An entry outside the table gives 0 rather than reading past it, so callers that must not
    // treat 0 as a real threshold check the range themselves, as damage_building_at does.
    if (entry < 0 || entry >= 20) return 0;
    if (entry >= 1 && entry <= 15) return g_mini_data.damage_triggers[entry - 1];
    return kFixed[entry];
}

building::building(int i) : index(i), model(std::make_unique<ClumpWrapperClass>()) {}

building::~building() {
    if (model) model->Unload();
}

// Each kind owns a row of five, so kind 1 at stage 2 is entry 7, which reads damage_triggers[6].
int building::threshold(int s) const { return building_threshold(5 * kind + s); }

// The path changes only after a successful load. Centre and heading must be set beforehand,
// because the model is placed from them here, and the parts are reread because their atomics
// belong to the model just loaded.
bool building::load_model(const std::string& file) {
    if (!model->Load(file.c_str())) return false;
    path = file;
    model->SetPosition({centre[0], centre[1], centre[2]});
    model->SetHeading(heading);
    model->SetTypeMask(collide::kBuilding);
    model->ApplyPlacement();
    collect_numbered_parts();
    return true;
}

void building::collect_numbered_parts() {
    part_count = 0;
    kind = 0;
    for (int i = 0; i < model->PartCount() && part_count < kMaxParts; ++i) {
        kit::Atomic* a = model->PartAtomic(i);
        const kit::Frame* f = a ? a->GetFrame() : nullptr;
        // A part takes a slot even without an atomic or a readable name; its number then stays -1,
        // which is neither wall nor roof, so the cut-away never hides it.
        building_part& p = parts[part_count++];
        p = building_part{};
        p.atomic = a;
        const std::vector<std::string> tokens = f ? models::FrameTokens(*f) : std::vector<std::string>();
        if (!tokens.empty()) p.number = models::TokenInt(tokens[0]);
        if (tokens.size() > 1) {
            p.second = models::TokenInt(tokens[1]);
            // The tens digit of the second number is the kind, so 23 gives kind 2. The last part
            // that has a second number decides for the whole building.
            kind = p.second / 10;
        }
    }
    radius = model->GetRadius();
    for (int i = 0; i < part_count; ++i) {
        parts[i].facing = part_facing(parts[i].number, heading);
        parts[i].shown = true;
    }
    // Clearing the slots beyond the count keeps no atomic pointer from a previous model that had
    // more parts.
    for (int i = part_count; i < kMaxParts; ++i) parts[i] = building_part{};
}

void building::count_damage_stages() {
    damage = stage = last_stage = 0;
    has_stages = false;
    std::string name = path;
    const size_t dot = name.rfind('.');
    // The dot counts as an extension only when no slash follows it, so a dot in a folder name does
    // not cut the path.
    if (dot != std::string::npos && name.find_first_of("\\/", dot) == std::string::npos) name.resize(dot);
    int start = 1;
    // Only "d" and a digit name a stage model.
    const size_t n = name.size();
    // "housed2.dff" starts at stage 2 with base "house", and the search for further models begins
    // at stage 3. Damage starts at that stage's own threshold, so later hits add to a total that
    // fits the model shown.
    if (n >= 2 && (name[n - 2] == 'd' || name[n - 2] == 'D') && name[n - 1] >= '0' && name[n - 1] <= '9') {
        stage = name[n - 1] - '0';
        damage = threshold(stage);
        name.resize(n - 2);
        start = stage + 1;
    }
    base = name;
    int next = start;
    // The search stops at the first missing file: with d1, d2 and d4 present the last stage is 2.
    // Nine is the limit because a stage is a single digit in the name.
    while (next <= 9 && file_exists(stage_path(base, next))) {
        has_stages = true;
        ++next;
    }
    last_stage = std::max(next - 1, stage);
}

bool building::advance_stage(int steps) {
    if (stage >= last_stage) return false;
    int next = stage + steps;
    // A step past the end is cut to the last stage: at stage 2 of 3, two steps give 3, not 4.
    // Arriving there is what turns the ground to rubble.
    if (next >= last_stage) {
        next = last_stage;
        turn_to_rubble();
    }
    if (!load_model(stage_path(base, next))) return false;
    // The stage moves only once its model has loaded, so a failed load leaves the old number in
    // place.
    stage = next;
    return true;
}

// Needs the ground found by find_ground and a loaded map grid. The burning bit is added to each
// cell's word and the other bits stay as they were.
int building::set_on_fire() {
    if (stage >= last_stage || kind == 2 || ground.empty() || !g_map_grid) return -1;
    for (int32_t cell : ground)
        if (cell >= 0 && size_t(cell) < g_map_grid->words.size()) g_map_grid->words[size_t(cell)] |= cell_bits::kBurning;
    burning = true;
    return index;
}

void building::turn_to_rubble() {
    if (!g_map_grid) return;
    // The grid is told that sight has changed because the cells' terrain type is about to be
    // replaced.
    g_map_grid->sight_changed();
    for (int32_t cell : ground) {
        if (cell < 0 || size_t(cell) >= g_map_grid->words.size()) continue;
        uint32_t& w = g_map_grid->words[size_t(cell)];
        // Only the type bits are cleared and refilled, so other marks in the word, such as
        // burning, survive.
        w = (w & ~cell_bits::kTypeMask) | uint32_t(kRubbleType);
    }
}

// Works in two passes: squares growing from the centre's cell find the nearest plot number, then
// one square of N cells a side gathers the floor cells that carry it. Earlier results are dropped
// first, so a failed search leaves no ground behind.
bool building::find_ground(const MapGrid& grid) {
    ground.clear();
    plot = -1;
    if (!grid.elements) return false;
    const std::vector<uint8_t>& cells = grid.elements->Data().cells;
    const int r = int(std::ceil(radius));
    // The reach grows with the radius: a radius of 10 gives N = 2 + 4 = 6, so the search tries
    // squares of 1 to 5 cells and the gathering uses 6.
    const int N = 2 + int(0.4f * float(r));
    const int cx = grid.column_of(centre[0]), cz = grid.row_of(centre[2]);
    auto element_byte = [&](int x, int z, int byte) -> int {
        // Each cell has four bytes, stored row by row: with 100 columns, byte 1 of cell (3, 2) is
        // at 4 * 203 + 1 = 813. An offset past the data gives -1, which counts as no plot.
        const size_t e = 4 * (size_t(x) + size_t(grid.x_count) * size_t(z)) + size_t(byte);
        return e < cells.size() ? cells[e] : -1;
    };
    auto floor_cell = [&](int x, int z) {
        const int type = cell_type(grid.word(x, z));
        if (!terrain_kind_table || type >= terrain_kind_table->count) return false;
        return (terrain_kind_table->rows[type][terrain_word::kFlags] & terrain_word::kBuildingFloor) != 0;
    };
    // The squares of n x n cells round the centre's cell, clamped to the
    // grid, walked cell by cell in rows.
    auto square = [&](int n, auto visit) {
        // At an edge the square is shifted inward rather than cut: cx = 1 with n = 4 would start
        // at -1 and starts at 0 instead. It shrinks only when the grid itself is smaller than n.
        const int x0 = std::clamp(cx - n / 2, 0, std::max(grid.x_count - n, 0));
        const int z0 = std::clamp(cz - n / 2, 0, std::max(grid.z_count - n, 0));
        for (int x = x0; x < std::min(x0 + n, grid.x_count); ++x)
            for (int z = z0; z < std::min(z0 + n, grid.z_count); ++z)
                if (visit(x, z)) return true;
        return false;
    };
    for (int n = 1; n < N && plot < 0; ++n) {
        square(n, [&](int x, int z) {
            if (!floor_cell(x, z)) return false;
            plot = element_byte(x, z, 1);
            return true;
        });
    }
    if (plot < 0) return false;
    // The visitor returns false each time so that the whole square is walked. Matching the plot
    // number keeps a neighbour's floor cells out of this building's ground.
    square(N, [&](int x, int z) {
        if (floor_cell(x, z) && element_byte(x, z, 1) == plot) ground.push_back(grid.index(x, z));
        return false;
    });
    return true;
}

void create_buildings(const std::vector<BuildingPlacement>& placements) {
    free_buildings();
    for (const BuildingPlacement& p : placements) {
        // Placements beyond the fiftieth are dropped.
        if (g_building_count >= kMaxBuildings) break;
        auto* b = new building(g_building_count);
        b->centre[0] = p.position.x;
        b->centre[1] = p.position.y;
        b->centre[2] = p.position.z;
        b->heading = p.heading;
        b->height = p.height;
        // The placement's own model is tried first and the default only if that fails. If both
        // fail, the record still keeps its slot and the placement's path, which
        // count_damage_stages reads next.
        if (!b->load_model(p.model) && !b->load_model(WorldFileReader::kDefaultBuilding)) {
            platform::DebugPrintf("create_buildings() - %s does not load.\n", p.model.c_str());
            b->path = p.model;
        }
        b->count_damage_stages();
        g_buildings[g_building_count++] = b;
    }
}

int stamp_buildings(const MapGrid& grid) {
    int without = 0;
    for (int i = 0; i < g_building_count; ++i) {
        building* b = g_buildings[i];
        if (!b || b->find_ground(grid)) continue;
        ++without;
        platform::DebugPrintf("stamp_buildings() - Building %d (%s) stands on no building plot.\n", i, b->path.c_str());
    }
    return without;
}

void free_buildings() {
    // Walks every slot, not just the counted ones; deleting an empty slot does nothing.
    for (building*& b : g_buildings) {
        delete b;
        b = nullptr;
    }
    g_building_count = 0;
}

int building_at(const float point[3]) {
    int nearest = -1;
    float best = 1000.0f;
    for (int i = 0; i < g_building_count; ++i) {
        const building* b = g_buildings[i];
        if (!b) continue;
        const float d = distance3(b->centre, point);
        // The distance is measured in three dimensions to the centre, and a point exactly on the
        // radius counts as inside. Where buildings overlap the nearer centre wins, and on a tie
        // the lower index.
        if (d <= b->radius && d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

int damage_building_at(const float point[3], float amount, bool fire) {
    const int i = building_at(point);
    if (i < 0) return 1;
    building& b = *g_buildings[i];
    if (amount != 0.0f) {
        // The sum is made in double and clamped so that a huge hit cannot overflow the 32-bit
        // damage. Fractions are dropped on each hit: 10 plus 0.5 stays 10.
        const double total = double(amount) + double(b.damage);
        b.damage = total >= 2147483647.0 ? 2147483647 : total <= -2147483648.0 ? int32_t(-2147483647 - 1) : int32_t(total);
        // This is the entry for the next stage: kind 1 at stage 2 looks at 5 + 2 + 1 = 8. Damage
        // must exceed it, as equal is not enough, and one hit moves at most one stage however
        // large it is.
        const int entry = 5 * b.kind + b.stage + 1;
        if (b.kind < 0 || b.kind > 3 || entry > 19) return 1;
        if (b.damage > building_threshold(entry)) return b.advance_stage(1) ? i : -1;
        return 1;
    }
    // Fire is considered only when the amount is zero; a hit that carries damage never gets here.
    if (fire) return b.set_on_fire() >= 0 ? i : -1;
    return 1;
}

void update_building_cutaway(int local_side, bool every_side, const float* camera_heading, float camera_pitch) {
    for (int i = 0; i < g_building_count; ++i)
        if (building* b = g_buildings[i]) b->occupied = false;
    for (int u = 0; u < kBattleRecords; ++u) {
        const soldier* s = g_soldiers[u];
        if (!s || s->building < 0 || (!every_side && s->side != local_side)) continue;
        for (int i = 0; i < g_building_count; ++i) {
            building* b = g_buildings[i];
            // The soldier's building number only shows that he is inside one; which buildings
            // count as occupied is decided by distance, so overlapping radii can mark more than
            // one.
            if (b && distance3(b->centre, s->position) <= b->radius) b->occupied = true;
        }
    }
    for (int i = 0; i < g_building_count; ++i) {
        building* b = g_buildings[i];
        if (!b) continue;
        const bool cut = b->occupied && camera_heading && camera_pitch < kCutawayPitch;
        for (int p = 0; p < b->part_count; ++p) {
            building_part& part = b->parts[p];
            bool shown = true;
            if (cut) {
                float d = std::fabs(part.facing - *camera_heading);
                // Folds the difference to the shorter way round: a wall facing 6.0 with the camera
                // at 0.3 differs by 5.7, which becomes about 0.58. That is under a quarter turn,
                // so the wall is hidden.
                d = std::fmod(d, hgm::kTwoPiF);
                if (d > kPi) d = hgm::kTwoPiF - d;
                if ((is_wall(part.number) && d < kPi / 2.0f) || is_roof(part.number)) shown = false;
            }
            part.shown = shown;
            // Flags are written for each part on every call, so the parts come back by themselves
            // once the men leave or the camera tilts further.
            if (part.atomic) part.atomic->SetFlags(shown ? kit::Atomic::kCollisionTest | kit::Atomic::kRender : 0u);
        }
    }
}
