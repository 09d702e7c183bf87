// battle_screen.cpp -- the battle screen's life: open, keys, clicks, the
// start, the briefing, the surrender request and the end of the battle.
#include "interface/battle_screen.h"

#include <cmath>

#include "battle/battle_view.h"
#include "battle/group.h"
#include "battle/strategic_link.h"
#include "battle/roster.h"
#include "interface/battle_popups.h"
#include "interface/camera.h"
#include "interface/order_builder.h"
#include "net/messages.h"
#include "net/session_events.h"
#include "net/session_manager.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "ui/console.h"
#include "ui/direct_input.h"
#include "ui/input_state.h"
#include "ui/interface_controller.h"
#include "ui/text_edit.h"
#include "world/rain.h"
#include "util/app_state.h"
#include "util/audio.h"
#include "world/environment.h"
#include "world/world_load.h"
#include "interface/battle_screen_local.h"
#include "interface/input_controller.h"

uint8_t g_briefing_pending = 0;
uint8_t g_deployment_phase = 0;
InGameScreen g_in_game_screen;

namespace {

// DirectInput codes of the letters the screen reads.
using battle_screen_local::kKeyP;
constexpr uint8_t kKeyZ = 0x2C, kKeyX = 0x2D, kKeyC = 0x2E, kKeyV = 0x2F, kKeyB = 0x30, kKeyN = 0x31, kKeyM = 0x32;

using battle_screen_local::kClickD;
using battle_screen_local::kClickF;
using battle_screen_local::kPictureFlags;

const KeyboardStateClass* Keys() { return g_input ? g_input->Keyboard() : nullptr; }
using battle_screen_local::Pressed;
bool EnterPressed() { return Pressed(platform::key::kReturn) || Pressed(platform::key::kNumpadEnter); }
using battle_screen_local::ConsoleOpen;

using battle_screen_local::Disable;

RefPtr<HG_UI::Gadget> MakeGadget(HG_UI::Gadget* g, const HG_Util::Rect& rect) {
    RefPtr<HG_UI::Gadget> ref = g;
    ref->SetRect(&rect);
    return ref;
}

using battle_screen_local::GroupOut;

// Pops every screen; the stack's fade picture stays for the next one.
void PopEveryScreen() {
    if (!g_interface_controller) return;
    while (g_interface_controller->Top()) g_interface_controller->Pop();
}

// A switch to a screen no program linked (the battle screen run on its own)
// ends the run as closing the window does.
BattleScreenLink* g_battle_screen_link = nullptr;

void SwitchOrQuit(void (BattleScreenLink::*push)()) {
    if (g_battle_screen_link) (g_battle_screen_link->*push)();
    else g_app_settings.quit = 1;
}

}  // namespace

void SetBattleScreenLink(BattleScreenLink* link) { g_battle_screen_link = link; }
BattleScreenLink* GetBattleScreenLink() { return g_battle_screen_link; }

void QueueBattleEnd(HG_Net::SessionManager& session) {
    const HG_Battle::CPlayerManager& players = session.Players();
    if (players.IsNetworked() && (players.IsHost() || !session.GetTransport().IsConnected()))
        session.Enqueue(new HG_Net::DataSync(session.PlayedBattle()));
    session.Enqueue(new HG_Net::EventEndBattle(session.CurrentPhase(), session.NextFrameTurn(), session.LocalPlayer()));
}

InGameScreen::InGameScreen() : GameWindowClass(false) {
    window_flags = kFlagCursor;
    for (int& g : icon_group) g = -1;
    for (int& u : slot_unit) u = -1;
}

InGameScreen::~InGameScreen() = default;

HG_Net::SessionManager* InGameScreen::Session() { return HG_Net::g_session_manager; }

HG_UI::TextEdit* InGameScreen::ChatLine() const { return dynamic_cast<HG_UI::TextEdit*>(GetGadget(kChatLine)); }

