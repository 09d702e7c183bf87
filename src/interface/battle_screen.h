// battle_screen.h -- InGameScreen: the screen of a battle, from deployment to
// the end.
//
// The 3D battlefield fills the window above the HUD plate along the bottom
// (y 553 to 768). The screen takes the keys (the order keys, pause, chat,
// surrender), hands clicks either to its HUD or to the order builder, starts
// the battle, opens the in-battle briefing, the orders menu and the
// surrender box, keeps the HUD panels current and runs the end of the
// battle: the final synchronisation and end-of-battle events, the delay and
// the switch to the debriefing.
//
// Everything that concerns both machines goes through the session as an
// event; the end is decided only from lockstep state (game time, the decided
// flag, the victory-location holders, the time limit and the aid flags), so
// both machines end on one turn. Selection, HUD, chat line and camera stay
// on this machine.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "battle/options.h"
#include "ui/game_window.h"
#include "util/font.h"
#include "util/refptr.h"
#include "util/texture.h"

class soldier;
class full_group;
namespace HG_UI {
class TextEdit;
}
namespace HG_Net {
class SessionManager;
}

// The screens that follow the battle live above this library; start-up
// registers them here. With none registered (a test's battle screen), a
// switch to either ends the run as closing the window does.
class BattleScreenLink {
public:
    virtual ~BattleScreenLink() = default;
    virtual void PushDebriefing() = 0;
    virtual void PushMultiplayer() = 0;
};

// Not owned; nullptr withdraws.
void SetBattleScreenLink(BattleScreenLink* link);
BattleScreenLink* GetBattleScreenLink();

// Shared with the orders menu and the HUD.
extern uint8_t g_briefing_pending;        // the briefing button asked for the briefing
extern uint8_t g_deployment_phase;        // the session is in phase 3

class InGameScreen final : public GameWindowClass {
public:
    enum FixedGadget {
        kSurrenderButton = 0, kStartSwitch, kBriefingButton, kArtilleryButton, kAirButton, kNavalButton,
        kJumpMapGadget, kChatLine, kFixedGadgets
    };
    static constexpr int kIcons = 20;
    static constexpr int kSlots = 12;
    static constexpr int kHudTop = 553;
    static constexpr int kJumpLeft = 839, kJumpTop = 5, kJumpSize = 180;

    InGameScreen();
    ~InGameScreen() override;

    bool HandleInput(float seconds) override;
    void Render() override;
    void Update(float seconds) override;
    void Open() override;
    void Close() override;

    // From the session's handlers and the network abort.
    void OnSurrender() { battle_over = 1; }
    void OnEndBattle() { all_ended = 1; }
    void StartInGameFade() {
        if (!fade_awaited) return;
        fade_awaited = false;
        StartFade(false, 0.4f);
    }
    void OnConnectionLost() { connection_lost = 1; }

    // Selection (the HUD's icons and slots, the camera's [ key, a click on a
    // unit in the 3D view).
    void SelectSoldier(int unit_index);
    void SelectGroupIcon(int icon);
    void DeselectGroup();
    void SelectGroupByIndex(int group_index);
    void OnGroupIconClicked(int icon);
    void OnSoldierSlotClicked(int slot);
    void OpenChat();
    void CloseChat();
    // Whether this tick's keys are the chat line's: it is open, or its key
    // opens it now. A pop-up over the screen then leaves every key alone.
    bool ChatTakesKeys() const;
    // The chat line's keys and typed text, for a pop-up that holds the cursor.
    void TakeChatKeys();

    // The panels (battle_hud.cpp).
    void BuildGroupPanel();
    void BuildSoldierRows();
    void RefreshPanel();
    void DrawHud();
    void DrawVictoryHoldCountdown();
    void DrawChatLog();
    void DrawOrderNotice(HG_Util::Font& font);
    // "Waiting for" and the other player's name once the battle has stood
    // still for the other machine 3 s; "" otherwise.
    std::string WaitingLine() const;
    void DrawWaitingLine();

    // The acting unit as the selection rule gives it (also handed to the
    // input controller and the orders menu).
    const soldier* ActingUnit() const;
    const full_group* SelectedGroup() const { return selected_group; }
    int IconGroup(int icon) const { return icon >= 0 && icon < kIcons ? icon_group[icon] : -1; }
    int SlotUnit(int slot) const { return slot >= 0 && slot < kSlots ? slot_unit[slot] : -1; }
    int IconCount() const { return icon_count_; }
    HG_UI::Gadget* IconGadget(int icon) const { return icon >= 0 && icon < kIcons ? group_icons[icon].Get() : nullptr; }
    HG_UI::Gadget* OrderIconGadget(int i) const { return i >= 0 && i < kIcons ? order_icons[i].Get() : nullptr; }
    HG_UI::Gadget* StatusGadget(int i) const { return i >= 0 && i < kIcons ? status_lights[i].Get() : nullptr; }
    HG_UI::Gadget* StrengthGadget(int i) const { return i >= 0 && i < kIcons ? strength_lights[i].Get() : nullptr; }
    HG_UI::Gadget* SlotGadget(int slot) const { return slot >= 0 && slot < kSlots ? slot_gadgets[slot].Get() : nullptr; }
    enum Indicator { kMorale, kHealth, kGrenade, kSmokeGrenade, kAntiTank, kWeaponPicture, kAmmunition, kIndicators };
    HG_UI::Gadget* IndicatorGadget(int slot, int which) const {
        return slot >= 0 && slot < kSlots && which >= 0 && which < kIndicators ? indicators[which][slot].Get() : nullptr;
    }
    const std::string& RowText(int slot) const { return row_texts[slot]; }
    // This machine's side (the options' one source).
    int LocalSide() const { return this_machine_side(); }
    int WeaponPictureState(int picture) const;
    HG_UI::TextEdit* ChatLine() const;
    // The session the screen works with (the program's session manager).
    static HG_Net::SessionManager* Session();

