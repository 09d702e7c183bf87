// main_menu.h -- the hub of the front end.
//
// Five buttons lead to battle setup, basic training, multiplayer, the
// options and the scenario editor, and the exit cable ends the program.
// Hovering a button shows a picture of where it leads. Only the first click
// counts; the screen switches 0.45 s after it, behind a fade to black.
#pragma once
#include <cstdint>

#include "ui/game_window.h"
#include "util/font.h"

class MainMenuScreen final : public GameWindowClass {
public:
    enum Gadgets { kPlay, kTraining, kMultiplayer, kOptions, kEditor, kExit, kPreview };

    MainMenuScreen();
    ~MainMenuScreen() override;

    bool HandleInput(float seconds) override;
    void Render() override;
    void Update(float seconds) override;
    void Open() override;
    void Close() override;

    float countdown = 1.0f;  // seconds
    int32_t choice = -1;     // the clicked button, 0..5
    RefPtr<HG_Util::Font> font;
};

extern MainMenuScreen g_main_menu;
