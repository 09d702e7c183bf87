// scenario.h -- the scenario record and the battle's tables.
//
// The scenario record is a battle's running state as its file set it: the
// counts and lists of its tables, the sides, the clock and the support. The
// battle itself is the object that owns it (battle_object.h): its load
// builds the record, session events start, pause, resume and end it, its
// step runs the time-sliced decision scheduler, its end tears it all down.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "battle/battle_turn.h"
#include "battle/records.h"
#include "battle/support_fire.h"
#include "util/archive.h"
#include "util/hgstring.h"
#include "util/object.h"

class ParserClass;
struct unit_order;

class scenario : public HG_Util::Object {
    HG_DECLARE_CLASS(scenario)
public:
    static constexpr int kTexts = 17;
    static constexpr int kSupportKinds = 9;
    static constexpr int kMaxConsoleLines = 100;
    static constexpr int kConsoleLineLength = 79;
    static constexpr int kBriefingLength = 1024;

    scenario();
    ~scenario() override;

    // The object header, then the reserved word and the group count (which
    // must fit the group table).
    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;

    // Back to the values after a load: selection, eye heights, counts 0,
    // lists empty, side count 2.
    void reset_for_load();

    // New records in the first empty slot; -1, with a diagnostic, when the
    // table is full. add_soldier also refuses a class id (or, for a crewman,
    // a vehicle id) that no row has.
    int add_group();
    int add_team();
    int add_soldier(int class_id, bool crew);
    int add_vehicle();
    int add_weapon_instance();
    // Takes a unit just made out again when no team would take it, so that
    // a refusal leaves no unit outside a team.
    void discard_soldier(int index);
    // Counts 0 and lists empty, for tables that were emptied.
    void forget_records();

    // The nearest living unit on foot (state 1..3, not a passenger) within
    // the radius, or a vehicle unit within twice the radius that is strictly
    // nearer; nullptr when none.
    soldier* find_nearest_unit(const float point[3], float radius) const;

    // The battle loaded from the scenario files (options' scenario folder).
    void load_scenario(const HG_Util::String& name);
    // The map screen's reading of the options' scenario file: environment
    // and briefing only.
    void load_scenario_environment();

    // The start event, handed the session's time limit (ms of game time, -1
    // none) and whether one side's hold of every victory location ends it.
    bool start_battle(int32_t time_limit_ms = -1, bool victory_hold = false);
    bool pause();
    bool resume();
    bool end_battle();
    // The surrender event: the surrendering player's side is defeated.
    void surrender(int side) { defeated_side = side; }

    // The side's unit list, rebuilt in unit-list order.
    void build_side_list(int side);
    // Every unit not riding takes the starting posture and its resting clips.
    void prepare_units_for_battle();
    // Each team deploys at its start point, or at (50 + 50 x its index) on
    // x and z when it has none.
    void place_teams();

    void run_scheduler(int frame_ms, const BattleTurn& now);

    // Support fire (support_fire.cpp). Players are checked against the
    // roster and the allowance table: a bad one has nothing and spends
    // nothing. A kind's allowance of -1 is unlimited where another kind
    // of the family comes first.
    bool valid_support_player(int player) const;
    int32_t get_artillery_support_kind(int player) const;
    int32_t get_air_support_kind(int player) const;
    int32_t get_naval_support_kind(int player) const;
    bool has_artillery_support(int player) const { return get_artillery_support_kind(player) != -1; }
    bool has_air_support(int player) const { return get_air_support_kind(player) != -1; }
    bool has_naval_support(int player) const { return get_naval_support_kind(player) != -1; }
    int32_t get_support_allowance(int player, int kind) const;
    void use_artillery_support(int player);
    void use_air_support(int player);
    void use_naval_support(int player);
    // A strike for the order's player at its point: true when every entry
    // of its plan was queued.
    // `now_ms`: the game time the order was handed.
    bool order_artillery(const unit_order& order, uint32_t now_ms);
    bool order_naval(const unit_order& order, uint32_t now_ms);
    bool order_air(const unit_order& order, uint32_t now_ms);
    // A round (sound < 0) inside the map with a weapon row, or a sound for
    // side -1..1, due `delay` ms after `now_ms`.
    bool queue_support_entry(const float point[3], int delay, int row, int kind, int side, int sound, uint32_t now_ms);
    // Carries out every entry at the top whose delay has passed by `now_ms`.
    void process_support_queue(uint32_t now_ms);
    void update_group_visibility();
    bool check_defeat();

    // The name of the scenario that follows result level 0..4 ("" none).
    HG_Util::String get_linked_scenario(int level) const;

    // The medals a side's player may still award of kind 0..4 (0 for kind 5
    // and for a side or kind out of range).
    int32_t get_medals_left(int side, int kind) const;
    // Player awarding (medals.cpp). With unit -1 the side's quotas become
    // the row `kind` of the quota table (0..6; another row gives row 6 and
    // false). Otherwise the unit must be an infantryman of the side and the
    // kind 0..5: give awards it within the side's quota (true when it holds
    // one already); take-back returns an award this side gave.
    bool set_medal(int side, int unit, int kind, bool give);

