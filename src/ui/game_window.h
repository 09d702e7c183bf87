// game_window.h -- GameWindowClass: the base of every screen.
//
// Every screen is one static object that lives for the whole process; the
// screen stack (interface_controller.h) opens, activates, updates, draws and
// closes it. The base owns what all screens share: the gadgets indexed by the
// number the screen polls them by, sixteen picture slots (one drawn as the
// background), the selected gadget that receives typed text, a timed fade to
// and from black drawn with one shared full-screen picture, and the rule that
// shows or hides the bitmap mouse cursor. Its input handling routes the
// tick's mouse moves, every buffered button press and release, and typed
// text to the gadgets.
//
// A screen overrides what it needs and calls the base version first (last for
// Close). Its Open does its work only while set_up is 0: base Open, pictures,
// fonts, gadgets (SetGadget under their numbers), then set_up = 1.
#pragma once
#include <cstdint>
#include <vector>

#include "ui/gadget.h"
#include "util/bitmap.h"
#include "util/refptr.h"

// A screen's constructor, destructor and the five window operations it
// overrides, declared in one line of its class.
#define HG_SCREEN_OPERATIONS(Screen)          \
    Screen();                                 \
    ~Screen() override;                       \
    bool HandleInput(float seconds) override; \
    void Render() override;                   \
    void Update(float seconds) override;      \
    void Open() override;                     \
    void Close() override

class GameWindowClass {
public:
    static constexpr uint32_t kFlagPopup = 0x01;   // no effect in the framework; screens mark boxes with it
    static constexpr uint32_t kFlagOpaque = 0x08;  // nothing below is updated or drawn
    static constexpr uint32_t kFlagCursor = 0x10;  // shows the bitmap mouse cursor
    static constexpr int kPictureSlots = 16;
    static constexpr const char* kFadePicture = "common\\blackfade.bmp";

    explicit GameWindowClass(bool keep_loaded);
    virtual ~GameWindowClass();
    GameWindowClass(const GameWindowClass&) = delete;
    GameWindowClass& operator=(const GameWindowClass&) = delete;

    // One tick's input, for the top screen only; true when consumed.
    virtual bool HandleInput(float seconds);
    virtual void Render();
    virtual void Update(float seconds);
    virtual void Open();
    virtual void Close();
    // Called on every push.
    virtual bool Activate();
    // Gives the keyboard focus to a gadget (null only deselects).
    virtual void SelectGadget(RefPtr<HG_UI::Gadget> gadget);
    virtual void SelectChild(void* child) {}

    // The gadget at the index, or null (no reference added).
    HG_UI::Gadget* GetGadget(unsigned index) const;
    // Appends with a new reference; null appends nothing.
    HG_UI::Gadget* AddGadget(HG_UI::Gadget* gadget);
    // Stores at the index, growing the vector with empty entries.
    void SetGadget(HG_UI::Gadget* gadget, int index);
    // Loads a picture into a slot (null name empties it).
    void SetPicture(int slot, const char* file_name, int load_flags);
    // The slot drawn first; values outside 0..15 are ignored.
    void SetBackground(int index);
    void StartFade(bool out, float seconds);
    // A fade runs, or the level is above 0 (a faded-out screen stays covered).
    bool IsFading() const;
    // Whether the screen's background, drawn first, gives every pixel of
    // the whole picture its own colour: nothing drawn before it shows.
    bool CoversThePicture() const;
    void DrawFade();

    // The shared fade picture, loaded and released by the screen stack.
    static void CreateFadeBitmap();
    static void ReleaseFadeBitmap();
    static HG_Util::Bitmap* FadeBitmap();

    // Read and set directly by the screens and the stack.
    bool keep_loaded;
    uint32_t window_flags = 0;
    int stack_argument = 0;
    uint8_t set_up = 0;
    std::vector<RefPtr<HG_UI::Gadget>> gadgets;
    RefPtr<HG_UI::Gadget> selected_gadget;
    RefPtr<HG_Util::Bitmap> pictures[kPictureSlots];
    int background = 0;
    uint8_t fade_out = 0;      // 1: the level rises to 1; 0: it falls to 0
    uint8_t fade_running = 0;
    float fade_left = 0.0f;    // seconds
    float fade_length = 0.0f;
    float fade_level = 0.0f;
    uint8_t refresh_mouse = 1;     // the next input sends the mouse position to every gadget
    uint8_t skip_next_update = 1;  // the next update leaves the fade alone
    int last_mouse_x = 0, last_mouse_y = 0;
    uint8_t left_down = 0, right_down = 0;

private:
    void ClearClicks();
    // Sends the tick's edges of one button (0 left, 1 right) to every gadget.
    void RouteButton(int button, uint8_t* down);
    void ShowCursor(bool show);
    // Set by the input of a tick, taken by the update of the same tick.
    uint8_t had_input_ = 0;
};
