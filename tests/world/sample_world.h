// The data set's sample bocage world in a started environment (the null
// device without textures, or GL with the effects' textures) that reads
// models through the models library, with the camera's projection for pixel
// checks.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "models/clump_wrapper.h"
#include "platform/gfx/device.h"
#include "platform/kit/camera.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "world/environment.h"
#include "world_rig.h"

namespace worldtest {

inline std::string DataDir() {
    const char* env = std::getenv("HEDGEROW_DATA_DIR");
    return env && *env ? env : std::string(HG_BINARY_DIR) + "/data";
}

struct SampleWorld {
    static constexpr int kWidth = 256, kHeight = 192;

    bool Start(bool gl, std::string* error) {
        platform::SetDebugHook([](const char*) {});
        old_data = platform::DataFolder();
        platform::SetDataFolder(DataDir());
        rig.effect_textures = gl;
        // The grenades read their models through the world's model link.
        SetWorldModelLink(&ModelsForTheWorld());
        if (!rig.Start(kWidth, kHeight, gl, error)) return false;
        if (!LoadEnvironment("models\\world\\bocage.wld")) {
            *error = "the sample world does not load from " + DataDir();
            return false;
        }
        rig.LookAt({150, 30, 150}, {200, 5, 200});
        return true;
    }
    ~SampleWorld() {
        rig.Stop();
        SetWorldModelLink(nullptr);
        platform::SetDataFolder(old_data);
        platform::SetDebugHook(nullptr);
    }
    // Draws a frame and reads it back (0xAARRGGBB, rows top down).
    std::vector<uint32_t> Draw() {
        rig.DrawFrame();
        std::vector<uint32_t> px;
        rig.dev->ReadPixels(false, 0, 0, kWidth, kHeight, &px);
        return px;
    }
    // The pixel a world point falls on; false behind the camera.
    bool Project(KitV3d p, float* x, float* y) const {
        const gfx::Matrix4 m = gfx::Multiply(rig.camera->ViewMatrix(), rig.camera->ProjectionMatrix());
        float c[4];
        for (int j = 0; j < 4; ++j) c[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
        if (c[3] <= 0.0f) return false;
        *x = (c[0] / c[3] + 1.0f) * 0.5f * float(kWidth);
        *y = (1.0f - c[1] / c[3]) * 0.5f * float(kHeight);
        return true;
    }

    WorldRig rig;
    std::string old_data;
};

}  // namespace worldtest
