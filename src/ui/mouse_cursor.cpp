// mouse_cursor.cpp -- the bitmap cursor.
#include "ui/mouse_cursor.h"

#include "platform/gfx/device.h"
#include "platform/input.h"
#include "platform/kit/engine.h"
#include "ui/direct_input.h"
#include "world/screen_image.h"

// Draws a small picture at the mouse position in place of the system cursor. Update fetches the
// position from the input layer and moves the picture's rectangle there; Render then draws it
// wherever the last Update left it. The device's own cursor stays off from constructor to
// destructor, and hidden starts at 1, so nothing appears until other code clears it.
MouseCursorClass* g_mouse_cursor = nullptr;

MouseCursorClass::MouseCursorClass()
    : Renderable(kRenderPriority, "MouseCursorClass"), Updateable(kUpdatePriority, "MouseCursorClass"),
      image_(std::make_unique<ScreenImageClass>()) {
    image_->Load(kPicture, 8);
    if (platform::InputDevice* dev = platform::GetInputDevice()) dev->ShowCursor(false);
}

MouseCursorClass::~MouseCursorClass() {
    if (platform::InputDevice* dev = platform::GetInputDevice()) dev->ShowCursor(true);
    image_.reset();
    // Only the instance the global points to clears it, so destroying another one leaves it
    // intact.
    if (g_mouse_cursor == this) g_mouse_cursor = nullptr;
}

void MouseCursorClass::Update(float) {
    if (!image_) return;
    if (g_direct_input) g_direct_input->GetMousePosition(&mouse_x, &mouse_y);
    image_->SetScreenRect(float(mouse_x), float(mouse_y), float(kWidth), float(kHeight));
}

void MouseCursorClass::Render() {
    gfx::Device* dev = kit::EngineDevice();
    if (hidden || !image_ || !dev) return;
    using gfx::RenderState;
    const uint32_t test = dev->GetRenderState(RenderState::AlphaTestEnable);
    const uint32_t func = dev->GetRenderState(RenderState::AlphaFunc);
    const uint32_t ref = dev->GetRenderState(RenderState::AlphaRef);
    dev->SetRenderState(RenderState::AlphaBlendEnable, 1u);
    dev->SetRenderState(RenderState::AlphaTestEnable, 1u);
    // With a reference of 0 this drops pixels whose alpha is 0, the transparent part of the
    // picture.
    dev->SetRenderState(RenderState::AlphaFunc, gfx::Cmp::NotEqual);
    dev->SetRenderState(RenderState::AlphaRef, 0u);
    image_->Render(0);
    dev->SetRenderState(RenderState::AlphaBlendEnable, 0u);
    dev->SetRenderState(RenderState::AlphaTestEnable, test);
    dev->SetRenderState(RenderState::AlphaFunc, func);
    dev->SetRenderState(RenderState::AlphaRef, ref);
}
