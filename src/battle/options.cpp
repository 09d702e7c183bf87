// options.cpp -- the options object, its file and the scenario options.
#include "battle/options.h"

#include <cmath>

#include "platform/msgbox.h"
#include "util/refptr.h"
#include "util/texture.h"
#include "world/texture_manager.h"
#include "world/trees.h"

// Keeps the game's options and moves them between memory, an options file and scenario archives.
// One global object holds the player's settings and the choices for the current battle, and the
// free functions here do nothing, or answer 0, while it is absent. The player's settings travel
// through Load and Save, which clamp or copy whole objects. The battle's choices travel in a
// separate streamer object, which is range-checked before anything is taken from it. The path
// builders then derive folders, file names and search patterns from those choices.
HG_DEFINE_CLASS(AIOptionsC, HG_Util::Object, "AIOptionsC")
// The name saved operations and campaigns carry, underscore and all.
HG_DEFINE_CLASS(ScenarioOptionsStreamer, HG_Util::Object, "_ScenarioOptionsStreamer")

AIOptionsC* g_options = nullptr;

int32_t this_machine_side() { return g_options ? g_options->local_side : 0; }

// A side other than 0 or 1 is dropped silently and the old one stays, which keeps local_side
// within what InRange accepts.
void set_this_machine_side(int32_t side) {
    if (g_options && (side == 0 || side == 1)) g_options->local_side = side;
}

// Load and SetDefaults only set fields, so a changed texture switch reaches the texture code
// through this call. Both settings come from the same byte and must change together.
void apply_texture_detail() {
    if (!g_options) return;
    const bool high = g_options->high_detail_textures != 0;
    TextureManager::SetTextureSearchPaths(high ? 1 : 0);
    HG_Util::Texture::SetHighDetailTextures(high);
}

void apply_tree_switch() {
    if (g_options) SetTreesShown(g_options->show_trees != 0);
}

// The battle defaults all lie within the limits of InRange, so a streamer made from a freshly
// reset object is accepted by TakeScenarioOptions. The camera heights 2 and 300 sit on the limits
// that Load clamps to.
void AIOptionsC::SetDefaults() {
    reserved_a = 0;
    reserved_b = 0;
    player_name = "Player";
    host_address = "0.0.0.0";
    view_range = 100.0f;
    high_detail_textures = 1;
    show_trees = 1;
    mark_all_soldiers = 1;
    mark_fallen_soldiers = 1;
    show_minimap = 1;
    auto_orders_menu = 1;
    camera_min_height = 2;
    camera_max_height = 300;
    music_on = 1;
    sound_on = 1;
    ambient_sound = 1;
    spare = 1;
    local_side = 0;
    for (int32_t& e : experience) e = 1;
    time_limit = 0;
    morale_off = 0;
    fixed_skills = 0;
    show_all_units = 0;
    victory_hold = 0;
    mission_type = 0;
    combat_level = 5;
    saved_game = 0;
    game_speed = 1;
    scenario_name = "";
    received_scenario = "";
    campaign_name = "";
    save_name = "";
}

// The order and width of the fields are the file format and must match Write. Values are taken raw
// here; Load does the range checks when it copies them.
void AIOptionsC::Read(HG_Util::Archive& ar) {
    Object::Read(ar);
    reserved_b = ar.ReadInt32();
    ar.ReadString(player_name);
    ar.ReadString(host_address);
    view_range = ar.ReadFloat();
    high_detail_textures = ar.ReadByte();
    show_trees = ar.ReadByte();
    mark_all_soldiers = ar.ReadByte();
    mark_fallen_soldiers = ar.ReadByte();
    show_minimap = ar.ReadByte();
    auto_orders_menu = ar.ReadByte();
    // Files written before version 0.9 have no camera heights.
    if (ar.GetMajor() > 0 || ar.GetMinor() > 8) {
        camera_min_height = ar.ReadInt32();
        camera_max_height = ar.ReadInt32();
    }
    music_on = ar.ReadByte();
    sound_on = ar.ReadByte();
    // Stored as four bytes, unlike the switches before it, because the value may be -1.
    ambient_sound = ar.ReadInt32();
}