void InGameScreen::Open() {
    if (set_up) return;
    HG_Net::SessionManager* session = Session();
    // The window and its fonts.
    GameWindowClass::Open();
    ScreenType = kScreenTypeBattle;
    // The HUD names the weather; a battle in rain shows it falling too.
    const scenario* s = battle_view().Scenario();
    SetRainFalling(s && s->weather == 1);  // 1: rain
    hud_font = HG_Util::Font::Load("Cornerstone_AA_14");
    chat_font = HG_Util::Font::Load("Times_AA_14");
    weapon_picture_states.clear();
    // A fresh battle's flags.
    g_briefing_pending = 0;
    spare = 0.0f;
    end_delay = 1.0f;
    battle_over = 0;
    surrender_requested = 0;
    chat_open = 0;
    resume_asked = 0;
    connection_lost = 0;
    stalled_seen = false;
    course_briefing_due = s && s->training ? 1 : 0;
    // The panel picture and the fixed gadgets.
    SetPicture(0, "InGame\\InGameScreen.bmp", 0);
    pictures[0]->dest = {0, kHudTop, 1024, 768};
    pictures[0]->dirty = 1;
    SetBackground(0);
    {
        RefPtr<HG_UI::Gadget> b = MakeGadget(new HG_UI::Button, {12, 734, 62, 768});
        b->SetBitmap(1, "Gizmos\\Surrender_h.bmp", kPictureFlags);
        b->click_sound = kClickD;
        SetGadget(b.Get(), kSurrenderButton);
    }
    {
        RefPtr<HG_UI::Gadget> s = MakeGadget(new HG_UI::Switch, {786, 734, 836, 768});
        for (int state : {1, 2, 3}) s->SetBitmap(state, "Gizmos\\Start_1.bmp", kPictureFlags);
        s->click_sound = kClickD;
        s->state = 0;
        SetGadget(s.Get(), kStartSwitch);
    }
    {
        RefPtr<HG_UI::Gadget> b = MakeGadget(new HG_UI::Button, {728, 735, 778, 769});
        for (int state : {1, 3}) b->SetBitmap(state, "Gizmos\\View_Brief.bmp", kPictureFlags);
        b->click_sound = kClickD;
        SetGadget(b.Get(), kBriefingButton);
    }
    const char* support_pictures[3] = {"Gizmos\\Support_Artillery_g.bmp", "Gizmos\\Support_Air_g.bmp",
                                       "Gizmos\\Support_Naval_g.bmp"};
    for (int k = 0; k < 3; ++k) {
        const int left = 844 + 58 * k;
        RefPtr<HG_UI::Gadget> b = MakeGadget(new HG_UI::Button, {left, 734, left + 50, 768});
        for (int state : {0, 1}) b->SetBitmap(state, support_pictures[k], kPictureFlags);
        b->click_sound = kClickD;
        if (!LocalPlayerHasSupport(session ? session->LocalPlayer() : 0, k)) Disable(*b);
        SetGadget(b.Get(), kArtilleryButton + k);
    }
    {
        const std::string world = g_world_base_path.substr(g_world_base_path.find_last_of("\\/") + 1);
        RefPtr<HG_UI::Gadget> j = MakeGadget(new HG_UI::Gadget, {kJumpLeft, kJumpTop, kJumpLeft + kJumpSize, kJumpTop + kJumpSize});
        j->SetBitmap(0, ("JumpMaps\\" + world + "_jump.bmp").c_str(), 0);
        j->state = 0;
        j->manual_state = 1;
        if (!g_options || !g_options->show_minimap) {
            Disable(*j);
            j->hidden = 1;
        }
        SetGadget(j.Get(), kJumpMapGadget);
    }
    {
        RefPtr<HG_UI::TextEdit> chat = new HG_UI::TextEdit;
        chat->SetFont("Times_AA_14");
        chat->SetMaxLength(40);
        chat->SetTextScale(1.0f);
        chat->SetColor(249, 121, 7, 255);
        chat->SetShadow(true);  // as the chat log's lines: readable on bright ground and sky
        chat->SetRect(15, 8, 820, 28);
        Disable(*chat);
        chat->hidden = 1;
        SetGadget(chat.Get(), kChatLine);
    }
    if (session) {
        session->ClearChatLog();
        session->SetChatLogLimit(5);
    }
    next_gadget_id = kFixedGadgets;
    // The map dots, the selection frame, the camera arrow and the soldier slots.
    blue_dot = new HG_Util::Bitmap("Gizmos\\Blue_Dot.bmp", 0);
    red_dot = new HG_Util::Bitmap("Gizmos\\Red_Dot.bmp", 0);
    yellow_dot = new HG_Util::Bitmap("Gizmos\\Yellow_Dot.bmp", 0);
    selection_frame = new HG_Util::Bitmap("Gizmos\\Soldier_Selection.bmp", kPictureFlags);
    camera_arrow = HG_Util::Texture::Load("Gizmos\\Camera_Arrow1.bmp", HG_Util::Texture::kMaskFile);
    for (int i = 0; i < kSlots; ++i) {
        static constexpr int kSlotX[6] = {12, 178, 345, 512, 679, 846};
        const int x = kSlotX[i / 2], y = (i % 2) ? 625 : 589;
        slot_gadgets[i] = MakeGadget(new HG_UI::Gadget, {x, y, x + 166, y + 36});
        slot_gadgets[i]->manual_state = 1;
        slot_unit[i] = -1;
        SetGadget(slot_gadgets[i].Get(), next_gadget_id++);
    }
    // The local side, its group panel; the players set up.
    if (session) set_this_machine_side(session->Players().GetLocalSide());
    BuildGroupPanel();
    if (StrategicLink* link = GetStrategicLink()) {
        link->SetPlayerManagerInput(5);
        link->EnableMapUpdates(true);
    }
    // The first group selected.
    selected_icon = -1;
    selected_group = nullptr;
    selected_slot = -1;
    selected_soldier = nullptr;
    SelectGroupIcon(0);
    BuildSoldierRows();
    // The ambience the options chose.
    stop_music();
    if (!is_music_playing()) {
        const int ambience = g_options ? g_options->ambient_sound : -1;
        if (ambience == 0) play_music("birds.wav");
        else if (ambience == 1) play_music("amb_gunshotsnobirds(lower).wav");
    }
    // Empty queues; the session runs.
    if (session) {
        session->Queue(HG_Net::kPhaseDeployment).Clear();
        session->Queue(HG_Net::kPhaseBattle).Clear();
        session->SetRunning(true);
    }
    // The orders menu and briefing.
    g_orders_menu.Open();
    g_in_game_briefing.Open();
    ScreenType = kScreenTypeBattle;
    if (session) session->GetFrameTimeDelta();
    // The host starts the fade in.
    fade_level = 1.0f;
    fade_running = 0;
    fade_awaited = true;
    opened_networked = session && session->Networked();
    opened_ms = platform::GetClock().TimeMs();
    if (session && !session->IsClient())
        session->Enqueue(new HG_Net::EventStartInGameFade(session->CurrentPhase(), session->NextFrameTurn(), -1));
    // Open.
    set_up = 1;
    all_ended = 0;
    end_sent = 0;
}

