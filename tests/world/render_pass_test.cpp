// Each render pass sets the common device states and puts back what it found.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/device.h"
#include "platform/kit/engine.h"
#include "world/registry.h"

namespace {

using gfx::RenderState;
using gfx::StageState;

// Runs on a started engine with no environment. TearDown undoes the three start calls in reverse
// order, and gtest runs it even when an ASSERT in SetUp fails.
class RenderPass : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kit::EngineInit());
        ASSERT_TRUE(kit::EngineOpen(nullptr));
        ASSERT_TRUE(kit::EngineStart());
        dev_ = kit::EngineDevice();
    }
    void TearDown() override {
        kit::EngineStop();
        kit::EngineClose();
        kit::EngineTerm();
    }
    gfx::Device* dev_ = nullptr;
};

// Changes everything a pass saves, the way a careless render would.
class Scribbler : public Renderable {
public:
    explicit Scribbler(int priority) : Renderable(priority, "Scribbler") {}
    void Render() override {
        gfx::Device* d = kit::EngineDevice();
        // What the pass set is read first; after the writes below, these calls would return the
        // scribbled values.
        seen_material = d->GetMaterial();
        seen_zwrite = d->GetRenderState(RenderState::ZWriteEnable);
        seen_color_op = d->GetTextureStageState(0, StageState::ColorOp);
        d->SetRenderState(RenderState::ZWriteEnable, 0u);
        d->SetRenderState(RenderState::DestBlend, gfx::Blend::One);
        d->SetTextureStageState(0, StageState::AlphaOp, gfx::TextureOp::SelectArg1);
        gfx::Matrix4 m;
        m.m[3][0] = 5;
        d->SetTransform(gfx::TransformType::World, m);
        d->SetMaterial(gfx::Material{});
    }
    gfx::Material seen_material;
    // Starts at 7, a value the test never writes to this state, so a 7 left at the end shows that
    // Render was not called.
    uint32_t seen_zwrite = 7;
    uint32_t seen_color_op = 0;
};

TEST_F(RenderPass, SetsTheCommonStatesAndRestoresWhatItFound) {
    // The states found differ from those the pass sets: z-write 0 against 1, colour op Add against
    // Modulate. A failure to set and a failure to restore therefore both show.
    dev_->SetRenderState(RenderState::ZWriteEnable, 0u);
    dev_->SetRenderState(RenderState::DestBlend, gfx::Blend::Zero);
    dev_->SetTextureStageState(0, StageState::ColorOp, gfx::TextureOp::Add);
    gfx::Matrix4 world;
    world.m[3][1] = 2;
    dev_->SetTransform(gfx::TransformType::World, world);
    // A copy by value, so what the scribblers do to the device later cannot change it.
    const gfx::DeviceState before = dev_->State();
    // The sign picks the pass: -5 is drawn before the world, 5 after it.
    Scribbler late(5), early(-5);
    Renderable::RenderAllBeforeWorld();
    // Inside the pass: the white material, z-write on, diffuse x texture.
    EXPECT_EQ(early.seen_zwrite, 1u);
    EXPECT_EQ(early.seen_color_op, uint32_t(gfx::TextureOp::Modulate));
    EXPECT_EQ(early.seen_material.diffuse.r, 1.0f);
    EXPECT_EQ(late.seen_zwrite, 7u);  // not in this pass
    Renderable::RenderAllAfterWorld();
    EXPECT_EQ(late.seen_zwrite, 1u);
    const gfx::DeviceState after = dev_->State();
    // The scribblers leave DestBlend at One, so these arrays match only if both passes put Zero
    // back.
    EXPECT_EQ(std::memcmp(before.render, after.render, sizeof before.render), 0);
    EXPECT_EQ(std::memcmp(before.stage, after.stage, sizeof before.stage), 0);
    EXPECT_TRUE(before.world == after.world);
    EXPECT_TRUE(before.material == after.material);
}

}  // namespace
