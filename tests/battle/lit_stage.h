// lit_stage.h -- where the battle's models are drawn for their render tests:
// the world rig on a window of its own with the model plugins, the textures'
// search path, an ambient light and a sun from 40 degrees up and 150 round;
// a frame read back as pixels, and world points projected as its camera
// sees them.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "models/plugins.h"
#include "platform/kit/camera.h"
#include "platform/kit/frame.h"
#include "platform/kit/image.h"
#include "platform/kit/light.h"
#include "platform/kit/raster.h"
#include "platform/kit/texture.h"
#include "platform/kit/world.h"
#include "world_rig.h"

namespace battletest {

class LitStage {
public:
    // False, with a reason, when the window or the kit cannot be had.
    bool Start(int width, int height, const char* image_path, kit::RgbaReal ambient, kit::RgbaReal sun,
               std::string* error) {
        width_ = width;
        height_ = height;
        if (!rig.Start(width, height, true, error)) return false;
        models::AttachModelPlugins();
        kit::RegisterImageFormat("bmp", kit::ReadBmp);
        kit::Texture::SetImagePath(image_path);
        AddLight(kit::Light::Type::Ambient, ambient, 0.0f, 0.0f);
        AddLight(kit::Light::Type::Directional, sun, 40.0f, 150.0f);
        return true;
    }
    void Stop() {
        for (kit::Light* l : lights_) {
            kit::Frame* f = l->GetFrame();
            rig.world->RemoveLight(l);
            l->Destroy();
            f->Destroy();
        }
        lights_.clear();
        kit::Texture::SetImagePath("");
        kit::ClearImageFormats();
        rig.Stop();
    }

    // The frame drawn and read back (0xAARRGGBB, rows from the top); false,
    // the pixels left black, when the raster cannot be read.
    bool Frame(std::vector<uint32_t>* pixels) {
        rig.DrawFrame();
        pixels->assign(size_t(width_) * height_, 0);
        uint8_t* bits = rig.camera_raster->Lock(0);
        if (!bits) return false;
        for (int y = 0; y < height_; ++y)
            std::memcpy(&(*pixels)[size_t(y) * width_], bits + size_t(y) * rig.camera_raster->Stride(), size_t(width_) * 4);
        rig.camera_raster->Unlock();
        return true;
    }

    // Where a world point lands in the picture.
    void Project(kit::V3d p, int* sx, int* sy) const {
        const kit::Matrix& m = rig.camera_frame->Modelling();
        const kit::V3d v = p - m.pos;
        const float z = kit::Dot(v, m.at);
        const kit::V2d w = rig.camera->ViewWindow();
        *sx = int(float(width_) * 0.5f * (1.0f - kit::Dot(v, m.right) / (z * w.x)));
        *sy = int(float(height_) * 0.5f * (1.0f - kit::Dot(v, m.up) / (z * w.y)));
    }

    worldtest::WorldRig rig;

private:
    void AddLight(kit::Light::Type type, const kit::RgbaReal& colour, float pitch, float yaw) {
        kit::Light* l = kit::Light::Create(type);
        kit::Frame* f = kit::Frame::Create();
        f->SetModelling(kit::Multiply(kit::Rotation({1, 0, 0}, pitch), kit::Rotation({0, 1, 0}, yaw)));
        l->SetFrame(f);
        l->SetColor(colour);
        rig.world->AddLight(l);
        lights_.push_back(l);
    }

    int width_ = 0, height_ = 0;
    std::vector<kit::Light*> lights_;
};

}  // namespace battletest
