// rain.h -- falling rain round the camera, for a battle fought in rain.
//
// Only a picture: a few thousand short grey streaks in a cylinder about the
// eye, falling with a little slant and put back above the eye when they
// reach the ground below it or drift out of the cylinder. It draws nothing
// and costs nothing while it is not falling. Its drops come from its own
// generator, never the battle's or the kit's, so it changes nothing a
// battle computes. One exists from start-up to shutdown; the battle screen
// lets it fall while a battle in rain is shown.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/rand.h"
#include "world/kit_types.h"
#include "world/registry.h"

class RainClass : public Updateable, public Renderable {
public:
    static constexpr int kDrops = 2400;
    static constexpr float kRadius = 28.0f;     // the cylinder round the eye
    static constexpr float kAbove = 18.0f;      // its top above the eye
    static constexpr float kBelow = 14.0f;      // its floor below the eye
    static constexpr float kFallSpeed = 9.0f;   // metres a second
    static constexpr float kDrift = 1.2f;       // the wind's slant, along +x
    static constexpr float kStreak = 0.55f;     // a streak's length

    RainClass();
    ~RainClass() override;

    void SetFalling(bool falling);
    bool Falling() const { return falling_; }

    // Drops fall by the tick (a paused battle's rain hangs still).
    void Update(float seconds) override;
    void Render() override;

    // The streaks the last frame drew.
    int DrawnCount() const { return drawn_; }

private:
    struct Drop {
        float x, y, z;
    };
    struct Vertex {
        float x, y, z;
        uint32_t color;  // 0xAARRGGBB
    };
    void Scatter(Drop* d, const KitV3d& eye, bool anywhere);
    float Random01() { return float(rng_.Next()) / 32767.0f; }

    bool falling_ = false;
    bool scattered_ = false;
    std::vector<Drop> drops_;
    std::vector<Vertex> vertices_;
    platform::Lcg rng_{0x5EA1u};
    int drawn_ = 0;
};

// The one rain (null before start-up makes it and after shutdown).
RainClass* WorldRain();
// Lets the rain fall or stops it; nothing without a rain.
void SetRainFalling(bool falling);
