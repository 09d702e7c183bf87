// game_screen.cpp -- battle setup's controls, list, proceed and leaving.
#include "game/battle_life.h"
#include "screens/game_screen.h"

#include <algorithm>

#include "battle/battle_view.h"
#include "battle/roster.h"
#include "battle/scenario_files.h"
#include "net/checksums.h"
#include "net/messages.h"
#include "net/session_events.h"
#include "net/session_manager.h"
#include "platform/paths.h"
#include "screens/front_end.h"
#include "screens/message_box.h"
#include "screens/network_abort.h"
#include "screens/screen_kit.h"
#include "ui/console_commands.h"
#include "ui/interface_controller.h"
#include "ui/text_edit.h"
#include "util/audio.h"
#include "util/hgstring.h"
#include "screens/screens_local.h"

// Lets the player pick a scenario or save and its settings, then leads on to force purchase, the
// map preview or back. The shared options are the model: Open builds the gadgets and list, clicks
// in HandleInput write to the options, and SyncGadgets copies them back to the gadgets, the
// players' sides and the session's timing. Leaving takes two steps: a click starts a fade and sets
// a goal flag, and Update changes screens once the timer has run out. On a network client the list
// and settings only show the host's choice.
GameScreen g_game_screen;

// The two mirrors repeat the time limit and speed of the options in static form; SetSessionTiming
// reads them, so whoever changes a setting updates its mirror first.
int32_t GameScreen::timeLimitMirror = 0;
int32_t GameScreen::speedMirror = 1;
// Per stepped control, 0 means the next click counts up and 1 means it counts down. Being static,
// the values outlive a visit to the screen.
int32_t GameScreen::directions[4] = {0, 0, 0, 0};

namespace {

using HG_Util::Rect;
using front::Picture;

// The saved-games switch: NEW left of this column, SAVED from it on.
constexpr int kSavedHalfLeft = 746;
constexpr int kTextCorrupt = 18;  // "The selected scenario file is corrupt and cannot be used."

// The corrupt text with the file it means, so the player knows which to mend.
HG_Util::String CorruptScenarioText() {
    HG_Util::String text = LoadResourceString(kTextCorrupt);
    if (g_options) text = text + " File: " + g_options->GetScenarioFileName();
    return text;
}

// Indexed by gadget id, each as left, top, right, bottom in the 1024 by 768 picture; the order
// here has to follow the ids.
constexpr Rect kGameRects[21] = {
    {163, 308, 315, 452}, {474, 633, 583, 737}, {676, 640, 817, 705}, {473, 515, 881, 578}, {82, 236, 169, 303},
    {314, 239, 401, 306}, {32, 657, 109, 736},  {908, 655, 991, 739}, {906, 537, 989, 621}, {343, 445, 394, 476},
    {343, 506, 394, 537}, {343, 568, 394, 599}, {343, 632, 394, 663}, {542, 121, 906, 454}, {189, 38, 288, 201},
    {330, 696, 360, 716}, {362, 728, 385, 745}, {327, 728, 350, 745}, {468, 142, 489, 187}, {468, 197, 489, 242},
    {322, 344, 407, 413}};

using screens_local::Options;


using screens_local::Session;

using screens_local::Networked;
using screens_local::PlayerManager;

// The order matches kAid1 to kAid4, so callers pass id - kAid1. The index is not checked and must
// be 0 to 3.
uint8_t* AidFlag(AIOptionsC& o, int i) {
    uint8_t* flags[4] = {&o.morale_off, &o.fixed_skills, &o.show_all_units, &o.victory_hold};
    return flags[i];
}

// A saved operation or campaign: its settings come from the save.
bool SavedOperation(const AIOptionsC& o) { return o.saved_game && (o.mission_type == 1 || o.mission_type == 2); }

// An index outside 0 to 3 becomes 3, for which TimeLimitMs answers no limit.
void SetTimeLimitIndex(AIOptionsC& o, int32_t i) { o.time_limit = i >= 0 && i <= 3 ? i : 3; }
void SetMissionType(AIOptionsC& o, int32_t t) { o.mission_type = t >= 0 && t <= 3 ? t : 0; }

// The player facing the local one: the remote player, or the computer.
int OtherPlayer() {
    // Without a player manager the answer is 1, the index a network client has as local player.
    HG_Battle::CPlayerManager* pm = PlayerManager();
    if (!pm) return 1;
    return pm->IsNetworked() ? pm->GetRemotePlayerIndex() : pm->GetComputerPlayerIndex();
}

void NoClick(HG_UI::Gadget* g) {
    if (!g) return;
    front::Disable(g);
    g->click_sound = HG_Util::String();
}

}  // namespace