    // State, in the record's order.
    int next_gadget_id = kFixedGadgets;
    float spare = 0.0f;
    float end_delay = 1.0f;
    uint8_t show_distance = 0;
    float order_distance = 0.0f;
    int selected_icon = -1;
    const full_group* selected_group = nullptr;
    int selected_slot = -1;
    const soldier* selected_soldier = nullptr;
    uint8_t battle_over = 0;
    uint8_t surrender_requested = 0;
    uint8_t connection_lost = 0;
    // The screen opens black until the host's fade in executes; in a
    // network game whose frames stand still (the other gone, or slow) it
    // fades in by itself after kOwnFadeAfterMs, and at once once the game
    // has ended.
    bool fade_awaited = false;
    bool opened_networked = false;
    uint32_t opened_ms = 0;
    static constexpr uint32_t kOwnFadeAfterMs = 2000;
    uint8_t all_ended = 0;
    uint8_t end_sent = 0;
    uint8_t chat_open = 0;
    // The briefing's OK has asked for the unpause, which takes a frame's
    // round trip: until it executes the panel takes clicks as if it had,
    // so that a START clicked at once is not lost.
    uint8_t resume_asked = 0;
    // A training course shows its briefing by itself once, when the screen
    // has faded in on the course's deployment.
    uint8_t course_briefing_due = 0;
    // Standing still for the other machine's frame since this clock time
    // (the real clock: a stalled tick passes no game time).
    bool stalled_seen = false;
    uint32_t stalled_since_ms = 0;
    static constexpr uint32_t kWaitingLineAfterMs = 3000;

    // The panel (battle_hud.cpp).
    RefPtr<HG_Util::Bitmap> blue_dot, red_dot, yellow_dot, selection_frame;
    RefPtr<HG_Util::Texture> camera_arrow;
    int icon_group[kIcons];
    RefPtr<HG_UI::Gadget> group_icons[kIcons], order_icons[kIcons], status_lights[kIcons], strength_lights[kIcons];
    int slot_unit[kSlots];
    RefPtr<HG_UI::Gadget> slot_gadgets[kSlots];
    RefPtr<HG_UI::Gadget> indicators[kIndicators][kSlots];
    std::string row_texts[kSlots];
    std::string group_name, group_subtitle;
    RefPtr<HG_Util::Font> hud_font, chat_font;
    std::map<int, int> weapon_picture_states;

    // The clock the panel shows, in ms of game time: the session's, held at
    // the time play ended once it has.
    uint32_t ShownClockMs() const;

private:
    void HandleKeys(bool* consumed);
    void HandleOrderKeys();
    void HandleHudClicks();
    // A left click this tick on support button k, dark only because the
    // selected group is out.
    bool OutSupportClicked(int k) const;
    void JumpCamera(int x, int y);
    void EndOfBattle(float seconds);
    void LeaveForDebriefing();
    void ApplyActingUnitRule();
    void FollowActingUnit();
    bool OrdersMenuOnTop() const;
    void PushOrdersMenu();
    void FillSlots();
    int SlotOfUnit(int unit_index) const;
    void DrawJumpMap();
    void DrawCameraArrow(float cx, float cy, float degrees);

    int icon_count_ = 0;
};

// What a machine queues once its battle is over: the units' final states
// (only a network host, or a networked machine whose connection is gone),
// then its end-of-battle event.
void QueueBattleEnd(HG_Net::SessionManager& session);

// The weapon slot a soldier's card shows: the active one, except that a man
// throwing a grenade or with bare hands shows the first weapon he carries.
int CardWeaponSlot(const soldier& u);
// The card's line of a weapon's rounds of every kind but the one shown
// beside its ammunition picture ("HE 6"), empty when it has no others.
std::string OtherRoundsText(const soldier& u, int slot, int shown_kind);
// Where a card's weapon name goes, for a man of a group that is out.
inline constexpr const char* kCardOutText = "OUT OF THE BATTLE";

// Whether the player still has support of the kind of support button 0..2
// (artillery: kinds 0..3, air: 5..8, naval: 4).
bool LocalPlayerHasSupport(int player, int button);

// The one battle screen.
extern InGameScreen g_in_game_screen;