void InGameScreen::Close() {
    if (!set_up) return;
    SetRainFalling(false);
    if (g_world_loaded) UnloadWorldFile();
    GameWindowClass::Close();
    hud_font.Release();
    chat_font.Release();
    if (StrategicLink* link = GetStrategicLink()) {
        link->EnableMapUpdates(false);
        link->EndBattle();
    }
    weapon_picture_states.clear();
    for (int i = 0; i < kIcons; ++i) {
        group_icons[i].Release();
        order_icons[i].Release();
        status_lights[i].Release();
        strength_lights[i].Release();
        icon_group[i] = -1;
    }
    for (int i = 0; i < kSlots; ++i) {
        slot_gadgets[i].Release();
        slot_unit[i] = -1;
        row_texts[i].clear();
        for (auto& row : indicators) row[i].Release();
    }
    blue_dot.Release();
    red_dot.Release();
    yellow_dot.Release();
    selection_frame.Release();
    camera_arrow.Release();
    icon_count_ = 0;
    selected_icon = -1;
    selected_group = nullptr;
    selected_slot = -1;
    selected_soldier = nullptr;
    // Nothing of the battle may outlive the screen in the builder or the
    // controller: a build cancelled, its pending orders dropped, no acting unit.
    if (g_order_builder) {
        g_order_builder->Cancel();
        g_order_builder->ClearPending();
    }
    if (g_input_controller) g_input_controller->SetSelectedUnit(nullptr);
    g_orders_menu.acting_unit = nullptr;
    g_orders_menu.Close();
    g_in_game_briefing.Close();
}

// ---------------------------------------------------------------- input

