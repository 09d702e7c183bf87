// battle_view.h -- the battle as presentation sees it: the interface, the
// screens, the editor, the console and the program read the battle through
// this face and change it only through the battle's doors.
//
// The reads are const: the scenario's running state, the units, teams,
// groups and vehicles, the world's extents, the craters, the victory
// holders. The changes presentation makes are few and each goes through a
// door: the player's orders through the session (as the computer player's
// do); the end of play, the medals and the debug orders through "apply an
// order", handed the turn the battle already holds so that no clock moves;
// the companion's console lines through the load. The layer check keeps the
// battle's own state names (g_scenario, g_soldiers ...) out of presentation.
#pragma once
#include <cstdint>
#include <string>

#include "battle/battle_object.h"
#include "battle/options.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "util/archive.h"

class ShellHole;
class victory_location_store;

// A read-only face of one battle.
class BattleView {
public:
    explicit BattleView(const Battle& battle) : state_(&battle.state()) {}

    // Whether a battle (or the map screen's world) is loaded.
    bool Loaded() const { return state_->loaded; }
    // The scenario's running state; nullptr before the load.
    const scenario* Scenario() const { return state_->current_scenario; }
    // The records by index; nullptr for an empty slot or one outside the table.
    const soldier* Unit(int i) const { return state_->records.soldiers[i]; }
    const team* Team(int i) const { return state_->records.teams[i]; }
    const full_group* Group(int i) const { return state_->records.groups[i]; }
    const vehicle* Vehicle(int i) const { return state_->records.vehicles[i]; }
    // The scenario's units in its order (the unit list), nullptr before the load.
    const soldier* FirstUnit() const { return Scenario() ? Scenario()->unit_list : nullptr; }
    // The world's extents and grid frame.
    const BattleExtents& Extents() const { return state_->extents; }
    // The craters' table and the victory locations' holders.
    const ShellHole* Craters() const { return state_->shell_hole; }
    const victory_location_store* VictoryLocations() const { return state_->victory_locations; }
    // The game time the battle was last handed, in ms.
    uint32_t GameTimeMs() const { return state_->handed.game_time_ms; }
    // Whether the step has ended play, the game time it ended at, and why.
    bool PlayEnded() const { return state_->play_ended; }
    uint32_t PlayEndedMs() const { return state_->play_ended_ms; }
    PlayEnd PlayEndReason() const { return state_->play_end; }

private:
    const BattleState* state_;
};

// The battle presentation shows: the game's (the bound one inside a door).
BattleView battle_view();

// ---- presentation's changes, each through a door of the game's battle ----

// The debriefing's medal: scenario::set_medal on the battle.
bool award_medal(int side, int unit, int kind, bool give);
// A new selection: the scenario's first selection mark not held (-2) is
// cleared. The marks are this machine's alone; the walk leaves them out.
void clear_selection_mark();
// The console's addjoe typed on a machine playing alone (companion_lines.h):
// the refusal's line, "" when it ran.
std::string add_test_soldiers_here(const char* arg);
// The surviving force written into `archive` for the next battle of an
// operation (a read: the archive holds the records).
bool write_surviving_force(HG_Util::Archive& archive);
