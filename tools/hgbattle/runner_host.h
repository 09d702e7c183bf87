// runner_host.h -- what the runner starts before any battle, and its camera.
#pragma once
#include <string>

#include "battle/battle_view.h"
#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/options.h"
#include "battle/scenario.h"
#include "battle/view_link.h"
#include "models/plugins.h"
#include "models/unit_model_files.h"
#include "platform/kit/camera.h"
#include "platform/kit/engine.h"
#include "platform/kit/frame.h"
#include "platform/kit/raster.h"
#include "platform/kit/world.h"
#include "platform/window.h"
#include "runner.h"
#include "game/battle_life.h"
#include "game/game_start.h"
#include "net/links.h"
#include "world/environment.h"
#include "world/math_helpers.h"

namespace hgbattle {

// The unit the battle's close follow steers the camera by (--follow).
inline int g_followed_unit = -1;

// The runner's camera: a kit camera in the start world, for the environment
// and for a window's frame, aimed once over the battle. It is the battle's
// view link here as the battle camera is in the program, so the battle's
// close follow and the set-ups' jumps reach it; none of it moves the view.
class RunnerCamera final : public BattleViewLink {
public:
    bool Create(int width, int height) {
        camera_ = kit::Camera::Create();
        frame_ = kit::Frame::Create();
        raster_ = kit::Raster::Create(width, height, kit::RasterType::Camera);
        z_raster_ = kit::Raster::Create(width, height, kit::RasterType::ZBuffer);
        if (camera_ && frame_ && raster_ && z_raster_) {
            camera_->SetFrame(frame_);
            camera_->SetRaster(kit::Raster::CreateSub(raster_, 0, 0, width, height));
            camera_->SetZRaster(kit::Raster::CreateSub(z_raster_, 0, 0, width, height));
        }
        if (!camera_ || !camera_->GetRaster() || !camera_->GetZRaster()) {
            Destroy();
            return false;
        }
        camera_->SetFarClipPlane(1200.0f);
        camera_->SetNearClipPlane(0.5f);
        camera_->SetViewWindow({0.7f, 0.7f * float(height) / float(width)});
        return true;
    }

    void Destroy() {
        if (camera_) {
            kit::Raster* fb = camera_->GetRaster();
            kit::Raster* zb = camera_->GetZRaster();
            camera_->Destroy();
            Release(fb);
            Release(zb);
        }
        if (frame_) frame_->Destroy();
        Release(z_raster_);
        Release(raster_);
        camera_ = nullptr;
        frame_ = nullptr;
        z_raster_ = raster_ = nullptr;
    }

    kit::Camera* Kit() const { return camera_; }

    // Over the middle of the battle, looking down on it.
    void Aim() {
        if (!frame_) return;
        const BattleExtents& e = battle_view().Extents();
        const KitV3d target = {e.extent_x * 0.5f, 0.0f, e.extent_z * 0.5f};
        const KitV3d eye = {target.x, 120.0f, target.z + 140.0f};
        kit::Matrix m = kit::Matrix::Identity();
        m.at = kit::Normalize(target - eye);
        m.right = kit::Normalize(kit::Cross({0.0f, 1.0f, 0.0f}, m.at));
        m.up = kit::Cross(m.at, m.right);
        m.pos = eye;
        frame_->SetModelling(m);
    }

    void PlaceCamera(const float*, const float*) override {}
    void ClearFollow() override {}
    void ForgetBattle() override {}
    bool FollowsClose(int unit) const override { return unit == g_followed_unit; }
    bool StepCamera(float, float eye[3]) override {
        if (!frame_) return false;
        const kit::V3d at = frame_->Modelling().pos;
        eye[0] = at.x, eye[1] = at.y, eye[2] = at.z;
        return true;
    }

private:
    static void Release(kit::Raster*& r) {
        if (r) r->Destroy();
        r = nullptr;
    }
    kit::Camera* camera_ = nullptr;
    kit::Frame* frame_ = nullptr;
    kit::Raster* raster_ = nullptr;
    kit::Raster* z_raster_ = nullptr;
};

// What the program starts before any battle, by the program's own code where
// both need it: the kit (headless, or on a window), the camera and the start
// world, the environment, the classes and the databases with options of
// their defaults.
class Host {
public:
    bool Start(const RunnerOptions& o, std::string* error) {
        render_ = o.render;
        if (!kit::EngineInit() || !models::AttachModelPlugins()) return Fail(error, "the 3D kit does not start");
        started_ = true;
        if (render_ && (!platform::InitVideo(error) || !window_.Create("hgbattle", 1024, 768, error))) return false;
        if (!kit::EngineOpenAndStart(render_ ? &window_ : nullptr, error)) return false;
        RegisterImageFormats();
        if (!camera_.Create(1024, 768)) return Fail(error, "the battle camera cannot be made");
        CreateStartWorld(camera_.Kit());
        EnvironmentHandles handles;
        if (!StartEnvironment(camera_.Kit(), render_, &handles)) return Fail(error, "the environment does not start");
        environment_ = true;
        if (!RegisterGameClasses()) return Fail(error, "HG_Util does not start");
        // Options of their defaults: a player's own options.sav must not
        // change the battle.
        g_options = new AIOptionsC;
        g_options->AddRef();
        models::load_rifle_anim_durations();
        load_game_databases();
        SetBattleViewLink(&camera_);
        HG_Net::SetBattleOrderLink(&GameBattleOrders());
        return true;
    }

    void Stop() {
        if (HG_Net::GetBattleOrderLink() == &GameBattleOrders()) HG_Net::SetBattleOrderLink(nullptr);
        if (GetBattleViewLink() == &camera_) SetBattleViewLink(nullptr);
        if (environment_) ShutdownEnvironmentSystem();
        environment_ = false;
        g_environment_settings = nullptr;
        if (g_start_world && camera_.Kit()) g_start_world->RemoveCamera(camera_.Kit());
        camera_.Destroy();
        if (g_start_world) g_start_world->Destroy();
        g_start_world = nullptr;
        if (started_) {
            kit::EngineStop();
            kit::EngineClose();
            kit::EngineTerm();
        }
        started_ = false;
        if (render_) window_.Destroy();
    }

    RunnerCamera& Camera() { return camera_; }

private:
    static bool Fail(std::string* error, const char* why) {
        *error = why;
        return false;
    }
    bool render_ = false;
    bool started_ = false;
    bool environment_ = false;
    RunnerCamera camera_;
    platform::Window window_;
};

}  // namespace hgbattle