void InGameScreen::HandleKeys(bool* consumed) {
    HG_Net::SessionManager* session = Session();
    if (chat_open) {
        if (EnterPressed()) {
            HG_UI::TextEdit* chat = ChatLine();
            if (chat && !chat->GetText().IsEmpty() && session)
                session->SayChatLine(new HG_Net::Chat(session->LocalPlayer(), chat->GetText(), HG_Net::kChatEveryPlayer));
            if (chat) chat->SetText("", true);
            CloseChat();
        } else if (Pressed(platform::key::kEscape)) {
            CloseChat();
        }
        return;
    }
    if (EnterPressed()) {
        OpenChat();
        return;
    }
    if (battle_over || surrender_requested) return;
    if (Pressed(platform::key::kEscape)) {
        if (g_order_builder) g_order_builder->Cancel();
        end_delay = 0.0f;
        surrender_requested = 1;
        *consumed = true;
    } else if (Pressed(kKeyP) && session) {
        if (session->Paused() && !resume_asked) {
            session->UnpauseGame();
        } else {
            session->PauseGame();
            resume_asked = 0;
        }
    }
}

void InGameScreen::HandleOrderKeys() {
    if (chat_open || ConsoleOpen()) return;
    const soldier* acting = g_input_controller ? g_input_controller->GetSelectedUnit() : nullptr;
    if (!g_order_builder) return;
    // A group that is out takes no order: the key says so rather than
    // doing nothing without a word.
    const bool out = GroupOut(selected_group);
    if (!acting && !out) return;
    static constexpr struct {
        uint8_t key;
        int mode;
    } kKeys[7] = {{kKeyZ, kModeAssault}, {kKeyX, kModeMarch}, {kKeyC, kModeCaution}, {kKeyV, kModeDefend},
                  {kKeyB, kModeSmoke},   {kKeyN, kModeFire},   {kKeyM, kModeDeploy}};
    for (const auto& k : kKeys) {
        if (!Pressed(k.key)) continue;
        if (k.mode == kModeDeploy && !g_deployment_phase) return;
        if (out) {
            g_order_builder->Cancel();
            g_order_builder->RefuseOutGroup(selected_group->index);
            return;
        }
        play_2d_sound(kClickF);
        if (k.mode == kModeDeploy) {
            g_order_builder->Cancel();
            g_order_builder->Begin(kModeDeploy, acting);
        } else if (g_order_builder->IsActive()) {
            g_order_builder->SetMode(k.mode);
        } else {
            g_order_builder->Begin(k.mode, acting);
        }
        return;  // only the first pressed one acts
    }
}

bool InGameScreen::HandleInput(float seconds) {
    // No input while fading.
    if (IsFading()) return false;
    HG_Net::SessionManager* session = Session();
    // The keys first.
    bool consumed = false;
    if (!ConsoleOpen()) HandleKeys(&consumed);
    if (consumed) return true;
    // Paused: only the selected gadget's typing. An unpause on its way
    // counts as done: what is clicked now executes after it.
    if (session && session->Paused() && !resume_asked) {
        const KeyboardStateClass* keys = Keys();
        if (selected_gadget && keys && keys->AnyKeyPressed()) selected_gadget->OnTextInput(keys->GetTypedText());
        return true;
    }
    // The window's gadgets and the order keys.
    GameWindowClass::HandleInput(seconds);
    HandleOrderKeys();
    // Above the panel the mouse gives orders, except on the jump map.
    int x = 0, y = 0;
    if (g_direct_input) g_direct_input->GetMousePosition(&x, &y);
    const bool jump_map = g_options && g_options->show_minimap && x >= kJumpLeft && x <= kJumpLeft + kJumpSize &&
                          y >= kJumpTop && y <= kJumpTop + kJumpSize;
    if (y < kHudTop && !jump_map) return g_order_builder ? g_order_builder->Update(seconds) : false;
    // On the panel, its clicks.
    HandleHudClicks();
    return true;
}