GameScreen::GameScreen() : GameWindowClass(false) { window_flags = kFlagOpaque | kFlagCursor; }

GameScreen::~GameScreen() = default;

// Indices 0, 1 and 2 are 15, 30 and 45 minutes in milliseconds (15 * 60 * 1000 = 900000); -1
// stands for an open battle.
int32_t GameScreen::TimeLimitMs(int32_t index) {
    switch (index) {
        case 0: return 900000;
        case 1: return 1800000;
        case 2: return 2700000;
        default: return -1;
    }
}

// Speed 0 gives 50 ms a turn, or 20 turns a second, and speed 2 gives 100 ms, or 10 a second;
// other values fall to 67 ms, about 15 a second.
int32_t GameScreen::MsPerTurn(int32_t speed) { return speed == 0 ? 50 : speed == 2 ? 100 : 67; }

// Walks up and down the four limits and turns on the click after an end is reached: from 0 with
// direction 0 the clicks give 1, 2, 3, 2, 1, 0, 1. At 3 the direction flips and the same click
// already returns 2, so no click is spent on turning alone.
int32_t GameScreen::StepTimeLimit(int32_t state, int32_t* direction) {
    if (*direction == 0) {
        if (state >= 3) {
            *direction = 1;
            return state - 1;
        }
        return state + 1;
    }
    if (state <= 0) {
        *direction = 0;
        return state + 1;
    }
    return state - 1;
}

// Unlike StepTimeLimit this turns on arriving at an end: from 0 counting up, the clicks give 1, 2,
// 1, 0, and the direction is already down when 2 is returned.
int32_t GameScreen::StepThree(int32_t state, int32_t* direction) {
    if (*direction == 0) {
        ++state;
        if (state >= 2) *direction = 1;
        return state;
    }
    --state;
    if (state <= 0) *direction = 0;
    return state;
}

// The widest glyph serves as the row height, 16 without a font. Drawing and the click on the list
// both add 1 to it, and must go on doing so alike or a click picks another row than the one seen.
int GameScreen::RowPitch() const { return listFont ? listFont->MaxGlyphWidth() : 16; }

void GameScreen::SetSessionTiming() const {
    if (HG_Net::SessionManager* s = Session()) {
        s->SetTimeLimit(TimeLimitMs(timeLimitMirror));
        s->SetMsPerTurn(MsPerTurn(speedMirror));
    }
}

