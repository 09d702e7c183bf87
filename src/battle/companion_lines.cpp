// companion_lines.cpp -- addjoe: test soldiers for a team.
#include "battle/companion_lines.h"

#include <cstring>

#include "battle/bound_state.h"
#include "battle/map_grid.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/soldier.h"
#include "battle/team.h"
#include "battle/unit_anim_state.h"
#include "platform/msgbox.h"
#include "util/numtext.h"

namespace {

constexpr int kTestUnitClass = 1000;
constexpr int kMaxTestUnits = 11;
constexpr int kMaxWeaponType = 15;

}  // namespace

std::string add_test_soldiers(const char* arg) {
    int team_index = -1, count = 1, weapon_type = -1;
    const char* p = arg ? arg : "";
    bool weapon_given = false;
    using HG_Util::ScanNumber;
    if (ScanNumber(p, &team_index) && ScanNumber(p, &count)) weapon_given = ScanNumber(p, &weapon_type);
    scenario* s = g_scenario;
    team* t = s && team_index >= 0 && team_index < s->team_count ? g_teams[team_index] : nullptr;
    if (!t) return "Not a valid team \n";
    if (count > kMaxTestUnits) return "Trying to add to many members \n";
    if (weapon_type != -1 && weapon_type > kMaxWeaponType) return "Not a valid Weapon Type \n";
    s->special_load = 0;
    for (int i = 0; i < count; ++i) {
        const int index = s->add_soldier(kTestUnitClass, false);
        if (index < 0) break;
        if (t->add_soldier(index, true, nullptr) < 0) {
            s->discard_soldier(index);
            break;
        }
        soldier* u = g_soldiers[index];
        // The list is the other side's first enemy, which with the standard
        // table is the unit's own side.
        const int other = u->side ^ 1;
        if (other >= 0 && other < 2) {
            const int list = s->enemies[other][0];
            if (list >= 0 && list < 4) g_side_units[list].append(u);
        }
        u->set_animation(clip_no::RANDOM_REST, -1);
        KitV3d spot{t->centre[0] + 5.0f, t->centre[1], t->centre[2] + 5.0f};
        GetGroundHeight(&spot);
        float at[3] = {spot.x, spot.y, spot.z};
        u->find_spot_near(at, u->spot_radius, u->threat_direction, 0, 0);
        u->set_position(at, u->heading);
        // The weapon type itself is only range-checked. Of the two words
        // after the weapon slots only the reserved word is set: the other is
        // the model-loaded flag, and marking a model loaded that is not
        // would keep it from ever loading.
        if (weapon_given) u->reserved = 0;
    }
    return "";
}

bool test_soldiers_line(const std::string& line, std::string* arg) {
    size_t at = 0;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    const size_t word = std::strlen(kTestSoldiersWord);
    if (line.compare(at, word, kTestSoldiersWord) != 0) return false;
    at += word;
    if (at < line.size() && line[at] != ' ' && line[at] != '\t') return false;
    *arg = at + 1 < line.size() ? line.substr(at + 1) : std::string();
    return true;
}

void run_test_soldiers_lines(const std::vector<std::string>& lines) {
    std::string arg;
    for (const std::string& line : lines) {
        if (!test_soldiers_line(line, &arg)) continue;
        const std::string refused = add_test_soldiers(arg.c_str());
        if (!refused.empty()) platform::DebugPrintf("Companion line \"%s\": %s", line.c_str(), refused.c_str());
    }
}
