// battle_view.h -- the battle as presentation sees it: the interface, the
// screens, the editor, the console and the program read the battle through
// this face and change it only through the battle's doors. The computer
// player and the effects' link read it through the face too.
//
// The reads are const: the scenario's running state, the units, teams,
// groups, vehicles and weapon instances, the world's extents, the craters,
// the victory holders. The changes presentation makes are few and each goes
// through a door: the player's orders through the session (as the computer
// player's do); the medals, the selection mark and the console's test
// soldiers through "apply an order", handed the turn the battle already
// holds so that no clock moves, and the debug orders through it handed the
// session's turn; the companion's console lines through the load. Play is
// ended by the battle's step, never by a screen.
//
// The face is a wall: it includes the battle's types (the records, the
// scenario) but neither the battle object (battle_object.h) nor its state's
// accessors and stand-ins (bound_state.h), so a screen that writes the
// battle's state, or reaches the game's battle, does not compile. The layer
// check keeps presentation from including those two headers and from naming
// what they declare.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "battle/battle_turn.h"
#include "battle/options.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "util/archive.h"

class Battle;
enum class PlayEnd : uint8_t;
struct BattleState;
class ShellHole;
class victory_location_store;

// A read-only face of one battle.
class BattleView {
public:
    explicit BattleView(const Battle& battle);

    // Whether a battle (or the map screen's world) is loaded.
    bool Loaded() const;
    // The scenario's running state; nullptr before the load.
    const scenario* Scenario() const;
    // The records by index; nullptr for an empty slot or one outside the table.
    const soldier* Unit(int i) const;
    const team* Team(int i) const;
    const full_group* Group(int i) const;
    const vehicle* Vehicle(int i) const;
    const weapon_instance* WeaponInstance(int i) const;
    // The scenario's units in its order (the unit list), nullptr before the load.
    const soldier* FirstUnit() const { return Scenario() ? Scenario()->unit_list : nullptr; }
    // The world's extents and grid frame.
    const BattleExtents& Extents() const;
    // The craters' table and the victory locations' holders.
    const ShellHole* Craters() const;
    const victory_location_store* VictoryLocations() const;
    // The game time the battle was last handed, in ms.
    uint32_t GameTimeMs() const;
    // Whether the battle's step has ended play, the game time it ended at and why.
    bool PlayEnded() const;
    uint32_t PlayEndedMs() const;
    PlayEnd PlayEndReason() const;
    // A read through the battle's own routines (a record's const method that
    // reaches the rest of the battle, a line of sight): `read` runs with this
    // battle bound, as the stand-ins those routines use require.
    void Read(const std::function<void()>& read) const;

private:
    const Battle* battle_;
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
// The debug orders (the order builder's, never in a network game): `order`
// runs inside the game's battle's local "apply an order", handed `now`, and
// changes the records of the battle that door bound.
void apply_local_order(const BattleTurn& now, const std::function<void(BattleRecords&)>& order);

// Reads of the battle presentation shows through a record's own routine,
// which reaches the rest of the battle (BattleView::Read): a man's weapon
// row in a slot (-1 none), and a team's support weapon's least and
// greatest range (false when no man of it can fire one).
int shown_weapon_row(const soldier& u, int slot);
bool shown_support_range(const team& t, int* least, int* reach);