void GameScreen::Open() {
    if (set_up) return;
    GameWindowClass::Open();
    ScreenType = kScreenTypeBattleSetup;
    // A battle still loaded, such as one read for the map preview, is ended before a new choice is
    // made.
    if (battle_view().Loaded()) EndGameBattle(SessionBattleTurn());
    if (PlayerManager() && !PlayerManager()->IsNetworked()) PlayerManager()->CreatePlayers();
    listFont = front::LoadFont("Times_AA_14");
    // The object is global and opens many times; a flag left from the last departure would make
    // Update leave again at once.
    leaving = goProceed = goBack = goMap = false;
    leaveTimer = 0.0f;
    abortToLobby = false;
    isClient = PlayerManager() && PlayerManager()->GetLocalPlayerIndex() == 1;
    AIOptionsC& o = Options();
    timeLimitMirror = o.time_limit;
    speedMirror = o.game_speed;
    // Type 3 has no place among the three choices of the mission control, so it is shown and
    // stored as 0.
    if (o.mission_type == 3) o.mission_type = 0;

    SetPicture(0, "GameScreen\\Scenario_Selection.bmp", 0);
    pictures[0]->dest = Rect{0, 0, 1024, 768};
    pictures[0]->dirty = 1;
    SetGadget(front::MakePlain(kGameRects[kRealism], 6,
                               {{0, "Gizmos\\Realism_0.bmp"},
                                {1, "Gizmos\\Realism_25.bmp"},
                                {2, "Gizmos\\Realism_50.bmp"},
                                {3, "Gizmos\\Realism_75.bmp"}})
                  .Get(),
              kRealism);
    SetGadget(front::MakePlain(kGameRects[kTimeLimit], 4,
                               {{1, "Gizmos\\Timer_30.bmp"}, {2, "Gizmos\\Timer_45.bmp"}, {3, "Gizmos\\Timer_Open.bmp"}},
                               {"ClickA.wav"})
                  .Get(),
              kTimeLimit);
    // A client's switch is disabled (states 2 and 3) and still shows the
    // host's choice.
    RefPtr<HG_UI::Switch> saved = front::MakeSwitch(
        kGameRects[kSavedGames], {{1, "Gizmos\\save_game_1.bmp"}, {3, "Gizmos\\save_game_1.bmp"}}, {"ClickC.wav"});
    // This switch and the mission control take their state from the options here, because
    // SyncGadgets leaves both alone.
    saved->state = o.saved_game ? 1 : 0;
    SetGadget(saved.Get(), kSavedGames);
    RefPtr<HG_UI::Gadget> mission = front::MakePlain(
        kGameRects[kMissionType], 3, {{1, "Gizmos\\Mission_Operation.bmp"}, {2, "Gizmos\\Mission_Campaign.bmp"}},
        {"ClickC.wav"});
    mission->state = o.mission_type;
    SetGadget(mission.Get(), kMissionType);
    SetGadget(front::MakePlain(kGameRects[kAlliedExperience], 3,
                               {{0, "Gizmos\\A_Recruit_Pos.bmp"}, {1, "Gizmos\\A_Vet_Pos.bmp"}, {2, "Gizmos\\A_Exp_Pos.bmp"}},
                               {"MouseClick.wav"})
                  .Get(),
              kAlliedExperience);
    SetGadget(front::MakePlain(kGameRects[kGermanExperience], 3,
                               {{0, "Gizmos\\G_Recruit_Pos.bmp"}, {1, "Gizmos\\G_Vet_Pos.bmp"}, {2, "Gizmos\\G_Exp_Pos.bmp"}},
                               {"MouseClick.wav"})
                  .Get(),
              kGermanExperience);
    if (isClient) {
        NoClick(GetGadget(kSavedGames));
        NoClick(GetGadget(kMissionType));
    }

    // A client's campaign folder came with the host's settings.
    if (!isClient) o.campaign_name = HG_Util::String();
    // FillList fills from the options as they stand, so the saved-games and mission settings have
    // to be final by now.
    selectedIndex = firstVisibleRow = scenarioCount = 0;
    FillList();
    if (isClient) {
        SelectHostsChoice();
    } else if (!o.scenario_name.IsEmpty()) {
        // Finds the scenario chosen on the last visit and scrolls so that it is at worst the last
        // visible row. When no entry has that name, row 0 stays selected.
        for (int i = 0; i < scenarioCount; ++i) {
            if (scenarioNames[i] != o.scenario_name.str()) continue;
            selectedIndex = i;
            if (i >= firstVisibleRow + kVisibleRows) firstVisibleRow = i - (kVisibleRows - 1);
            break;
        }
    }

    const front::Sounds back{"ClickD.wav", "highbeep.wav"};
    SetGadget(front::MakeButton(kGameRects[kBack], {{1, "Gizmos\\A_cable_1.bmp"}, {2, "Gizmos\\A_cable_1.bmp"}}, back).Get(),
              kBack);
    SetGadget(front::MakeButton(kGameRects[kProceed],
                                {{1, "Gizmos\\B_cable_1.bmp"}, {2, "Gizmos\\B_cable_1.bmp"}, {3, "Gizmos\\B_cable_2.bmp"}},
                                back)
                  .Get(),
              kProceed);
    SetGadget(front::MakeButton(kGameRects[kViewMap],
                                {{1, "Gizmos\\B_cable_1.bmp"}, {2, "Gizmos\\B_cable_1.bmp"}, {3, "Gizmos\\B_cable_2.bmp"}},
                                back)
                  .Get(),
              kViewMap);
    // Needs the proceed and map buttons created just above. ApplySelection comes before
    // SyncGadgets because choosing a save loads its settings into the options.
    UpdateListButtons();
    ApplySelection();

    for (int i = kAid1; i <= kAid4; ++i)
        SetGadget(front::MakeSwitch(kGameRects[i], {{1, "Gizmos\\Red_Button_1.bmp"}, {3, "Gizmos\\Red_Button_1.bmp"}},
                                    {"ClickD.wav"})
                      .Get(),
                  i);
    SetGadget(front::MakePlain(kGameRects[kList], 1, {}, {"quickstatic.wav"}).Get(), kList);
    SetGadget(front::MakeSwitch(kGameRects[kSide],
                                {{0, "Gizmos\\Side_Selection_0.bmp"},
                                 {2, "Gizmos\\Side_Selection_0.bmp"},
                                 {1, "Gizmos\\Side_Selection_1.bmp"},
                                 {3, "Gizmos\\Side_Selection_1.bmp"}},
                                {"ClickA.wav"})
                  .Get(),
              kSide);
    front::TextStyle level;
    level.alignment = 1;
    level.max_length = 1;
    SetGadget(front::MakeText(kGameRects[kLevel], level, "", false).Get(), kLevel);
    SetGadget(front::MakeButton(kGameRects[kLevelPlus], {{1, "Gizmos\\Plus_Down.bmp"}}, {"ClickD.wav"}).Get(), kLevelPlus);
    SetGadget(front::MakeButton(kGameRects[kLevelMinus], {{1, "Gizmos\\Minus_Down.bmp"}}, {"ClickD.wav"}).Get(), kLevelMinus);
    SetGadget(front::MakeButton(kGameRects[kListUp], {{1, "Gizmos\\Up_Arrow_2.bmp"}}, {"ClickD.wav"}).Get(), kListUp);
    SetGadget(front::MakeButton(kGameRects[kListDown], {{1, "Gizmos\\Down_Arrow_2.bmp"}}, {"ClickD.wav"}).Get(), kListDown);
    RefPtr<HG_UI::Gadget> speed =
        front::MakePlain(kGameRects[kSpeed], 3, {{0, "Gizmos\\GS_Low.bmp"}, {2, "Gizmos\\GS_High.bmp"}}, {"ClickC.wav"});
    // Only a starting value: SyncGadgets replaces it with the speed in the options.
    speed->state = 1;
    SetGadget(speed.Get(), kSpeed);
    // These gadgets are shut off for a client here; the settings themselves are disabled in
    // SyncGadgets. Back, proceed and the map view are left out of both.
    if (isClient)
        for (int i : {int(kList), int(kLevelPlus), int(kLevelMinus), int(kListUp), int(kListDown)}) NoClick(GetGadget(unsigned(i)));

    // Comes after the last SetGadget, since a gadget that does not exist yet would be skipped and
    // keep its starting state.
    SyncGadgets();
    SetSessionTiming();
    StartFade(false, 0.4f);
    set_up = 1;
}