void AIOptionsC::Write(HG_Util::Archive& ar) const {
    Object::Write(ar);
    // This is the slot Read puts into reserved_b. It is written as 0 whatever the field holds, so
    // a loaded value does not survive a save.
    ar.WriteInt32(0);
    ar.WriteString(player_name);
    ar.WriteString(host_address);
    ar.WriteFloat(view_range);
    ar.WriteByte(high_detail_textures);
    ar.WriteByte(show_trees);
    ar.WriteByte(mark_all_soldiers);
    ar.WriteByte(mark_fallen_soldiers);
    ar.WriteByte(show_minimap);
    ar.WriteByte(auto_orders_menu);
    ar.WriteInt32(camera_min_height);
    ar.WriteInt32(camera_max_height);
    ar.WriteByte(music_on);
    ar.WriteByte(sound_on);
    ar.WriteInt32(ambient_sound);
}

int AIOptionsC::MemSize() const {
    return Object::MemSize() + 172 + player_name.Length() + host_address.Length();
}

// The 36 is 28 bytes of fixed fields (three 4-byte values, eight single bytes and two 4-byte
// camera heights) plus 4 for each of the two strings, whose characters are added separately. A
// field added to Write must be counted here too.
int AIOptionsC::StreamSize() const {
    return Object::StreamSize() + 36 + player_name.Length() + host_address.Length();
}

namespace {

// Both limits are included: with 2 and 25, a value of 1 gives 2 and 40 gives 25.
int32_t ClampAsFloat(int32_t v, float lo, float hi) {
    float f = float(v);
    if (f < lo) f = lo;
    if (f > hi) f = hi;
    return int32_t(f);
}

}  // namespace

// On a file that fails to load, or whose first object is not exactly an AIOptionsC, it returns
// before touching any field, so the current options stay in force.
void AIOptionsC::Load(const char* path) {
    HG_Util::Archive ar;
    if (!ar.Load(path, &HG_Util::Object::classInfo)) return;
    HG_Util::Object* first = ar.GetAt(0);
    if (!first || first->GetClassInfo() != &AIOptionsC::classInfo) return;
    // Copied field by field rather than by assignment, so the battle's choices, such as local_side
    // and mission_type, which the file does not carry, keep their current values.
    const auto& o = static_cast<const AIOptionsC&>(*first);
    reserved_b = o.reserved_b;
    player_name = o.player_name;
    host_address = o.host_address;
    // A negative range, or one that is no number, becomes 0.
    view_range = (o.view_range >= 0.0f) ? std::fmin(o.view_range, 300.0f) : 0.0f;
    high_detail_textures = o.high_detail_textures;
    show_trees = o.show_trees;
    mark_all_soldiers = o.mark_all_soldiers;
    mark_fallen_soldiers = o.mark_fallen_soldiers;
    show_minimap = o.show_minimap;
    auto_orders_menu = o.auto_orders_menu;
    // The two ranges do not overlap, so the minimum height ends up below the maximum whatever the
    // file holds.
    camera_min_height = ClampAsFloat(o.camera_min_height, 2.0f, 25.0f);
    camera_max_height = ClampAsFloat(o.camera_max_height, 100.0f, 300.0f);
    music_on = o.music_on;
    sound_on = o.sound_on;
    // Anything outside -1..1 becomes -1, so 5 gives -1 and not the nearest limit 1.
    ambient_sound = (o.ambient_sound < -1 || o.ambient_sound > 1) ? -1 : o.ambient_sound;
}

bool AIOptionsC::Save(const char* path) const {
    // The archive holds a reference to what it writes: give it a copy, so
    // an options object that nobody counts is never released by it.
    RefPtr<AIOptionsC> copy = new AIOptionsC(*this);
    HG_Util::Archive ar;
    ar.Add(copy.Get());
    bool ok = ar.Save(path);
    if (!ok) platform::DebugPrintf("AIOptionsC::Save() - Could not write %s\n", path);
    return ok;
}

