// options.h -- the game options: the player's preferences, kept in
// "options.sav", and the settings of the battle being prepared.
#pragma once
#include <cstdint>

#include "platform/paths.h"
#include "util/archive.h"
#include "util/hgstring.h"
#include "util/object.h"

class ScenarioOptionsStreamer;

class AIOptionsC : public HG_Util::Object {
    HG_DECLARE_CLASS(AIOptionsC)
public:
    AIOptionsC() { SetDefaults(); }
    AIOptionsC(const AIOptionsC& other) = default;
    // Copies every field.
    AIOptionsC& operator=(const AIOptionsC& other) = default;

    void SetDefaults();

    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;

    // Reads the preferences from the options file; a missing, short or
    // foreign file changes nothing, and the battle settings are never touched.
    void Load(const char* path = "options.sav");
    // Writes this object alone as the options file; a failed write is ignored.
    bool Save(const char* path = "options.sav") const;

    // Takes the battle settings of the first scenario-options object of a
    // saved game; false when the file cannot be read, holds none, or holds
    // settings out of range (the settings stay as they were).
    bool LoadScenarioOptions(const char* path);
    bool TakeScenarioOptions(const ScenarioOptionsStreamer& s);
    // Adds a scenario-options object holding the battle settings.
    bool WriteScenarioOptions(HG_Util::Archive& ar) const;

    // Folders and files by mission type and the saved flag (new strings).
    HG_Util::String GetScenarioFolder() const;
    HG_Util::String GetScenarioFileName() const;
    HG_Util::String GetSaveFolder() const;
    HG_Util::String GetSaveFileName() const;
    HG_Util::String GetSearchPattern() const;

    // The experience level of side 0..3 (-1 for another side); a level is
    // stored only for side 0..3 and level 0..2.
    int32_t GetExperience(int side) const { return side >= 0 && side < 4 ? experience[side] : -1; }
    void SetExperience(int side, int level) {
        if (side >= 0 && side < 4 && level >= 0 && level <= 2) experience[side] = level;
    }

    // Preferences.
    int32_t reserved_a;
    int32_t reserved_b;
    HG_Util::String player_name;
    HG_Util::String host_address;
    float view_range;
    uint8_t high_detail_textures;
    uint8_t show_trees;
    uint8_t mark_all_soldiers;
    uint8_t mark_fallen_soldiers;
    uint8_t show_minimap;
    uint8_t auto_orders_menu;
    int32_t camera_min_height;
    int32_t camera_max_height;
    uint8_t music_on;
    uint8_t sound_on;
    int32_t ambient_sound;
    uint8_t spare;
    // Battle settings.
    // The side (0 or 1) this machine shows and commands: the one place that
    // says it (this_machine_side). It is this machine's alone: the two
    // machines of a network game differ here and nothing the battle decides
    // reads it, so the battle's walk leaves it out.
    int32_t local_side;
    int32_t experience[4];
    int32_t time_limit;
    uint8_t morale_off;
    uint8_t fixed_skills;
    uint8_t show_all_units;
    uint8_t victory_hold;
    int32_t mission_type;
    int32_t combat_level;
    uint8_t saved_game;
    int32_t game_speed;
    HG_Util::String scenario_name;
    HG_Util::String campaign_name;
    HG_Util::String save_name;
    // A network game's scenario whose files came from the host: while it is
    // the scenario, they are read from the received folder and the player's
    // own files stay as they are. This machine's alone, never saved.
    HG_Util::String received_scenario;
};

// Where a network game keeps the scenario files that came from the host.
inline constexpr const char kReceivedFolder[] = "game\\save\\received\\";

// The battle settings as saved operations and campaigns carry them.
class ScenarioOptionsStreamer : public HG_Util::Object {
    HG_DECLARE_CLASS(ScenarioOptionsStreamer)
public:
    ScenarioOptionsStreamer() = default;
    explicit ScenarioOptionsStreamer(const AIOptionsC& o);

    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;

    // Every setting that indexes a table lies in its range (they come from
    // save files and from the peer).
    bool InRange() const;

    // The options' local_side as a save or the other machine carries it:
    // taken into the options, never read as this machine's side.
    int32_t local_side = -1;
    int32_t experience0 = -1;
    int32_t experience1 = -1;
    int32_t time_limit = -1;
    uint8_t switches[4] = {0, 0, 0, 0};
    int32_t mission_type = -1;
    int32_t combat_level = -1;
    uint8_t saved_game = 0;
    int32_t game_speed = -1;
    HG_Util::String scenario_name;
    HG_Util::String campaign_name;
    HG_Util::String save_name;
};

// The one options object, from init_game_tables to free_game_tables.
extern AIOptionsC* g_options;

// Which side this machine plays, as the options say (0 while there are none).
int32_t this_machine_side();
// Sets it; only 0 and 1 are taken (a side indexes the battle's tables).
void set_this_machine_side(int32_t side);

// Points both texture loaders at the full- or low-resolution folders as
// high_detail_textures says; after the options load and whenever the options
// screen changes it.
void apply_texture_detail();
// Shows or hides the battlefield's trees as show_trees says; at the same
// moments.
void apply_tree_switch();

// The scope in which a game path is opened: "game\save\..." lies in the save
// folder, everything else in the data folder.
platform::PathScope scope_for_game_path(const HG_Util::String& path);
