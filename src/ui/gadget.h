// gadget.h -- the HG_UI gadgets: plain pictures, push buttons and switches.
//
// A gadget is a rectangle of the 1024 x 768 screen with one picture per
// visual state, state bytes that the screen base drives from the mouse and
// that the screens poll, and up to three sounds (hover, left click, right
// click). A click is a press and a release both over the gadget; the screen
// base clears the clicked bytes at the start of each tick's input, so a click
// is seen for exactly the tick in which it completed.
#pragma once
#include <cstdint>
#include <vector>

#include "util/bitmap.h"
#include "util/hgstring.h"
#include "util/object.h"
#include "util/refptr.h"

namespace HG_UI {

using HG_Util::Rect;

// Plays a gadget's sound by file name (the audio module's 2-D sound, which
// the program registers once the audio is open). Until then, and after
// nullptr withdraws it, gadgets play nothing.
class GadgetSoundLink {
public:
    virtual ~GadgetSoundLink() = default;
    virtual void PlayGadgetSound(const char* file_name) = 0;
};
void SetGadgetSoundLink(GadgetSoundLink* link);
GadgetSoundLink* GetGadgetSoundLink();

class Gadget : public HG_Util::Object {
    HG_DECLARE_CLASS(Gadget)
public:
    Gadget() = default;
    ~Gadget() override;

    virtual void Select();
    virtual void Deselect();
    // Unless hidden, the picture of the state (none for a state without one).
    virtual void Render();
    virtual void Update(float seconds) {}
    virtual void OnMouseMove(int x, int y);
    virtual void OnLeftButtonDown();
    virtual void OnLeftButtonUp();
    virtual void OnRightButtonDown();
    virtual void OnRightButtonUp();
    // The characters typed this tick, for the selected gadget.
    virtual void OnTextInput(const HG_Util::String& typed) {}

    // Draw and hit rectangle; every picture is drawn into it.
    void SetRect(const Rect* rect);
    void SetHitRect(const Rect* rect);
    // Picture of state `slot`; an empty name empties the slot.
    void SetBitmap(int slot, const HG_Util::String& file_name, int load_flags);
    void SetBitmapCount(int count);

    // Read and set directly by the screens.
    Rect draw_rect;
    Rect hit_rect;
    int32_t state = -1;       // the picture drawn; -1 draws nothing
    uint8_t manual_state = 0; // the screen sets the state, not the update
    uint8_t enabled = 1;
    uint8_t hidden = 0;       // draws nothing but still reacts to the mouse
    uint8_t muted = 0;
    uint8_t selected = 0;
    uint8_t hovered = 0;
    uint8_t left_pressed = 0;
    uint8_t right_pressed = 0;
    uint8_t left_clicked = 0;
    uint8_t right_clicked = 0;
    std::vector<RefPtr<HG_Util::Bitmap>> pictures;
    HG_Util::String hover_sound;
    HG_Util::String click_sound;
    HG_Util::String right_click_sound;

protected:
    void PlaySound(const HG_Util::String& name) const;
};

// States 0 idle, 1 pressed, 2 hovered (only with a picture for it), 3 disabled.
class Button : public Gadget {
    HG_DECLARE_CLASS(Button)
public:
    Button();
    void Update(float seconds) override;
};

// States 0 off, 1 on, 2 off and disabled, 3 on and disabled; a left click
// flips it in its update, after the screen's input handling saw the old state.
class Switch : public Gadget {
    HG_DECLARE_CLASS(Switch)
public:
    Switch();
    void Update(float seconds) override;
};

}  // namespace HG_UI