// The path also selects the scope it is opened in: paths under the save folder use Save, others
// Data.
bool AIOptionsC::LoadScenarioOptions(const char* path) {
    HG_Util::Archive ar;
    HG_Util::String file(path ? path : "");
    if (!ar.Load(path, &HG_Util::Object::classInfo, scope_for_game_path(file))) return false;
    // The first streamer found decides the result. If its settings are refused, the search ends
    // with false and later objects are not tried.
    for (int i = 0; i < ar.GetCount(); ++i) {
        HG_Util::Object* obj = ar.GetAt(i);
        if (obj->GetClassInfo() == &ScenarioOptionsStreamer::classInfo)
            return TakeScenarioOptions(static_cast<const ScenarioOptionsStreamer&>(*obj));
    }
    return false;
}

// All or nothing: the check comes before the first assignment, so a refused set leaves every
// option as it was. received_scenario is not part of the streamer and is kept.
bool AIOptionsC::TakeScenarioOptions(const ScenarioOptionsStreamer& s) {
    if (!s.InRange()) {
        platform::DebugPrintf("AIOptionsC::TakeScenarioOptions() - Settings out of range, ignored.\n");
        return false;
    }
    local_side = s.local_side;
    experience[0] = s.experience0;
    experience[1] = s.experience1;
    time_limit = s.time_limit;
    morale_off = s.switches[0];
    fixed_skills = s.switches[1];
    show_all_units = s.switches[2];
    victory_hold = s.switches[3];
    mission_type = s.mission_type;
    combat_level = s.combat_level;
    saved_game = s.saved_game;
    game_speed = s.game_speed;
    scenario_name = s.scenario_name;
    campaign_name = s.campaign_name;
    save_name = s.save_name;
    return true;
}

// The archive gets a snapshot, so later changes to the options do not reach it. The local
// reference keeps the streamer alive until Add has taken it.
bool AIOptionsC::WriteScenarioOptions(HG_Util::Archive& ar) const {
    RefPtr<ScenarioOptionsStreamer> s = new ScenarioOptionsStreamer(*this);
    return ar.Add(s.Get());
}

// A scenario whose name equals a non-empty received_scenario comes from the received folder,
// whatever the mission type. The emptiness test keeps two blank names from counting as a match.
HG_Util::String AIOptionsC::GetScenarioFolder() const {
    if (!received_scenario.str().empty() && received_scenario.str() == scenario_name.str()) return kReceivedFolder;
    switch (mission_type) {
    case 0: return saved_game ? "game\\save\\custombattles\\" : "game\\battles\\";
    case 1: return HG_Util::String("game\\operations\\") + campaign_name;
    case 2: return HG_Util::String("game\\campaigns\\") + campaign_name;
    case 3: return "game\\Basic\\";
    default: return "";
    }
}

// With mission_type 0, saved_game 0 and scenario_name "hill", this gives game\battles\hill.scn.
HG_Util::String AIOptionsC::GetScenarioFileName() const {
    return GetScenarioFolder() + scenario_name + ".scn";
}

// Types 1 and 2 only. Saved custom battles are .scn files, and GetScenarioFolder supplies their
// folder.
HG_Util::String AIOptionsC::GetSaveFolder() const {
    switch (mission_type) {
    case 1: return "game\\save\\operations\\";
    case 2: return "game\\save\\campaigns\\";
    default: return "";
    }
}

HG_Util::String AIOptionsC::GetSaveFileName() const { return GetSaveFolder() + save_name + ".sav"; }

// Saved operations and campaigns are listed as .sav files. Otherwise the pattern "*." matches
// names without an extension, as folders usually are.
HG_Util::String AIOptionsC::GetSearchPattern() const {
    switch (mission_type) {
    case 0: return saved_game ? "game\\save\\custombattles\\*.scn" : "game\\battles\\*.scn";
    case 1: return saved_game ? "game\\save\\operations\\*.sav" : "game\\operations\\*.";
    case 2: return saved_game ? "game\\save\\campaigns\\*.sav" : "game\\campaigns\\*.";
    default: return "";
    }
}

