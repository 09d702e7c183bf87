// camera.cpp -- cameras: view and projection, updates, picking rays, frustum.
#include "platform/kit/camera.h"

#include <algorithm>

#include "platform/gfx/device.h"
#include "platform/kit/engine.h"
#include "platform/kit/raster.h"
#include "platform/kit/world.h"

namespace kit {
namespace {

// Turns a camera's frame and lens settings into device matrices, a clipped viewport, picking
// segments and sphere tests. BasisOf feeds the view matrix, the pixel ray and the distance query,
// so the three agree on the axes, and the ray undoes the same mapping that ProjectionMatrix
// applies. BeginUpdate loads the device and claims this one slot, and EndUpdate frees it, so
// updates cannot nest. The device gets a snapshot: a frame or lens changed during an update is not
// sent again until the next BeginUpdate.
Camera* g_current = nullptr;

// The camera's axes as unit vectors.
struct Basis {
    V3d right, up, at, eye;
};

Basis BasisOf(Frame* f) {
    // Without a frame the camera sits at the world origin with unit axes, so picking and distance
    // queries still give an answer.
    Basis b{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    if (!f) return b;
    const Matrix& m = f->Ltm();
    // Any scale in the frame is taken out here, so lengths measured along these axes stay in world
    // units.
    b.right = Normalize(m.right);
    b.up = Normalize(m.up);
    b.at = Normalize(m.at);
    b.eye = m.pos;
    return b;
}

}  // namespace

Camera* Camera::Create() { return new Camera; }

Camera::~Camera() {
    // A camera destroyed in mid-update would otherwise leave a dangling pointer that also blocks
    // every later BeginUpdate.
    if (g_current == this) g_current = nullptr;
}

void Camera::Destroy() {
    if (world_) world_->RemoveCamera(this);
    delete this;
}

Camera* Camera::Current() { return g_current; }

gfx::Matrix4 Camera::ViewMatrix() {
    // View space: x to the right of the picture, y up, z along the view.
    const Basis b = BasisOf(GetFrame());
    // Negating one axis turns the right-handed frame into a left-handed view space in which depth
    // grows forwards.
    const V3d x = -b.right, y = b.up, z = b.at;
    gfx::Matrix4 v;
    const V3d cols[3] = {x, y, z};
    for (int j = 0; j < 3; ++j) {
        v.m[0][j] = cols[j].x;
        v.m[1][j] = cols[j].y;
        v.m[2][j] = cols[j].z;
        // Points are row vectors, so the translation sits in row 3. With the eye at z = 5 looking
        // along +z the last entry is -5, and a point at z = 8 gets depth 3.
        v.m[3][j] = -Dot(b.eye, cols[j]);
    }
    v.m[0][3] = v.m[1][3] = v.m[2][3] = 0.0f;
    v.m[3][3] = 1.0f;
    return v;
}

gfx::Matrix4 Camera::ProjectionMatrix() const {
    gfx::Matrix4 p;
    const float vw = view_window_.x > 0.0f ? view_window_.x : 1.0f;
    const float vh = view_window_.y > 0.0f ? view_window_.y : 1.0f;
    // A far plane not beyond the near one is replaced, which keeps the divisor f - n positive.
    const float n = near_, f = far_ > near_ ? far_ : near_ + 1.0f;
    for (auto& row : p.m)
        for (float& e : row) e = 0.0f;
    if (projection_ == Projection::Perspective) {
        // x' = (x - ox z) / vw, y' = (y - oy z) / vh, w = z, depth 0 at near, 1 at far.
        p.m[0][0] = 1.0f / vw;
        p.m[2][0] = -view_offset_.x / vw;
        p.m[1][1] = 1.0f / vh;
        p.m[2][1] = -view_offset_.y / vh;
        // With near 1 and far 5 the two depth entries are 1.25 and -1.25, so z = 5 gives (6.25 -
        // 1.25) / 5 = 1 after the divide by w.
        p.m[2][2] = f / (f - n);
        p.m[3][2] = -n * f / (f - n);
        p.m[2][3] = 1.0f;
    } else {
        p.m[0][0] = 1.0f / vw;
        p.m[3][0] = -view_offset_.x / vw;
        p.m[1][1] = 1.0f / vh;
        p.m[3][1] = -view_offset_.y / vh;
        // Here w stays 1 and depth is linear: with near 1 and far 5, z = 3 gives 0.75 - 0.25 =
        // 0.5.
        p.m[2][2] = 1.0f / (f - n);
        p.m[3][2] = -n / (f - n);
        p.m[3][3] = 1.0f;
    }
    return p;
}

gfx::Viewport Camera::ViewportOf() const {
    gfx::Viewport vp;
    if (raster_) {
        vp.x = raster_->OffsetX();
        vp.y = raster_->OffsetY();
        vp.width = raster_->Width();
        vp.height = raster_->Height();
    }
    if (gfx::Device* dev = EngineDevice()) {
        // The origin is clamped before the size because the size limit depends on it: on a device
        // 640 wide, a raster 100 wide at x = 600 is cut to 40.
        vp.x = std::clamp(vp.x, 0, dev->Width());
        vp.y = std::clamp(vp.y, 0, dev->Height());
        vp.width = std::clamp(vp.width, 0, dev->Width() - vp.x);
        vp.height = std::clamp(vp.height, 0, dev->Height() - vp.y);
    }
    return vp;
}

bool Camera::Clear(const Rgba& colour, uint32_t flags) {
    gfx::Device* dev = EngineDevice();
    if (!dev || !raster_) return false;
    // Clear may run while a camera is in update, so the viewport is put back afterwards.
    const gfx::Viewport saved = dev->GetViewport();
    dev->SetViewport(ViewportOf());
    uint32_t f = 0;
    if (flags & kClearImage) f |= gfx::kClearTarget;
    if (flags & kClearZ) f |= gfx::kClearZBuffer;
    const bool ok = dev->Clear(f, PackArgb(colour), 1.0f);
    dev->SetViewport(saved);
    return ok;
}

bool Camera::BeginUpdate() {
    gfx::Device* dev = EngineDevice();
    if (!dev || !raster_ || !GetFrame() || g_current) return false;
    dev->SetViewport(ViewportOf());
    dev->SetTransform(gfx::TransformType::View, ViewMatrix());
    dev->SetTransform(gfx::TransformType::Projection, ProjectionMatrix());
    dev->SetRenderStateFloat(gfx::RenderState::FogStart, fog_distance_);
    dev->SetRenderStateFloat(gfx::RenderState::FogEnd, far_);
    g_current = this;
    return true;
}

bool Camera::EndUpdate() {
    if (g_current != this) return false;
    g_current = nullptr;
    return true;
}

bool Camera::ShowRaster() {
    gfx::Device* dev = EngineDevice();
    return dev && dev->Present();
}

Line Camera::CalcPixelRay(V2d pixel) {
    const Basis b = BasisOf(GetFrame());
    const float w = raster_ ? float(raster_->Width()) : 1.0f;
    const float h = raster_ ? float(raster_->Height()) : 1.0f;
    // On a raster 640 wide, pixel 480 gives 0.5. The y line is flipped because pixels count
    // downwards.
    const float nx = pixel.x / w * 2.0f - 1.0f;
    const float ny = 1.0f - pixel.y / h * 2.0f;
    const float vx = nx * view_window_.x + view_offset_.x;
    const float vy = ny * view_window_.y + view_offset_.y;
    const V3d left = b.right;  // the frame's right axis points left in the picture
    Line line;
    if (projection_ == Projection::Perspective) {
        // Left unnormalised on purpose: its part along the view axis is exactly 1, so scaling by
        // near_ or far_ lands on that plane.
        const V3d dir = -left * vx + b.up * vy + b.at;
        line.start = b.eye + dir * near_;
        line.end = b.eye + dir * far_;
    } else {
        const V3d base = b.eye - left * vx + b.up * vy;
        line.start = base + b.at * near_;
        line.end = base + b.at * far_;
    }
    return line;
}

Camera::FrustumResult Camera::FrustumTestSphere(const Sphere& s) {
    // Planes taken from view times projection are in world space, so the sphere needs no
    // transform.
    const gfx::Frustum f = gfx::FrustumFromMatrix(gfx::Multiply(ViewMatrix(), ProjectionMatrix()));
    const uint32_t r = gfx::TestSphere(f, {s.center.x, s.center.y, s.center.z}, s.radius);
    if (r & gfx::clip::kOutsideAny) return FrustumResult::Outside;
    if (r) return FrustumResult::Boundary;
    return FrustumResult::Inside;
}

float Camera::ViewDistance(V3d p) {
    const Basis b = BasisOf(GetFrame());
    // This is depth along the axis, not straight-line distance, and it is negative behind the
    // camera.
    return Dot(p - b.eye, b.at);
}

}  // namespace kit
