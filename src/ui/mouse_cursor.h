// mouse_cursor.h -- MouseCursorClass: the bayonet picture that replaces the
// system cursor, drawn after everything else.
//
// The current screen decides whether it shows: screens with the cursor flag
// show it when they open, hide it during their fades and show it again when
// a fade in ends. Its top-left corner is the hot spot.
#pragma once
#include <cstdint>
#include <memory>

#include "world/registry.h"
#include "world/tick_priorities.h"

class ScreenImageClass;

class MouseCursorClass : public Renderable, public Updateable {
public:
    static constexpr int kRenderPriority = kRenderCursor;
    static constexpr int kUpdatePriority = kTickCursor;
    static constexpr int kWidth = 22;
    static constexpr int kHeight = 44;
    static constexpr const char* kPicture = "bayonet_cursor.bmp";

    // Loads the picture (black is transparent) and hides the system cursor.
    MouseCursorClass();
    ~MouseCursorClass() override;

    // Follows the mouse.
    void Update(float seconds) override;
    void Render() override;

    ScreenImageClass* Image() const { return image_.get(); }

    int mouse_x = 0, mouse_y = 0;
    uint8_t hidden = 1;  // nothing is drawn while set

private:
    std::unique_ptr<ScreenImageClass> image_;
};

// The one instance, from start-up to shutdown (nullptr outside).
extern MouseCursorClass* g_mouse_cursor;
