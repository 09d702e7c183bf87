// Scene lights: device slots for the enabled records, the in-world switch,
// the packed ambient, kit lights that follow their records.
#include <gtest/gtest.h>

#include <limits>

#include "env_fixture.h"
#include "platform/gfx/device.h"
#include "platform/kit/light.h"
#include "platform/kit/world.h"
#include "world/environment.h"
#include "world/lights.h"

namespace {

using worldtest::EnvTest;

class Lights : public EnvTest {
protected:
    LightSystemClass& L() { return *EnvironmentLights(); }
    SceneLight& Light(int i, int kind, bool in_world) {
        SceneLight& l = L().Record(i);
        l.enabled = 1;
        l.in_world = in_world ? 1 : 0;
        l.kind = kind;
        l.diffuse[0] = float(i);
        l.dirty = 1;
        return l;
    }
};

TEST_F(Lights, EnabledRecordsTakeConsecutiveSlots) {
    Light(2, SceneLight::kPoint, true);
    Light(5, 0, false);
    Light(9, SceneLight::kSpot, true);
    L().Update(0.1f);
    L().BeginLights();
    EXPECT_EQ(L().InstalledCount(), 3);
    gfx::Light d;
    bool on = false;
    ASSERT_TRUE(dev_->GetLight(1, &d));
    EXPECT_EQ(d.type, gfx::LightType::Directional);
    EXPECT_EQ(d.diffuse.r, 5.0f);
    ASSERT_TRUE(dev_->GetLightEnable(1, &on));
    EXPECT_FALSE(on);  // enabled but not in the world: installed, switched off
    ASSERT_TRUE(dev_->GetLight(2, &d));
    EXPECT_EQ(d.type, gfx::LightType::Spot);
    EXPECT_TRUE(dev_->GetLightEnable(2, &on) && on);
    // The default ambient packs to 153 in every channel.
    EXPECT_EQ(dev_->GetRenderState(gfx::RenderState::Ambient), 0x99999999u);
    EXPECT_EQ(dev_->GetRenderState(gfx::RenderState::Lighting), 1u);
    L().BeginLights();  // a second begin changes nothing
    EXPECT_EQ(L().InstalledCount(), 3);
    L().EndLights();
    EXPECT_FALSE(L().Begun());
    EXPECT_EQ(dev_->GetRenderState(gfx::RenderState::Ambient), 0u);
    // The kit light of the record out of the world stays out of it.
    EXPECT_EQ(L().Record(5).kit_light->GetWorld(), nullptr);
    EXPECT_EQ(L().Record(9).kit_light->GetWorld(), world_);
}

// A world file's ambient out of any range packs without a conversion out of range.
TEST_F(Lights, AnAmbientBeyondAnyRangePacksToZero) {
    L().SetAmbient(std::numeric_limits<float>::quiet_NaN(), 1e30f, -2.0e21f, 0.6f);
    L().BeginLights();
    EXPECT_EQ(dev_->GetRenderState(gfx::RenderState::Ambient), 0x99000000u);
    L().EndLights();
}

TEST_F(Lights, OnlySixteenFitTheDevice) {
    for (int i = 0; i < 20; ++i) Light(i, SceneLight::kPoint, true);
    L().Update(0.1f);
    L().BeginLights();
    EXPECT_EQ(L().InstalledCount(), gfx::kMaxLights);
    L().EndLights();
}

TEST_F(Lights, KitLightsFollowTheirRecords) {
    SceneLight& l = Light(0, SceneLight::kPoint, true);
    L().Update(0.1f);
    kit::Light* point = l.kit_light;
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetType(), kit::Light::Type::Point);
    l.kind = SceneLight::kSpot;
    l.dirty = 1;
    L().Update(0.0f);  // no time passed: nothing happens
    EXPECT_EQ(l.kit_light->GetType(), kit::Light::Type::Point);
    L().Update(0.1f);
    ASSERT_NE(l.kit_light, nullptr);
    EXPECT_EQ(l.kit_light->GetType(), kit::Light::Type::Spot);
    EXPECT_EQ(l.kit_light->GetWorld(), world_);
    // Cleared, it leaves the kit world at the next update with time passing.
    L().ClearLights();
    EXPECT_EQ(l.enabled, 0);
    L().Update(0.1f);
    EXPECT_EQ(l.kit_light, nullptr);
    EXPECT_EQ(world_->Lights().size(), 1u);  // the kit's ambient light alone
    L().SetAmbient(0.2f, 0.4f, 0.6f, 1.0f);
    EXPECT_FLOAT_EQ(world_->Lights()[0]->Color().blue, 0.6f);
}

}  // namespace