void GameScreen::Close() {
    if (!set_up) return;
    GameWindowClass::Close();
    listFont.Release();
}

void GameScreen::FillList() {
    // Folders are listed from the type's own folder, whatever operation a
    // client's settings already name.
    AIOptionsC o = Options();
    // Cleared on the local copy only; the shared options keep the names they hold.
    o.campaign_name = HG_Util::String();
    o.received_scenario = HG_Util::String();
    // A new operation or campaign is a folder of its own, while single battles and all saves are
    // listed as files.
    const bool folders = !o.saved_game && (o.mission_type == 1 || o.mission_type == 2);
    const HG_Util::String pattern = o.GetSearchPattern();
    std::string prefix = (o.saved_game && (o.mission_type == 1 || o.mission_type == 2) ? o.GetSaveFolder()
                                                                                        : o.GetScenarioFolder())
                             .str();
    while (!prefix.empty() && prefix.back() == '\\') prefix.pop_back();
    scenarioCount = 0;
    if (pattern.IsEmpty()) return;
    const platform::PathScope scope = scope_for_game_path(pattern);
    for (const std::string& name : platform::ListFolder(pattern.str(), scope, folders)) {
        // The names go into a fixed array, so entries past its size are left out.
        if (scenarioCount >= kMaxEntries) break;
        if (!folders) {
            const size_t dot = name.rfind('.');
            // Only the last extension is cut: "Hill.scn" is listed as "Hill" and "Hill.2.scn" as
            // "Hill.2".
            scenarioNames[scenarioCount++] = dot == std::string::npos ? name : name.substr(0, dot);
            continue;
        }
        if (name == "." || name == "..") continue;
        // A folder counts only when it holds a scenario of its own name: for "North" the file
        // North\North.scn must exist below the type's folder.
        const std::string scn = prefix + "\\" + name + "\\" + name + ".scn";
        if (platform::PathExists(scn, scope)) scenarioNames[scenarioCount++] = name;
    }
}

