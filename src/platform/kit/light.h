// light.h -- the kit's lights, placed by their frames.
//
// A light shines along its frame's at axis from its frame's position. The
// world draws its models with the lights added to it: ambient lights add
// up to one ambient colour, the others become device lights (at most 16,
// in the order they were added). A point or spot light reaches as far as its
// radius; a spot's cone angle is the full opening angle in radians, hard at
// the edge, a soft spot's fades from its axis out to the edge.
#pragma once
#include <cstdint>

#include "platform/kit/frame.h"
#include "platform/kit/math.h"

namespace kit {

class World;

class Light : public FrameObject {
public:
    enum class Type : int32_t { Directional = 1, Ambient = 2, Point = 128, Spot = 129, SoftSpot = 130 };

    // nullptr for an unknown type.
    static Light* Create(Type type);
    // Takes the light out of its world and destroys it (not its frame).
    void Destroy();

    Type GetType() const { return type_; }
    const RgbaReal& Color() const { return color_; }
    void SetColor(const RgbaReal& c) { color_ = c; }
    float Radius() const { return radius_; }
    void SetRadius(float r) { radius_ = r; }
    float ConeAngle() const { return cone_angle_; }
    void SetConeAngle(float radians) { cone_angle_ = radians; }
    World* GetWorld() const { return world_; }

private:
    friend class World;
    explicit Light(Type type) : type_(type) {}
    ~Light() override = default;

    Type type_;
    RgbaReal color_{1, 1, 1, 1};
    float radius_ = 0.0f;
    float cone_angle_ = 0.0f;
    World* world_ = nullptr;
};

}  // namespace kit
