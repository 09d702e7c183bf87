// camera.h -- the kit's cameras.
//
// A camera looks along its frame's at axis with its up axis up; its right
// axis points to the left of the picture (frames are right-handed). The view
// window is the half-width and half-height of the picture at distance 1, so
// (0.7, 0.525) is a 70-degree horizontal view. The camera draws into the part
// of the device picture its frame-buffer raster (a sub-raster of a camera
// raster) covers. Between BeginUpdate and EndUpdate it is the current camera:
// the device carries its view, projection, viewport and fog distances, and
// the world draws through it.
#pragma once
#include <cstdint>

#include "platform/gfx/types.h"
#include "platform/kit/frame.h"
#include "platform/kit/math.h"

namespace kit {

class Raster;
class World;

class Camera : public FrameObject {
public:
    enum class Projection { Perspective = 1, Parallel = 2 };
    static constexpr uint32_t kClearImage = 1;
    static constexpr uint32_t kClearZ = 2;
    enum class FrustumResult { Outside = 0, Boundary = 1, Inside = 2 };

    static Camera* Create();
    // Takes the camera out of its world and destroys it (not its frame or rasters).
    void Destroy();

    void SetViewWindow(V2d half_extent) { view_window_ = half_extent; }
    V2d ViewWindow() const { return view_window_; }
    void SetViewOffset(V2d offset) { view_offset_ = offset; }
    V2d ViewOffset() const { return view_offset_; }
    void SetProjection(Projection p) { projection_ = p; }
    Projection GetProjection() const { return projection_; }
    void SetNearClipPlane(float d) { near_ = d; }
    float NearClipPlane() const { return near_; }
    void SetFarClipPlane(float d) { far_ = d; }
    float FarClipPlane() const { return far_; }
    // Where the fog of the world's models begins (it ends at the far plane).
    void SetFogDistance(float d) { fog_distance_ = d; }
    float FogDistance() const { return fog_distance_; }

    void SetRaster(Raster* r) { raster_ = r; }
    Raster* GetRaster() const { return raster_; }
    void SetZRaster(Raster* r) { z_raster_ = r; }
    Raster* GetZRaster() const { return z_raster_; }
    World* GetWorld() const { return world_; }

    // Clears the camera's part of the picture and/or depth buffer.
    bool Clear(const Rgba& colour, uint32_t flags);
    // Makes this the current camera; false without a started engine, a
    // frame or a raster, or while another camera is in update.
    bool BeginUpdate();
    bool EndUpdate();
    static Camera* Current();
    // Shows the picture (presents the device); false when nothing shows it.
    bool ShowRaster();

    // Device matrices of the camera as it stands.
    gfx::Matrix4 ViewMatrix();
    gfx::Matrix4 ProjectionMatrix() const;
    // The segment from the near to the far plane through a pixel of the
    // frame-buffer raster (x right, y down; the raster's size sets the scale).
    Line CalcPixelRay(V2d pixel);
    // Whether a world-space sphere lies in the view volume.
    FrustumResult FrustumTestSphere(const Sphere& s);
    // The distance along the view direction from the camera to a point.
    float ViewDistance(V3d p);

private:
    friend class World;
    Camera() = default;
    ~Camera() override;
    gfx::Viewport ViewportOf() const;

    V2d view_window_{1.0f, 1.0f};
    V2d view_offset_{0.0f, 0.0f};
    Projection projection_ = Projection::Perspective;
    float near_ = 0.05f;
    float far_ = 10.0f;
    float fog_distance_ = 5.0f;
    Raster* raster_ = nullptr;
    Raster* z_raster_ = nullptr;
    World* world_ = nullptr;
};

}  // namespace kit