void GameScreen::SelectHostsChoice() {
    // The host's settings name a save of this machine for a saved operation
    // (the one of the same battle), else the scenario itself.
    const AIOptionsC& o = Options();
    const std::string chosen = (SavedOperation(o) ? o.save_name : o.scenario_name).str();
    if (chosen.empty()) return;
    // When the name is not found, the distance equals scenarioCount, which the next test takes as
    // missing.
    int32_t at = int32_t(std::find(scenarioNames, scenarioNames + scenarioCount, chosen) - scenarioNames);
    if (at == scenarioCount) {
        // Its files came from the host: this machine's folder lacks it, the
        // list shows it all the same.
        if (scenarioCount < kMaxEntries) ++scenarioCount;
        // With room left this is the row just added; in a full list the last entry gives way to
        // the host's choice.
        at = scenarioCount - 1;
        scenarioNames[at] = chosen;
    }
    selectedIndex = at;
    if (at >= firstVisibleRow + kVisibleRows) firstVisibleRow = at - (kVisibleRows - 1);
}

void GameScreen::ApplySelection() {
    // A client shows the host's choice; nothing here changes its settings.
    if (isClient) return;
    AIOptionsC& o = Options();
    // An empty list clears the names, so no scenario of the previous list stays chosen behind it.
    if (scenarioCount == 0) {
        o.scenario_name = HG_Util::String();
        o.campaign_name = HG_Util::String();
        return;
    }
    // scenarioNames is indexed next, and the row may come from a list that has since been
    // refilled.
    selectedIndex = std::clamp(selectedIndex, 0, scenarioCount - 1);
    const std::string& entry = scenarioNames[selectedIndex];
    if (SavedOperation(o)) {
        // Loading a save replaces the options as a whole, so the type is held here and written
        // back afterwards together with the saved switch and the name.
        const int32_t type = o.mission_type;
        o.save_name = entry;
        o.LoadScenarioOptions(o.GetSaveFileName().c_str());
        // The list shows this folder's saves: the chosen one stays chosen.
        o.mission_type = type;
        o.saved_game = 1;
        o.save_name = entry;
        return;
    }
    // Leaves no name of an earlier chosen save in place for a new battle.
    o.save_name = "default";
    o.scenario_name = entry;
    // For types 1 and 2 the folder name carries its separator, "North" becoming "North\"; a single
    // battle has none.
    o.campaign_name = o.mission_type == 1 || o.mission_type == 2 ? HG_Util::String(entry + "\\") : HG_Util::String();
}

void GameScreen::SyncGadgets() {
    AIOptionsC& o = Options();
    // Once a saved operation has supplied a scenario, its settings belong to the save and the
    // controls below are disabled.
    const bool locked = SavedOperation(o) && !o.scenario_name.IsEmpty();
    int clear = 0;
    // Realism is the number of aid flags that are clear, 0 to 4: with one flag set the gauge
    // stands at 3.
    for (int i = 0; i < 4; ++i) clear += *AidFlag(o, i) ? 0 : 1;
    if (HG_UI::Gadget* g = GetGadget(kRealism)) g->state = clear;
    if (HG_UI::Gadget* g = GetGadget(kTimeLimit)) {
        g->state = o.time_limit;
        timeLimitMirror = o.time_limit;
    }
    if (HG_UI::Gadget* g = GetGadget(kAlliedExperience)) g->state = o.GetExperience(0);
    if (HG_UI::Gadget* g = GetGadget(kGermanExperience)) g->state = o.GetExperience(1);
    for (int i = 0; i < 4; ++i)
        if (HG_UI::Gadget* g = GetGadget(unsigned(kAid1 + i))) g->state = *AidFlag(o, i) ? 1 : 0;
    if (HG_UI::Gadget* g = GetGadget(kSide)) {
        HG_Battle::CPlayerManager* pm = PlayerManager();
        // Only a side of 0 or 1 is passed on, and the two players are set together as side and 1 -
        // side, so they end up opposed. With another value the gadget shows 0 and the players keep
        // their sides.
        if (o.local_side == 0 || o.local_side == 1) {
            g->state = o.local_side;
            if (pm) {
                pm->SetPlayerSide(pm->GetLocalPlayerIndex(), o.local_side);
                pm->SetPlayerSide(OtherPlayer(), 1 - o.local_side);
            }
        } else {
            g->state = 0;
        }
    }
    if (auto* t = static_cast<HG_UI::TextEdit*>(GetGadget(kLevel))) t->SetText(std::to_string(o.combat_level), true);
    if (HG_UI::Gadget* g = GetGadget(kSpeed)) {
        g->state = o.game_speed;
        speedMirror = o.game_speed;
    }
    const bool enabled = !locked && !isClient;
    for (int i : {int(kTimeLimit), int(kAlliedExperience), int(kGermanExperience), int(kAid1), int(kAid2), int(kAid3),
                  int(kAid4), int(kSide), int(kLevel), int(kSpeed)}) {
        // The level only ever shows; it is never edited.
        front::SetEnabled(GetGadget(unsigned(i)), enabled && i != kLevel);
    }
    // Last, because it reads the two mirrors refreshed above.
    SetSessionTiming();
}

