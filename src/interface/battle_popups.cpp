// battle_popups.cpp -- the orders menu, the in-battle briefing and the surrender box.
#include "interface/battle_popups.h"

#include "battle/battle_view.h"
#include "interface/battle_screen.h"
#include "interface/order_builder.h"
#include "net/session_events.h"
#include "net/session_manager.h"
#include "platform/input.h"
#include "ui/console.h"
#include "ui/direct_input.h"
#include "ui/input_state.h"
#include "ui/interface_controller.h"
#include "ui/text_edit.h"
#include "util/audio.h"
#include "interface/battle_screen_local.h"

// Runs three windows that lie over the battle screen: one to choose an order, one to read the
// briefing again and one to surrender. Each builds its pictures and gadgets in Open and reads the
// clicks in HandleInput. The orders menu closes as soon as a choice is made, while the two boxes
// record the answer in choice and leave the closing to Update. Choices go out through the order
// builder or the network session, and input the menu or the answered briefing does not want is
// passed to g_in_game_screen.
OrdersMenu g_orders_menu;
InGameBriefingScreen g_in_game_briefing;
SurrenderPopUpScreen g_surrender_box;

namespace {

using battle_screen_local::kKeyP;
using battle_screen_local::kPictureFlags;
using battle_screen_local::kClickD;
using battle_screen_local::kClickF;
using battle_screen_local::Pressed;
using battle_screen_local::ConsoleOpen;
HG_Net::SessionManager* Session() { return InGameScreen::Session(); }

using battle_screen_local::Disable;

// A gadget that does not exist reads as not clicked.
bool Clicked(const GameWindowClass& w, unsigned id) {
    const HG_UI::Gadget* g = w.GetGadget(id);
    return g && g->left_clicked;
}

// Pops the window when it is on top; never anything above it.
void PopIfTop(GameWindowClass* w) {
    // With another window on top this does nothing. The two boxes call it again from each Update
    // until it works; the orders menu does not retry.
    if (g_interface_controller && g_interface_controller->Top() == w) g_interface_controller->Pop();
}

// The request follows the state the session reports at this moment. Without a session P does
// nothing.
void TogglePause() {
    HG_Net::SessionManager* session = Session();
    if (!session) return;
    if (session->Paused()) session->UnpauseGame();
    else session->PauseGame();
}

// The picture is drawn in icon, but the mouse is tested against the larger click. In the first row
// the picture spans 68 to 85 across and the click area 59 to 150, so a click well to the right of
// the picture still counts.
struct MenuButton {
    const char* picture;
    HG_Util::Rect icon, click;
    int mode;
};
// The row number becomes the gadget's id in Open, and HandleInput uses the id to find the mode
// again, so the order of the rows matters.
constexpr MenuButton kMenuButtons[OrdersMenu::kButtons] = {
    {"OrdersMenu\\OM_Assault_1.bmp", {68, 61, 85, 79}, {59, 58, 150, 84}, kModeAssault},
    {"OrdersMenu\\OM_March_1.bmp", {68, 90, 85, 108}, {59, 86, 150, 112}, kModeMarch},
    {"OrdersMenu\\OM_Caution_1.bmp", {68, 118, 85, 136}, {59, 114, 150, 140}, kModeCaution},
    {"OrdersMenu\\OM_Defend_1.bmp", {68, 147, 85, 165}, {59, 143, 150, 169}, kModeDefend},
    {"OrdersMenu\\OM_Smoke_1.bmp", {68, 175, 85, 193}, {59, 172, 150, 198}, kModeSmoke},
    {"OrdersMenu\\OM_Fire_1.bmp", {68, 204, 85, 222}, {59, 200, 150, 226}, kModeFire},
    {"OrdersMenu\\OM_deploy_1.bmp", {68, 232, 85, 250}, {59, 228, 150, 254}, kModeDeploy},
};
// The row of the deploy entry above. It has to follow that entry if the rows are reordered,
// because ApplyPhase hides the gadget with this id.
constexpr int kDeployButton = 6;

}  // namespace

// ---------------------------------------------------------------- orders menu

OrdersMenu::OrdersMenu() : GameWindowClass(true) { window_flags = kFlagCursor; }