// The order of the four switches is part of the format: TakeScenarioOptions reads them back by
// index, so both places must change together.
ScenarioOptionsStreamer::ScenarioOptionsStreamer(const AIOptionsC& o)
    : local_side(o.local_side),
      experience0(o.experience[0]),
      experience1(o.experience[1]),
      time_limit(o.time_limit),
      switches{o.morale_off, o.fixed_skills, o.show_all_units, o.victory_hold},
      mission_type(o.mission_type),
      combat_level(o.combat_level),
      saved_game(o.saved_game),
      game_speed(o.game_speed),
      scenario_name(o.scenario_name),
      campaign_name(o.campaign_name),
      save_name(o.save_name) {}

// Must mirror Write field for field. Nothing is checked here; InRange is applied when the settings
// are taken over.
void ScenarioOptionsStreamer::Read(HG_Util::Archive& ar) {
    Object::Read(ar);
    local_side = ar.ReadInt32();
    experience0 = ar.ReadInt32();
    experience1 = ar.ReadInt32();
    time_limit = ar.ReadInt32();
    for (uint8_t& s : switches) s = ar.ReadByte();
    mission_type = ar.ReadInt32();
    combat_level = ar.ReadInt32();
    saved_game = ar.ReadByte();
    game_speed = ar.ReadInt32();
    ar.ReadString(scenario_name);
    ar.ReadString(campaign_name);
    ar.ReadString(save_name);
}

void ScenarioOptionsStreamer::Write(HG_Util::Archive& ar) const {
    Object::Write(ar);
    ar.WriteInt32(local_side);
    ar.WriteInt32(experience0);
    ar.WriteInt32(experience1);
    ar.WriteInt32(time_limit);
    for (uint8_t s : switches) ar.WriteByte(s);
    ar.WriteInt32(mission_type);
    ar.WriteInt32(combat_level);
    ar.WriteByte(saved_game);
    ar.WriteInt32(game_speed);
    ar.WriteString(scenario_name);
    ar.WriteString(campaign_name);
    ar.WriteString(save_name);
}

int ScenarioOptionsStreamer::MemSize() const {
    return Object::MemSize() + 104 + scenario_name.Length() + campaign_name.Length() + save_name.Length();
}

// The 45 is seven 4-byte integers, five single bytes and 4 for each of the three strings: 28 + 5 +
// 12.
int ScenarioOptionsStreamer::StreamSize() const {
    return Object::StreamSize() + 45 + scenario_name.Length() + campaign_name.Length() + save_name.Length();
}

// Both ends of each range count, so a combat_level of 9 passes, while 10 makes the whole set
// refused.
bool ScenarioOptionsStreamer::InRange() const {
    auto in = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
    return in(local_side, 0, 1) && in(experience0, 0, 2) && in(experience1, 0, 2) && in(time_limit, 0, 3) &&
           in(mission_type, 0, 3) && in(combat_level, 0, 9) && in(game_speed, 0, 2);
}

// Compares the first ten characters with the save folder, ignoring ASCII case and treating / as \.
// Game/Save/a.scn gives Save; game\saves\a.scn differs at the tenth character and gives Data.
platform::PathScope scope_for_game_path(const HG_Util::String& path) {
    static const char kSave[] = "game\\save\\";
    const std::string& p = path.str();
    // A path shorter than the prefix cannot match, and leaving here keeps the loop from indexing
    // past its end.
    if (p.size() < sizeof(kSave) - 1) return platform::PathScope::Data;
    for (size_t i = 0; i + 1 < sizeof(kSave); ++i) {
        char c = p[i] == '/' ? '\\' : p[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != kSave[i]) return platform::PathScope::Data;
    }
    return platform::PathScope::Save;
}