void GameScreen::UpdateListButtons() {
    // An empty list leaves nothing to proceed with or to preview.
    front::SetEnabled(GetGadget(kProceed), scenarioCount > 0);
    front::SetEnabled(GetGadget(kViewMap), scenarioCount > 0);
}

// Run when the mission type or the saved switch changes. The order matters: the list is filled
// first, its first row is then applied to the options, and only after that do the gadgets copy the
// options.
void GameScreen::RebuildList() {
    if (!isClient) Options().campaign_name = HG_Util::String();
    selectedIndex = firstVisibleRow = scenarioCount = 0;
    FillList();
    UpdateListButtons();
    ApplySelection();
    SyncGadgets();
}

void GameScreen::StartLeaving() {
    leaving = true;
    // Slightly longer than the 0.4 s fade, so the picture is dark before Update changes screens.
    leaveTimer = 0.5f;
    StartFade(true, 0.4f);
}

// Gadgets are synchronised even for a mere change of row, since the row may be a save that brings
// other settings.
void GameScreen::SelectRow(int32_t row) {
    selectedIndex = row;
    ApplySelection();
    SyncGadgets();
}

void GameScreen::Proceed() {
    // Checked before anything starts, so with an unusable file the screen stays up and the player
    // can choose again.
    if (!scenario_file_is_complete()) {
        ShowMessageBox(CorruptScenarioText(), kMessageBoxOk, nullptr, nullptr);
        return;
    }
    HG_Net::SessionManager* session = Session();
    const bool connected_client = session && session->IsClient();
    // Alone, as a client or without a session there is nobody to send settings to, and the screen
    // simply leaves.
    if (!Networked() || connected_client || !session) {
        StartLeaving();
        return;
    }
    const AIOptionsC& o = Options();
    const HG_Util::String file = o.GetScenarioFileName();
    uint8_t checksum = 0;
    // Read before StartLeaving, so a file that cannot be read ends the game instead of sending the
    // client on without its scenario.
    if (!HG_Net::ChecksumFile(file.str(), &checksum, scope_for_game_path(file))) {
        // The client is told before the game ends on both; the box's OK aborts.
        session->EndGameForFault(HG_Net::MakeFileErrorText(file.str()));
        return;
    }
    StartLeaving();
    // The settings and checksum are queued ahead of the event that moves the game on to force
    // purchase, so they come first in the queue.
    session->Enqueue(new HG_Net::ScenarioData(o, checksum));
    session->Enqueue(
        new HG_Net::EventProceedToTaskForce(session->CurrentPhase(), session->NextFrameTurn(), HG_Net::kNoPlayer));
}