void InGameScreen::HandleHudClicks() {
    HG_Net::SessionManager* session = Session();
    auto clicked = [this](int id) {
        const HG_UI::Gadget* g = GetGadget(unsigned(id));
        return g && g->left_clicked;
    };
    if (clicked(kSurrenderButton) && !battle_over && !surrender_requested) {
        if (g_order_builder) g_order_builder->Cancel();
        surrender_requested = 1;
        end_delay = 0.0f;
    }
    if (clicked(kStartSwitch)) {
        // The other machine may be away: the wait shows now, not when its frame comes.
        if (session && session->Networked()) HG_Net::ShowDeploymentWait(*session);
        if (session) session->StartGame();
        if (HG_UI::Gadget* s = GetGadget(kStartSwitch)) Disable(*s);
    }
    if (clicked(kBriefingButton) && session) {
        session->PauseGame();
        g_briefing_pending = 1;
    }
    for (int k = 0; k < 3; ++k) {
        // Dark while the selected group is out, a support button clicked
        // says why instead of taking the click without a word.
        if (OutSupportClicked(k)) g_order_builder->RefuseOutGroup(selected_group->index);
        if (!clicked(kArtilleryButton + k) || !g_order_builder) continue;
        if (g_order_builder->IsActive()) g_order_builder->Cancel();
        g_order_builder->Begin(kModeArtillery + k, g_input_controller ? g_input_controller->GetSelectedUnit() : nullptr);
    }
    if (clicked(kJumpMapGadget) && g_options && g_options->show_minimap) JumpCamera(last_mouse_x, last_mouse_y);
    for (int i = 0; i < kIcons; ++i)
        if (group_icons[i] && group_icons[i]->left_clicked) OnGroupIconClicked(i);
    for (int i = 0; i < kSlots; ++i)
        if (slot_gadgets[i] && slot_gadgets[i]->left_clicked) OnSoldierSlotClicked(i);
}