    // The end of a battle (outcome.cpp), in the order the computer player's
    // end of battle calls them: lost men, experience, survivors (operations
    // and campaigns), then medals per side.
    // Marks lost every man of the defeated side still on his feet, and on
    // the other side the crews of lost vehicles whose nearest group is an
    // enemy's.
    void mark_lost_soldiers();
    // Fit infantry gain skills 3, 6 and 7 from their battle counters; the
    // gains are kept for the soldier screen.
    void apply_experience();
    // The wound medal for every wounded, downed or dead infantryman of the
    // side; then the side's quota row by its result level 0..4: the player's
    // to award (player_awards) or handed out by score.
    bool award_medals(int side, int level, bool player_awards);
    // Type 0: the side's infantry out of the fight or lost; 1: its vehicles
    // of kind 1 abandoned or out; 2 and 3: those of kind 2; -1 any other type.
    int32_t count_losses(int side, int type) const;

    // Carried-over forces (survivors.cpp). Copies every group with its men
    // into the carried-over list, fills the gaps of the groups that held
    // together and takes the broken ones out of their players' group lists.
    // The copies' timers start at the game time the battle was handed.
    void store_survivors();
    // Adds the surviving force to an archive: a scenario with the number of
    // groups, then each group in play with its infantry in list order.
    // False when a written man is lost or a group's infantry differ in
    // number from its initial strength (the archive then holds what was
    // added before).
    bool write_force(HG_Util::Archive& ar);

    // The scenario file's parts, each taking the parsed file.
    void read_miscellaneous(ParserClass& p);
    void read_links(ParserClass& p);
    bool read_victory_texts(ParserClass& p);
    void load_default_victory_texts();
    bool read_briefing(ParserClass& p);
    void read_support_lists(ParserClass& p);

    // Fields, in the record's order.
    int32_t selection[3];
    int32_t selection_level;
    float eye_heights[4];
    int32_t reserved;
    int32_t side_count;
    int32_t further[2];
    int32_t team_count;
    int32_t group_count;
    int32_t unit_count;
    int32_t weapon_instance_count;
    int32_t vehicle_count;
    // Records a full table did not take since the tables were emptied.
    int32_t records_refused = 0;
    full_group* group_list;
    team* team_list;
    soldier* unit_list;
    // Group copies with their unit copies: from the last battle while the
    // scenario is read, from this one once its survivors are stored.
    full_group* carried_over = nullptr;
    uint8_t clock_running;
    uint8_t started;
    uint8_t over;
    uint8_t decided;
    int32_t defeated_side;
    // How play may end besides a decision, as the start was handed it, and
    // the victory hold while one side holds every location (battle_end.h).
    int32_t time_limit_ms = -1;
    uint8_t victory_hold = 0;
    uint8_t hold_running = 0;
    uint32_t hold_ends_ms = 0;
    uint8_t training;
    int32_t supply_status[2];
    int32_t weather;
    int32_t support[2][kSupportKinds];
    AISupportFireQueueC support_queue;
    // 0-4 linked scenarios by result level; 5-9 side 0's texts for major
    // victory .. major defeat; 10-14 side 1's; 15, 16 the briefings.
    HG_Util::String texts[kTexts];

    // From the companion file.
    uint8_t special_load;  // VESKLOAD: unit skins come from the group type
    int32_t enemies[2][4];
    std::vector<std::string> console_lines;
    // The world file named by the scenario, resolved inside the data folder
    // ("" when it names none or names one outside).
    std::string world_file;
    // Why the battle cannot be fought, naming the file ("" once it loaded).
    std::string load_failure;

    // What each side's player may award after the battle. Each side keeps
    // its own: in a network game both sides award, each on both machines.
    struct medal_awarding {
        int32_t row = 6;
        int32_t made = 0;
        int32_t maximum = 0;
        int32_t left[5] = {};
        struct award {
            int32_t unit = -1, kind = -1;
        } awards[8];
    };
    medal_awarding medal_awards[4];
};

// The stance units start a battle in; kept across battles.
extern int32_t g_starting_posture;

// The world's extents and grid frame, set from the loaded world.
struct BattleExtents {
    float extent_x, extent_z;
    float inner_x, inner_z;
    float lower[3];
    float upper[3];
    float further[3];
    float cell_size, inverse_cell_size;
    float origin[3];
};

// The map grid with its words and the influence grids for the loaded world
// (none without one), and their release with the path grid and cover maps.
void prepare_map_grids();
void free_map_grids();
// Frees every record of the five battle tables; the current scenario's
// counts and lists become empty.
void free_battle_records();
// This machine's own view of the game's battle after a tick of `tick_ms`:
// the buildings' cutaway for the camera, the flag each victory location
// shows to the local side, the flags' and debris' models. Never part of the
// step nor of the walk, so two machines may differ here and stay in step.
void update_local_battle_view(int32_t tick_ms);