bool GameScreen::HandleInput(float seconds) {
    // Ignoring input during the fade keeps a second click from adding another goal or restarting
    // the timer.
    if (leaving) return false;
    const bool consumed = GameWindowClass::HandleInput(seconds);
    AIOptionsC& o = Options();
    const int mouse_x = last_mouse_x, mouse_y = last_mouse_y;
    // The loop ends with the first click that starts leaving, so at most one departure is begun in
    // a frame.
    for (int id = 1; id <= kSpeed && !leaving; ++id) {
        if (!front::Clicked(*this, unsigned(id))) continue;
        HG_UI::Gadget* g = GetGadget(unsigned(id));
        switch (id) {
            case kTimeLimit: {
                g->state = StepTimeLimit(g->state, &directions[kTimeDirection]);
                timeLimitMirror = g->state;
                if (HG_Net::SessionManager* s = Session()) s->SetTimeLimit(TimeLimitMs(timeLimitMirror));
                SetTimeLimitIndex(o, g->state);
                break;
            }
            case kSavedGames: {
                // NEW and SAVED are the switch's two halves: a click on the
                // half already lit leaves it lit rather than flipping to the
                // other list (the choice is kept from the last visit, so the
                // first click on a reopened screen often hits the lit half).
                const int32_t saved = mouse_x >= kSavedHalfLeft ? 1 : 0;
                g->state = saved;
                g->left_clicked = 0;  // set here: the switch's update would flip it
                if (saved == o.saved_game) break;
                // Stored before the rebuild, because FillList chooses between scenarios and saves
                // by it.
                o.saved_game = saved;
                RebuildList();
                break;
            }
            case kMissionType: {
                // The control is one gadget with three labels told apart by position: x 700 lies
                // in 609 to 743 and gives type 1. Outside the labels the type stays -1.
                int32_t type = -1;
                if (mouse_y >= 515 && mouse_y <= 577) {
                    if (mouse_x >= 473 && mouse_x <= 607) type = 0;
                    else if (mouse_x >= 609 && mouse_x <= 743) type = 1;
                    else if (mouse_x >= 745 && mouse_x <= 881) type = 2;
                }
                if (type == g->state) break;
                g->state = type;
                // The setter turns a -1, as from x 608 between two labels, into type 0, so the
                // options hold a valid type before the list is rebuilt.
                SetMissionType(o, type);
                RebuildList();
                break;
            }
            case kAlliedExperience:
            case kGermanExperience: {
                const int side = id == kAlliedExperience ? 0 : 1;
                g->state = StepThree(g->state, &directions[side == 0 ? kAlliedDirection : kGermanDirection]);
                o.SetExperience(side, g->state);
                break;
            }
            case kBack:
                StartLeaving();
                goBack = true;
                // The other machine learns of the departure through this event; in single player
                // there is nobody to tell.
                if (Networked())
                    if (HG_Net::SessionManager* s = Session())
                        s->Enqueue(new HG_Net::EventPlayerQuit(0, HG_Net::kNoTurn, PlayerManager()->GetLocalPlayerIndex()));
                break;
            case kProceed:
                Proceed();
                // Proceed may have refused the file or ended the game, so the goal is set only if
                // it really started to leave.
                if (leaving) goProceed = true;
                break;
            case kViewMap:
                if (scenario_file_is_complete()) {
                    StartLeaving();
                    goMap = true;
                } else {
                    ShowMessageBox(CorruptScenarioText(), kMessageBoxOk, nullptr, nullptr);
                }
                break;
            // The state read here is the one before the switch flips itself, so the flag gets the
            // opposite: state 0 sets it to 1. The gauge is then counted anew, as in SyncGadgets.
            case kAid1:
            case kAid2:
            case kAid3:
            case kAid4: {
                *AidFlag(o, id - kAid1) = g->state != 1 ? 1 : 0;
                int clear = 0;
                for (int i = 0; i < 4; ++i) clear += *AidFlag(o, i) ? 0 : 1;
                GetGadget(kRealism)->state = clear;
                break;
            }
            case kList: {
                if (scenarioCount == 0 || isClient) break;
                // With a pitch of 16 a row takes 17 pixels, so a click 40 below the top gives 40 /
                // 17 = 2, the third visible row. The clamp sends a click below the last entry to
                // that entry.
                const int32_t row = std::clamp(firstVisibleRow + (mouse_y - kListTop) / (RowPitch() + 1), 0,
                                               scenarioCount - 1);
                if (row != selectedIndex) SelectRow(row);
                break;
            }
            case kSide: {
                HG_Battle::CPlayerManager* pm = PlayerManager();
                if (!pm) break;
                const int local = pm->GetLocalPlayerIndex();
                const int side = pm->GetPlayerSide(local);
                if (side != 0 && side != 1) break;
                // Both players change in the same step, the other one taking the side the local
                // player gives up.
                o.local_side = 1 - side;
                pm->SetPlayerSide(local, 1 - side);
                pm->SetPlayerSide(OtherPlayer(), side);
                break;
            }
            case kLevelPlus:
                // The level runs from 0 to 9, which also keeps it to the single character its text
                // field takes.
                if (isClient || o.combat_level >= 9) break;
                o.combat_level = std::clamp(o.combat_level + 1, 0, 9);
                static_cast<HG_UI::TextEdit*>(GetGadget(kLevel))->SetText(std::to_string(o.combat_level), true);
                break;
            case kLevelMinus:
                if (isClient || o.combat_level < 1) break;
                o.combat_level = std::min(o.combat_level - 1, 9);
                static_cast<HG_UI::TextEdit*>(GetGadget(kLevel))->SetText(std::to_string(o.combat_level), true);
                break;
            case kListUp:
                if (isClient || selectedIndex <= 0) break;
                --selectedIndex;
                // Scrolls only when the selection has moved above the visible part; the list then
                // starts with the selected row.
                if (selectedIndex < firstVisibleRow) firstVisibleRow = selectedIndex;
                SelectRow(selectedIndex);
                break;
            case kListDown:
                if (isClient || selectedIndex >= scenarioCount - 1) break;
                ++selectedIndex;
                // Keeps the selection as the last visible row: if 10 rows were visible from row 0,
                // moving to row 10 would start the list at row 1.
                if (selectedIndex >= firstVisibleRow + kVisibleRows) firstVisibleRow = selectedIndex - (kVisibleRows - 1);
                SelectRow(selectedIndex);
                break;
            case kSpeed:
                g->state = StepThree(g->state, &directions[kSpeedDirection]);
                speedMirror = g->state;
                // A running session gets the new turn length at once, not only at the next
                // SyncGadgets.
                if (HG_Net::SessionManager* s = Session()) s->SetMsPerTurn(MsPerTurn(speedMirror));
                o.game_speed = std::clamp(g->state, 0, 2);
                break;
            default: break;
        }
    }
    // The arrow keys move through the list like its buttons; a client's list
    // only shows the host's choice.
    if (!leaving && !isClient) {
        if (front::KeyPressed(front::kKeyUp) && selectedIndex > 0) {
            --selectedIndex;
            if (selectedIndex < firstVisibleRow) firstVisibleRow = selectedIndex;
            SelectRow(selectedIndex);
        }
        if (front::KeyPressed(front::kKeyDown) && selectedIndex < scenarioCount - 1) {
            ++selectedIndex;
            if (selectedIndex >= firstVisibleRow + kVisibleRows) firstVisibleRow = selectedIndex - (kVisibleRows - 1);
            SelectRow(selectedIndex);
        }
    }
    return consumed;
}

