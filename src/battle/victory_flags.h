// victory_flags.h -- the victory locations' turning flags and the debris
// explosions throw up.
//
// Both are model stores the battle load makes. The holder of a location is
// the owner byte of its influence cell, which the battle's step refreshes on
// every machine while the clock runs (victory reads it), and the step turns
// the flags. Which flag shows, its model and the debris models are this
// machine's alone: the game's turn updates them after the step, outside the
// step and the walk (update_local_battle_view). Every flag of one size has
// one geometry, so what it shows changes no line query. Debris models take
// no part in line queries at all.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ClumpWrapperClass;
class ParserClass;

namespace kit {
class Animation;
}
namespace models {
struct MemoryBlock;
}

struct victory_location {
    float position[3] = {0.0f, 0.0f, 0.0f};  // as read: the strategic-map cell; after set-up the world point
    int32_t point_value = -1;
    int32_t holder = -1;
    int32_t shown_holder = -1;
    std::unique_ptr<ClumpWrapperClass> flag;
    bool flag_loaded = false;
    float heading = 0.0f;
    float duration = 0.0f;
    int32_t influence_cell = -1;  // -1: outside the grid

    victory_location();
    ~victory_location();
    victory_location(victory_location&&) noexcept;
    victory_location& operator=(victory_location&&) noexcept;
};

class victory_location_store {
public:
    static constexpr int kMaxLocations = 40;

    // The scenario file's VICTORY_LOCATIONS and VLOC_<k> sections: at most
    // 40 kept; each holder is the strategic map's owner of its cell.
    void read_locations(ParserClass& p);
    // Influence cells with their owner bytes, world points on the ground,
    // headings (one draw of the kit's generator each) and flags.
    void set_up();
    // The step's part, alike on every machine: while the clock runs, each
    // holder from its influence cell; always, the flags turn.
    void step(bool clock_running);
    // This machine's own part: while the clock runs, the flag a location
    // shows (the local side's own where it holds, the neutral flag
    // elsewhere), swapped when that changes; the loaded flags take their
    // heading and play.
    void show(int local_side, bool clock_running, float seconds);

    std::vector<victory_location> locations;

private:
    void load_flag(victory_location& l);
};

// The flag model file of a holder (outside 0..2: the neutral flag 2) and
// size ("models\vflags\vflag_<holder><1 major, 0 minor>" with the extension).
std::string victory_flag_file(int shown_holder, int point_value, const char* extension);

struct debris_slot {
    bool active = false;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float size = 0.0f;
    float time = 0.0f;
    float lifetime = 2.01f;
    std::unique_ptr<ClumpWrapperClass> model;

    debris_slot();
    ~debris_slot();
};

class debris_store {
public:
    static constexpr int kSlots = 30;
    static constexpr int kImages = 5;

    // Reads the five model images and the five clips, kept for the battle.
    debris_store();
    ~debris_store();
    debris_store(const debris_store&) = delete;
    debris_store& operator=(const debris_store&) = delete;

    // The first free slot throws up the model and clip images at the point
    // (true, and nothing thrown, when all 30 are in use); false when an
    // image is missing or does not load.
    bool spawn(const float point[3], float size, int model_image, int animation_image);
    // Every tick: each piece plays, scaled by size / 8, and goes once its
    // time reaches its lifetime.
    void update(float seconds);
    int active_count() const;

    debris_slot slots[kSlots];

private:
    std::unique_ptr<models::MemoryBlock> models_[kImages];
    kit::Animation* clips_[kImages] = {};
};


// Made by the battle load, freed by its unload.
void create_victory_stores();
void free_victory_stores();
// The explosion effect's debris; false without a store.
bool spawn_explosion_debris(const float point[3], float size, int model_image, int animation_image);
