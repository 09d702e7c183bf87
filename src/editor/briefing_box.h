// briefing_box.h -- BriefingTextScreen: the pop-up in which the editor's user
// writes the two sides' briefings.
//
// Pushed over the editor, which stays drawn below. Two text fields and
// Cancel and Finish; a click closes the box at its next update, and only
// Finish takes what was typed into the two briefings.
#pragma once
#include <cstdint>

#include "ui/game_window.h"
#include "util/hgstring.h"

class BriefingTextScreen final : public GameWindowClass {
public:
    enum Gadgets { kCancel = 0, kFinish = 1, kBriefing0 = 2, kBriefing1 = 3 };
    static constexpr int kMaxLength = 256;

    BriefingTextScreen();
    ~BriefingTextScreen() override;

    bool HandleInput(float seconds) override;
    void Render() override;
    void Update(float seconds) override;
    void Open() override;
    // After Finish, the fields' texts become the briefings.
    void Close() override;

    int32_t choice = -1;     // 0 Cancel, 1 Finish
    float countdown = 1.0f;  // seconds; a click sets it to 0
    // The scenario's briefings: the editor reads and writes them directly.
    HG_Util::String briefing[2];
};

// The one instance.
extern BriefingTextScreen g_briefing_box;
