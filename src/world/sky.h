// sky.h -- the sky: a background dome, a drifting cloud dome and a horizon
// band, all centred on the camera so that the sky never comes closer.
//
// The sky is drawn first in every frame, without depth, so everything else
// lies in front of it. Its geometry is built once; each tick only the cloud
// dome's texture coordinates move: 1/300 of the texture a second, plus the
// camera's ground movement (2600 units shift the clouds by one whole
// texture). The three textures come from the kit's reader, each with an
// optional "<name>Mask.bmp" beside it for its alpha; a texture that cannot be
// read leaves its layer out.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "world/kit_types.h"
#include "world/registry.h"

namespace kit {
class Texture;
}

struct SkyVertex {
    float x, y, z;
    uint32_t color;  // 0xAARRGGBB
    float u, v;
};

class SkyClass : public Updateable, public Renderable {
public:
    static constexpr int kGrid = 17;  // dome vertices a side
    static constexpr int kDomeVertices = kGrid * kGrid;
    static constexpr int kDomeIndices = 16 * 16 * 6;
    static constexpr int kHorizonVertices = 63;
    static constexpr int kHorizonIndices = 240;
    static constexpr const char* kDefaultCloud = "sky7.bmp";
    static constexpr const char* kDefaultBackground = "skybg_standardblue2.bmp";
    static constexpr const char* kDefaultHorizon = "horizon2.bmp";

    // Loads the three default textures and builds the geometry.
    SkyClass();
    ~SkyClass() override;

    // Each releases the layer's texture and reads the named one; false (the
    // layer then left out) when it cannot be read.
    bool SetCloudTexture(const char* file_name);
    bool SetHorizonTexture(const char* file_name);
    bool SetBackgroundTexture(const char* file_name);
    // How many times the background texture spans the dome (1 at start).
    void SetBackgroundScale(int scale);

    void Update(float seconds) override;
    void Render() override;

    using Dome = std::array<SkyVertex, kDomeVertices>;
    const Dome& CloudDome() const { return clouds_; }
    const Dome& BackgroundDome() const { return background_; }
    const std::array<SkyVertex, kHorizonVertices>& Horizon() const { return horizon_; }
    const std::array<uint16_t, kDomeIndices>& DomeIndices() const { return dome_indices_; }
    // What the domes are drawn with: the triangles of DomeIndices with a
    // corner that is not fully clear (a clear triangle adds nothing to the
    // picture but its cost).
    const std::vector<uint16_t>& DrawnDomeIndices() const { return drawn_indices_; }
    const std::array<uint16_t, kHorizonIndices>& HorizonIndices() const { return horizon_indices_; }
    float CloudU() const { return u_; }
    float CloudV() const { return v_; }
    // The camera position the last update saw, its height already x 0.9.
    KitV3d LastCameraPosition() const { return last_camera_; }
    kit::Texture* CloudTexture() const { return cloud_texture_; }
    kit::Texture* BackgroundTexture() const { return background_texture_; }
    kit::Texture* HorizonTexture() const { return horizon_texture_; }
    const std::string& CloudName() const { return cloud_name_; }
    const std::string& BackgroundName() const { return background_name_; }
    const std::string& HorizonName() const { return horizon_name_; }

private:
    bool LoadLayer(kit::Texture** slot, std::string* name, const char* file_name);

    kit::Texture* cloud_texture_ = nullptr;
    kit::Texture* horizon_texture_ = nullptr;
    kit::Texture* background_texture_ = nullptr;
    std::string cloud_name_, horizon_name_, background_name_;
    Dome clouds_{};
    Dome base_{};  // the cloud dome's coordinates before drifting
    Dome background_{};
    std::array<SkyVertex, kHorizonVertices> horizon_{};
    std::array<uint16_t, kDomeIndices> dome_indices_{};
    std::vector<uint16_t> drawn_indices_;
    std::array<uint16_t, kHorizonIndices> horizon_indices_{};
    KitV3d last_camera_;
    float u_ = 0.0f, v_ = 0.0f;
    float drift_ = 0.0f;  // the time's share of u, in textures
    int background_scale_ = 1;
};