void OrdersMenu::Open() {
    if (set_up) return;
    GameWindowClass::Open();
    // Pictures 0 and 1 are the battle and the deployment backgrounds. They differ in their bottom
    // edge, and ApplyPhase picks between them by index.
    SetPicture(0, "OrdersMenu\\OrdersMenu.bmp", kPictureFlags);
    pictures[0]->dest = {kLeft, kTop, kRight, kBattleBottom};
    pictures[0]->dirty = 1;
    SetPicture(1, "OrdersMenu\\Pre_battle_orders_box.bmp", kPictureFlags);
    pictures[1]->dest = {kLeft, kTop, kRight, kDeploymentBottom};
    pictures[1]->dirty = 1;
    for (int i = 0; i < kButtons; ++i) {
        const MenuButton& m = kMenuButtons[i];
        RefPtr<HG_UI::Gadget> b = new HG_UI::Button;
        b->SetRect(&m.icon);
        // Only slots 1 and 2 get a picture; slot 0 gets none, unlike the briefing's OK button.
        b->SetBitmap(1, m.picture, kPictureFlags);
        b->SetBitmap(2, m.picture, kPictureFlags);
        b->SetHitRect(&m.click);
        b->click_sound = kClickF;
        SetGadget(b.Get(), i);
    }
    // Starts in the battle layout; Activate and Update then ask the session for the real phase.
    // ApplyPhase has to come after the loop, since it looks up the deploy button.
    deployment = 0;
    shown_deployment = 0;
    ApplyPhase();
    set_up = 1;
}

void OrdersMenu::Close() {
    if (!set_up) return;
    GameWindowClass::Close();
}

// Brings the background and the deploy button in line with deployment, and notes the phase shown
// so that Update repeats this only on a change.
void OrdersMenu::ApplyPhase() {
    HG_UI::Gadget* deploy = GetGadget(kDeployButton);
    SetBackground(deployment ? 1 : 0);
    if (deploy) {
        if (deployment) {
            deploy->hidden = 0;
            deploy->enabled = 1;
        } else {
            // Hiding matters besides disabling: Activate enables every button that is not hidden,
            // so this flag keeps deploy off during the battle.
            deploy->hidden = 1;
            Disable(*deploy);
        }
    }
    shown_deployment = deployment;
}

// The phase is applied before the loop, because the loop relies on the hidden flag being up to
// date.
bool OrdersMenu::Activate() {
    GameWindowClass::Activate();
    HG_Net::SessionManager* session = Session();
    deployment = session && session->CurrentPhase() == HG_Net::kPhaseDeployment;
    ApplyPhase();
    for (int i = 0; i < kButtons; ++i) {
        HG_UI::Gadget* b = GetGadget(unsigned(i));
        if (!b) continue;
        b->state = 0;
        // Drops presses and clicks left from the last showing, so that none of them can count as a
        // choice now.
        b->hovered = b->left_pressed = b->right_pressed = b->left_clicked = b->right_clicked = 0;
        if (!b->hidden) b->enabled = 1;
    }
    return true;
}

void OrdersMenu::Update(float seconds) {
    GameWindowClass::Update(seconds);
    HG_Net::SessionManager* session = Session();
    deployment = session && session->CurrentPhase() == HG_Net::kPhaseDeployment;
    // Catches a phase change while the menu is open, as when deployment ends and the deploy button
    // must go.
    if (deployment != shown_deployment) ApplyPhase();
}

// All four edges count as inside. The bottom edge depends on the phase, and with it the area where
// clicks go to the battle screen.
bool OrdersMenu::Inside(int x, int y) const {
    return x >= kLeft && x <= kRight && y >= kTop && y <= (deployment ? kDeploymentBottom : kBattleBottom);
}

// The order is begun for acting_unit before the menu goes. Without an order builder the menu just
// closes.
void OrdersMenu::Choose(int mode) {
    if (g_order_builder) g_order_builder->Begin(mode, acting_unit);
    PopIfTop(this);
}