void GameScreen::OnConnectionLost() {
    // Leaves by the same timer and fade as a click, with the multiplayer screen as the goal and
    // the whole stack cleared in Update.
    leaveTimer = 0.5f;
    StartFade(true, 0.4f);
    abortToLobby = true;
    leaving = true;
}

void GameScreen::Update(float seconds) {
    GameWindowClass::Update(seconds);
    keep_music_playing();
    if (!leaving) return;
    leaveTimer -= seconds;
    // Zero or below counts as run out, so a long frame that overshoots the timer still leaves.
    if (leaveTimer > 0.0f) return;
    InterfaceControllerClass* stack = g_interface_controller;
    if (!stack) return;
    // This screen comes off first, so each goal below puts its screen in this one's place and not
    // on top of it.
    stack->Pop();
    if (goBack) {
        PushScreen(Networked() ? FrontScreen::Multiplayer : FrontScreen::MainMenu);
    } else if (goProceed) {
        // The side chosen here is fixed for this machine before force purchase opens.
        if (PlayerManager()) set_this_machine_side(PlayerManager()->GetLocalSide());
        PushScreen(FrontScreen::ForcePurchase);
    } else if (goMap) {
        std::string failure;
        HG_Net::SessionManager* s = Session();
        // The map is loaded with the session's current turn and game time, or with a default
        // BattleTurn when there is no session.
        if (!LoadGameBattleMap(&failure, s ? BattleTurn{s->CurrentTurn(), s->GameTimeMs(), 0} : BattleTurn{})) {
            // The preview needs the world: back to the list, told what is wrong.
            PushScreen(FrontScreen::BattleSetup);
            // Shown after the setup screen is pushed again, so the box lies on top of it.
            ShowMessageBox("The map cannot be shown. " + failure + ".", kMessageBoxOk, nullptr, nullptr);
            return;
        }
        if (const scenario* shown = battle_view().Scenario())
            RunConsoleLines(std::vector<std::string>(shown->console_lines), ScenarioLineSource());
        PushScreen(FrontScreen::MapPreview);
    } else if (abortToLobby) {
        abortToLobby = false;
        ResetScreens(FrontScreen::Multiplayer);
    }
}

void GameScreen::Render() {
    GameWindowClass::Render();
    if (listFont) {
        // A list shorter than the window draws only the entries it has.
        const int rows = std::min(scenarioCount, int32_t(kVisibleRows));
        for (int i = 0; i < rows; ++i) {
            const int entry = firstVisibleRow + i;
            if (entry >= kMaxEntries || entry >= scenarioCount) break;
            const bool selected = entry == selectedIndex;
            // The font is shared by the rows, so the colour is set anew for each: red for the
            // selected entry, black for the others.
            listFont->red = selected ? 255 : 0;
            listFont->green = listFont->blue = 0;
            listFont->alpha = 255;
            listFont->DrawText(scenarioNames[entry], kListLeft, kListTop + i * (RowPitch() + 1), 1.0f,
                               HG_Util::Font::kLeft);
        }
    }
    // Drawn last so that the fade also covers the list text.
    if (IsFading()) DrawFade();
}