bool InGameScreen::OutSupportClicked(int k) const {
    if (!GroupOut(selected_group) || !g_order_builder) return false;
    const HG_UI::Gadget* b = GetGadget(unsigned(kArtilleryButton + k));
    const MouseStateClass* mouse = g_input ? g_input->Mouse() : nullptr;
    if (!b || b->enabled || b->hidden || !mouse || !mouse->WasButtonPressed(0) || !g_direct_input) return false;
    const HG_Net::SessionManager* session = Session();
    if (!LocalPlayerHasSupport(session ? session->LocalPlayer() : 0, k)) return false;
    int x = 0, y = 0;
    g_direct_input->GetMousePosition(&x, &y);
    const HG_Util::Rect& r = b->hit_rect;
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

void InGameScreen::JumpCamera(int x, int y) {
    CameraClass& camera = BattleCamera();
    const kit::V3d eye = camera.GetPosition();
    KitV3d old_ground{eye.x, 0.0f, eye.z};
    GetTerrainHeight(&old_ground);
    const BattleExtents& e = battle_view().Extents();
    KitV3d point{float(x - kJumpLeft) * e.extent_x / float(kJumpSize), 0.0f,
                 float(y - kJumpTop) * e.extent_z / float(kJumpSize)};
    GetTerrainHeight(&point);
    camera.SetPosition(point.x, eye.y - old_ground.y + point.y, point.z);
    // A followed unit's tick would take the eye straight back.
    camera.StopFollowing();
}

bool InGameScreen::ChatTakesKeys() const { return chat_open || (!ConsoleOpen() && EnterPressed()); }

void InGameScreen::TakeChatKeys() {
    if (!ChatTakesKeys() || ConsoleOpen()) return;
    bool consumed = false;
    HandleKeys(&consumed);
    const KeyboardStateClass* keys = Keys();
    if (selected_gadget && keys && keys->AnyKeyPressed()) selected_gadget->OnTextInput(keys->GetTypedText());
}

void InGameScreen::OpenChat() {
    if (chat_open) return;
    HG_UI::TextEdit* chat = ChatLine();
    if (chat) {
        chat->SetText("", true);
        chat->hidden = 0;
        chat->enabled = 1;
        SelectGadget(chat);
    }
    chat_open = 1;
}

void InGameScreen::CloseChat() {
    if (!chat_open) return;
    if (HG_UI::TextEdit* chat = ChatLine()) {
        chat->SetText("", true);
        chat->hidden = 1;
        Disable(*chat);
    }
    SelectGadget(nullptr);
    chat_open = 0;
}

// ---------------------------------------------------------------- update

void InGameScreen::Update(float seconds) {
    HG_Net::SessionManager* session = Session();
    // The window and the phase.
    GameWindowClass::Update(seconds);
    g_deployment_phase = session && session->CurrentPhase() == HG_Net::kPhaseDeployment;
    // The host left before its fade in came: never a black screen over a
    // battle that goes on (alone, or under the box that ends the game).
    if (fade_awaited && opened_networked && session && !session->Networked()) StartInGameFade();
    if (fade_awaited && opened_networked && session && platform::GetClock().TimeMs() - opened_ms >= kOwnFadeAfterMs) {
        // A stalled game's screen time stands still: no fade, the picture at once.
        fade_awaited = false;
        StartFade(false, 0.0f);
    }
    const bool stalled = session && session->Networked() && session->Stalled();
    if (stalled && !stalled_seen) stalled_since_ms = platform::GetClock().TimeMs();
    stalled_seen = stalled;
    // The battle's step ended play (a decision, a surrender, the time limit
    // or the victory hold) on the same turn on every machine; each then waits
    // its own time for the debriefing, and the host's final states are the
    // client's own.
    if (battle_view().PlayEnded()) battle_over = 1;
    // A lost connection leaves for the multiplayer screen.
    if (connection_lost) {
        connection_lost = 0;
        // The battle is left unfinished: its clock stops here, or the next
        // game's deployment would find it running.
        if (session) {
            session->StopClock();
            session->SetPaused(false);
        }
        PopEveryScreen();
        SwitchOrQuit(&BattleScreenLink::PushMultiplayer);
        return;
    }
    if (resume_asked && !(session && session->Paused())) resume_asked = 0;
    // A course's briefing tells the player what the course teaches: it opens
    // by itself at the course's start, as the briefing button opens it.
    if (course_briefing_due && session && g_deployment_phase && !IsFading() && !battle_over) {
        course_briefing_due = 0;
        if (!session->Paused()) session->PauseGame();
        g_briefing_pending = 1;
    }
    // The pause takes a frame's round trip; the briefing waits for it.
    if (g_briefing_pending && session && session->Paused()) {
        if (!battle_over) {
            if (g_order_builder) g_order_builder->Cancel();
            if (g_interface_controller) g_interface_controller->Push(&g_in_game_briefing, 0);
        }
        g_briefing_pending = 0;
    }
    // An order for a group that is out is cancelled, with a word: the
    // orders menu, left open while the group went, still starts one.
    if (GroupOut(selected_group) && g_order_builder && g_order_builder->IsActive()) {
        g_order_builder->Cancel();
        g_order_builder->RefuseOutGroup(selected_group->index);
    }
    // The panel.
    show_distance = g_order_builder && g_order_builder->DistanceShown();
    order_distance = g_order_builder ? g_order_builder->OrderDistance() : 0.0f;
    RefreshPanel();
    // A surrender asks first.
    if (surrender_requested) {
        surrender_requested = 0;
        if (g_interface_controller) g_interface_controller->Push(&g_surrender_box, 0);
        return;
    }
    // The end of the battle.
    if (battle_over) EndOfBattle(seconds);
}

uint32_t InGameScreen::ShownClockMs() const {
    const BattleView view = battle_view();
    if (view.PlayEnded()) return view.PlayEndedMs();
    const HG_Net::SessionManager* session = Session();
    return session ? session->GameTimeMs() : 0;
}

void InGameScreen::EndOfBattle(float seconds) {
    HG_Net::SessionManager* session = Session();
    if (!session) return;
    if (!end_sent) {
        QueueBattleEnd(*session);
        end_sent = 1;
        return;
    }
    if (!all_ended) return;
    // Counted by the tick's length even on the 0 ms ticks of a pause: a
    // battle that ends paused must still reach the debriefing.
    end_delay -= seconds > 0.0f ? seconds : float(session->MsPerTurn()) * 0.001f;
    if (end_delay > 0.0f) return;
    LeaveForDebriefing();
}

void InGameScreen::LeaveForDebriefing() {
    // Play ended on the turn the battle was over (Update).
    HG_Net::SessionManager* session = Session();
    if (session) {
        if (session->Paused()) session->UnpauseGame();
        session->StopClock();
    }
    CloseChat();
    PopEveryScreen();
    SwitchOrQuit(&BattleScreenLink::PushDebriefing);
}

// ---------------------------------------------------------------- render

void InGameScreen::Render() {
    // The base draws the background and gadgets; the fade comes last, over
    // the HUD's texts.
    const float level = fade_level;
    const uint8_t running = fade_running;
    fade_level = 0.0f;
    fade_running = 0;
    GameWindowClass::Render();
    fade_level = level;
    fade_running = running;
    DrawHud();
    DrawVictoryHoldCountdown();
    DrawChatLog();
    DrawWaitingLine();
    if (IsFading()) DrawFade();
}