// The tests run in order of priority, and apart from P the first that acts ends the tick. The
// result is true, except that outside the menu the battle screen's own answer is returned.
bool OrdersMenu::HandleInput(float seconds) {
    // While the battle's chat line is open, or opens on this tick, every key
    // is the line's: none pauses, closes the menu or starts an order, and
    // the line gets them wherever the cursor is.
    const bool chat_keys = g_in_game_screen.ChatTakesKeys();
    // P pauses.
    if (!ConsoleOpen() && !chat_keys && Pressed(kKeyP)) TogglePause();
    // Paused: only the chat line.
    HG_Net::SessionManager* session = Session();
    if (session && session->Paused()) {
        if (chat_keys) g_in_game_screen.TakeChatKeys();
        return true;
    }
    // Escape closes; the order keys choose.
    GameWindowClass::HandleInput(seconds);
    // An open console blocks only the keys; the mouse tests further down still run.
    if (!ConsoleOpen() && !chat_keys) {
        if (Pressed(platform::key::kEscape)) {
            PopIfTop(this);
            return true;
        }
        // Seven consecutive key codes in the same order as kMenuButtons: the first gives assault,
        // the seventh deploy.
        static constexpr struct {
            uint8_t key;
            int mode;
        } kKeys[7] = {{0x2C, kModeAssault}, {0x2D, kModeMarch}, {0x2E, kModeCaution}, {0x2F, kModeDefend},
                      {0x30, kModeSmoke},   {0x31, kModeFire},   {0x32, kModeDeploy}};
        for (const auto& k : kKeys) {
            // Outside deployment the deploy key is passed over, to match its hidden button, and
            // the tick goes on to the mouse tests.
            if (!Pressed(k.key) || (k.mode == kModeDeploy && !deployment)) continue;
            // A key does not go through a button, so the button's click sound is played here.
            play_2d_sound(kClickF);
            Choose(k.mode);
            return true;
        }
    }
    // A right click closes.
    if (g_direct_input && g_direct_input->ButtonWentDown(1)) {
        // This path returns before the later TakeChatKeys, so what was typed on this tick has to
        // be handed over here.
        if (chat_keys) g_in_game_screen.TakeChatKeys();
        PopIfTop(this);
        return true;
    }
    // Outside the menu the battle screen takes the input, the chat's keys too.
    int x = 0, y = 0;
    if (g_direct_input) g_direct_input->GetMousePosition(&x, &y);
    // Returning here also keeps TakeChatKeys below from running a second time on keys the battle
    // screen has handled.
    if (!Inside(x, y)) return g_in_game_screen.HandleInput(seconds);
    // Inside, the chat line gets its keys and the buttons choose.
    if (chat_keys) g_in_game_screen.TakeChatKeys();
    for (int i = 0; i < kButtons; ++i) {
        if (!Clicked(*this, unsigned(i))) continue;
        if (i == kDeployButton && !deployment) continue;
        Choose(kMenuButtons[i].mode);
        return true;
    }
    return true;
}

// ---------------------------------------------------------------- briefing

InGameBriefingScreen::InGameBriefingScreen() : GameWindowClass(true) { window_flags = kFlagPopup | kFlagCursor; }

void InGameBriefingScreen::Open() {
    if (set_up) return;
    GameWindowClass::Open();
    // A choice of -1 means OK has not been given; HandleInput sets it to 1.
    choice = -1;
    countdown = 1;
    SetPicture(0, "InGame\\Briefing_InGame.bmp", kPictureFlags);
    pictures[0]->dest = {kBoxLeft, kBoxTop, kBoxRight, kBoxBottom};
    pictures[0]->dirty = 1;
    RefPtr<HG_UI::TextEdit> text = new HG_UI::TextEdit;
    text->SetFont("Cornerstone_AA_14");
    text->SetTextScale(1.0f);
    text->SetColor(255, 255, 255, 255);
    text->SetRect(269, 297, 756, 465);
    // Side 1 reads texts[16] and any other value texts[15]. Without a scenario the box shows an
    // empty text.
    const int side = this_machine_side() == 1 ? 1 : 0;
    const scenario* s = battle_view().Scenario();
    text->SetText(s ? s->texts[15 + side] : HG_Util::String(), false);
    Disable(*text);
    SetGadget(text.Get(), 0);
    RefPtr<HG_UI::Gadget> ok = new HG_UI::Button;
    const HG_Util::Rect ok_rect{478, 476, 543, 504};
    ok->SetRect(&ok_rect);
    ok->SetBitmap(0, "Gizmos\\OK_Unpressed.bmp", kPictureFlags);
    ok->SetBitmap(1, "Gizmos\\OK_But1.bmp", kPictureFlags);
    ok->click_sound = kClickD;
    ok->state = 0;  // shown idle before its first update
    SetGadget(ok.Get(), 1);
    set_up = 1;
}

// HandleInput disables OK once it is clicked, so a new showing has to enable it and forget the old
// answer.
bool InGameBriefingScreen::Activate() {
    GameWindowClass::Activate();
    choice = -1;
    countdown = 1;
    if (HG_UI::Gadget* ok = GetGadget(1)) {
        ok->enabled = 1;
        ok->state = 0;
    }
    return true;
}

bool InGameBriefingScreen::HandleInput(float seconds) {
    // Once OK is given the box only waits for the unpause to execute: the
    // battle screen takes what is clicked beside it (START at once), the box
    // itself still takes its own clicks.
    if (choice != -1) {
        int x = 0, y = 0;
        if (g_direct_input) g_direct_input->GetMousePosition(&x, &y);
        // The edges belong to the box. A click on it is swallowed here, while one beside it
        // reaches the battle screen.
        if (x >= kBoxLeft && x <= kBoxRight && y >= kBoxTop && y <= kBoxBottom) return true;
        return g_in_game_screen.HandleInput(seconds);
    }
    GameWindowClass::HandleInput(seconds);
    if (Clicked(*this, 1)) {
        choice = 1;
        countdown = 0;
        if (HG_Net::SessionManager* session = Session()) {
            session->UnpauseGame();
            // Tells Update that an unpause is under way. If the flag is cleared before the unpause
            // executes, the box closes although the game is still paused.
            g_in_game_screen.resume_asked = 1;
        }
        if (HG_UI::Gadget* ok = GetGadget(1)) Disable(*ok);
    }
    return true;
}

void InGameBriefingScreen::Update(float seconds) {
    GameWindowClass::Update(seconds);
    keep_music_playing();
    // Nothing closes the box before an answer. OK has set countdown to 0, so from then on the test
    // below hangs on the pause state alone; with no session the box closes at the next update.
    if (choice == -1) return;
    countdown -= int(seconds);
    HG_Net::SessionManager* session = Session();
    // The unpause takes a frame's round trip: the box stays until it has
    // executed, or until P has asked for the pause again.
    if (countdown <= 0 && choice == 1 && (!(session && session->Paused()) || !g_in_game_screen.resume_asked))
        PopIfTop(this);
}

// ---------------------------------------------------------------- surrender

SurrenderPopUpScreen::SurrenderPopUpScreen() : GameWindowClass(false) { window_flags = kFlagPopup | kFlagCursor; }

void SurrenderPopUpScreen::Open() {
    if (set_up) return;
    GameWindowClass::Open();
    choice = -1;
    delay = 1.0f;
    SetPicture(0, "InGame\\Surrender_Box.bmp", kPictureFlags);
    pictures[0]->dest = {412, 284, 612, 384};
    pictures[0]->dirty = 1;
    // The position in this array is the gadget id HandleInput reads: 0 dismisses the box, 1
    // surrenders.
    const struct {
        const char* picture;
        HG_Util::Rect rect;
    } buttons[2] = {{"Gizmos\\Charge_RO.bmp", {423, 348, 491, 376}}, {"Gizmos\\Surrender_RO.bmp", {534, 348, 602, 375}}};
    for (int i = 0; i < 2; ++i) {
        RefPtr<HG_UI::Gadget> b = new HG_UI::Button;
        b->SetRect(&buttons[i].rect);
        b->SetBitmap(1, buttons[i].picture, kPictureFlags);
        b->SetBitmap(2, buttons[i].picture, kPictureFlags);
        b->click_sound = kClickD;
        SetGadget(b.Get(), i);
    }
    set_up = 1;
}

bool SurrenderPopUpScreen::HandleInput(float seconds) {
    // Once answered, the box swallows further input until it is popped, so one opening sends at
    // most one surrender.
    if (choice != -1) return true;
    GameWindowClass::HandleInput(seconds);
    // Escape counts as the first button. It is tested first, so Escape together with a click on
    // surrender does not surrender.
    if (Pressed(platform::key::kEscape) || Clicked(*this, 0)) {
        choice = 0;
        delay = 0.0f;
    } else if (Clicked(*this, 1)) {
        choice = 1;
        delay = 0.0f;
        HG_Net::SessionManager* session = Session();
        // Without a session, or with the battle screen not set up, no event is sent and the box
        // merely closes. The event carries the current phase, the next frame turn and the local
        // player.
        if (session && g_in_game_screen.set_up)
            session->Enqueue(
                new HG_Net::EventSurrender(session->CurrentPhase(), session->NextFrameTurn(), session->LocalPlayer()));
    }
    return true;
}

void SurrenderPopUpScreen::Update(float seconds) {
    GameWindowClass::Update(seconds);
    keep_music_playing();
    if (choice == -1) return;
    // An answer sets delay to 0, so the next update closes the box. If another window is on top
    // then, each later update tries again.
    delay -= seconds;
    if (delay <= 0.0f) PopIfTop(this);
}
