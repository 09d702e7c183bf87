// task_force_screen.cpp -- the two lists, buying and selling, the exchange
// of forces and the battle's load.
#include "game/battle_life.h"
#include "screens/task_force_screen.h"

#include <algorithm>
#include <string>

#include "battle/battle_view.h"
#include "battle/databases.h"
#include "battle/roster.h"
#include "net/messages.h"
#include "net/net.h"
#include "net/session_events.h"
#include "net/session_manager.h"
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

// Runs the screen where a player trades groups between an available and a purchased list against a
// points allowance, then starts the battle. Open copies the player manager's lists and points into
// the screen's own arrays. HandleInput changes those copies, and StoreLists hands them back just
// before the load. Update is a chain of stages driven by flags: exchange, load, change to
// deployment, then a timed fade to the next screen. In a network game the other player's force is
// checked against what he was given before it is taken, and leaving goes through a quit event with
// a time limit.
TaskForceScreen g_task_force_screen;

int32_t TaskForceScreen::purchasePoints[kPlayers] = {0, 0, 0};
int32_t TaskForceScreen::availableScroll = 0;
int32_t TaskForceScreen::purchasedScroll = 0;
// Starts true, so a done click counts only after Open has cleared it.
bool TaskForceScreen::doneClicked = true;
bool TaskForceScreen::loadPending = false;
// -1 means no entry is selected; ShowDetails then blanks the panel.
int32_t TaskForceScreen::selectedGroupType = -1;

namespace {

using HG_Util::Rect;

constexpr int kTextWaitingForRemote = 56;     // "Waiting for remote player..."
constexpr int kTextLoading = 57;     // "Loading world..."
// Where the screen says why done does not take the force.
constexpr Rect kRule = {640, 500, 1000, 580};
// Columns of the group-type row beyond the named ones.
using screens_local::kThumbnailWord;
using screens_local::kSizeWord;

// Indexed by the gadget numbers, as in kTaskForceRects[kDone], so the order must follow them. Each
// entry is left, top, right, bottom. Two of the rects start at x 140 and 609, the same columns
// where Render draws the two lists' names, so a list and its drawing must be moved together.
constexpr Rect kTaskForceRects[19] = {
    {466, 318, 565, 481}, {908, 655, 991, 739}, {32, 657, 109, 736},  {699, 662, 753, 716}, {140, 141, 424, 473},
    {480, 159, 501, 204}, {480, 214, 501, 259}, {609, 141, 892, 473}, {536, 159, 557, 204}, {536, 214, 557, 259},
    {178, 585, 199, 630}, {178, 640, 199, 685}, {256, 562, 290, 598}, {547, 560, 611, 598}, {464, 599, 612, 712},
    {291, 563, 543, 579}, {331, 575, 463, 590}, {348, 585, 365, 600}, {256, 603, 461, 710}};

using screens_local::Session;
using screens_local::kTextConnectionLost;
using screens_local::Networked;
using screens_local::PlayerManager;

using screens_local::Options;

// Guards the arrays of kPlayers entries; an index of -1 is refused like one that is too large.
bool ValidPlayer(int i) { return i >= 0 && i < TaskForceScreen::kPlayers; }

// Gives a pointer into the loaded table, or null when there is no table or the type lies outside 0
// to count - 1. Callers fetch the row each time they need it, since Open loads the databases again
// for each battle.
const int32_t* GroupRow(int type) {
    if (!group_type_table || type < 0 || type >= group_type_table->count) return nullptr;
    return group_type_table->rows[type];
}

}  // namespace

TaskForceScreen::TaskForceScreen() : GameWindowClass(false) { window_flags = kFlagOpaque | kFlagCursor; }

TaskForceScreen::~TaskForceScreen() = default;

// Without a player manager the answer is 0, which still indexes the arrays.
int TaskForceScreen::LocalPlayer() const { return PlayerManager() ? PlayerManager()->GetLocalPlayerIndex() : 0; }

// Gathers one player's lists and points into a single value. Buying and selling work on this copy,
// and SetForce then writes the three parts back together, so lists and points change as a unit. A
// bad index gives an empty force here and is ignored by SetForce.
front::ForceLists TaskForceScreen::ForceOf(int player) const {
    front::ForceLists f;
    if (!ValidPlayer(player)) return f;
    f.available = availableLists[player];
    f.purchased = purchasedLists[player];
    f.points = purchasePoints[player];
    return f;
}

void TaskForceScreen::SetForce(int player, const front::ForceLists& f) {
    if (!ValidPlayer(player)) return;
    availableLists[player] = f.available;
    purchasedLists[player] = f.purchased;
    purchasePoints[player] = f.points;
}

// The order matters. The databases come first, because thumbnails and details read the group
// table. The gadgets and the slot map must exist before LoadThumbnails, and the scenario must be
// read before the lists are copied. A remote force that came early is checked after that, and
// set_up is raised last. A second call on an open screen does nothing.
void TaskForceScreen::Open() {
    if (set_up) return;
    GameWindowClass::Open();
    ScreenType = kScreenTypeForcePurchase;
    // The side tables are read again for every battle: a file taken away
    // or put back since start-up counts from this battle on, not from the
    // next start of the game.
    load_game_databases();
    HG_Net::SessionManager* session = Session();
    if (session && session->CurrentPhase() != 1) session->SetPhase(1);
    listFont = front::LoadFont("Times_AA_14");
    thumbnailSlots = std::make_unique<std::map<int, int>>();
    // Each battle starts with the whole chain of flags down; one left over from the last battle
    // would start a load or a departure in Update.
    doneClicked = loadPending = allLoaded = deploymentAsked = deploymentRan = false;
    forcesExchanged = remoteRefused = abortToLobby = false;
    leaveAsked = quitSent = forceSent = false;
    leaveTimer = 1.0f;
    leaveTarget = -1;
    AIOptionsC& o = Options();
    HG_Battle::CPlayerManager* pm = PlayerManager();
    // The saved force's records are made as the battle shown makes its own
    // (their clocks start at its game time).
    if (pm && o.saved_game && (o.mission_type == 1 || o.mission_type == 2))
        battle_view().Read([&] { pm->LoadPlayers(o.GetSaveFileName()); });

    SetPicture(0, "TaskForce\\TaskForce_Screen.bmp", 0);
    pictures[0]->dest = Rect{0, 0, 1024, 768};
    pictures[0]->dirty = 1;
    const bool networked = Networked();
    // Disabled in a network game, the switch still shows the side of the
    // lists below it (states 2 and 3), not the plate under it.
    RefPtr<HG_UI::Switch> side = front::MakeSwitch(kTaskForceRects[kSideView],
                                                   {{0, "Gizmos\\Side_Selection_0.bmp"},
                                                    {1, "Gizmos\\Side_Selection_1.bmp"},
                                                    {2, "Gizmos\\Side_Selection_0.bmp"},
                                                    {3, "Gizmos\\Side_Selection_1.bmp"}},
                                                   {networked ? nullptr : "ClickA.wav"});
    SetGadget(side.Get(), kSideView);
    const front::Sounds cable{"ClickD.wav", "highbeep.wav"};
    SetGadget(front::MakeButton(kTaskForceRects[kDone],
                                {{1, "Gizmos\\B_cable_1.bmp"}, {2, "Gizmos\\B_cable_1.bmp"}, {3, "Gizmos\\B_cable_2.bmp"}},
                                cable)
                  .Get(),
              kDone);
    SetGadget(front::MakeButton(kTaskForceRects[kBack], {{1, "Gizmos\\A_cable_1.bmp"}, {2, "Gizmos\\A_cable_1.bmp"}}, cable).Get(),
              kBack);
    SetGadget(front::MakeButton(kTaskForceRects[kReset], {{1, "Gizmos\\A_button_1.bmp"}}, {"ClickD.wav"}).Get(), kReset);
    SetGadget(front::MakePlain(kTaskForceRects[kAvailable], 1, {}).Get(), kAvailable);
    for (int i : {int(kAvailableUp), int(kPurchasedUp), int(kDescriptionUp)})
        SetGadget(front::MakeButton(kTaskForceRects[i], {{1, "Gizmos\\Up_Arrow_2.bmp"}}, {"ClickD.wav"}).Get(), i);
    for (int i : {int(kAvailableDown), int(kPurchasedDown), int(kDescriptionDown)})
        SetGadget(front::MakeButton(kTaskForceRects[i], {{1, "Gizmos\\Down_Arrow_2.bmp"}}, {"ClickD.wav"}).Get(), i);
    SetGadget(front::MakePlain(kTaskForceRects[kPurchased], 1, {}).Get(), kPurchased);
    SetGadget(front::MakePlain(kTaskForceRects[kNation], 2, {{0, "Gizmos\\Star_BW.bmp"}, {1, "Gizmos\\Cross_BW.bmp"}}).Get(), kNation);
    SetGadget(front::MakePlain(kTaskForceRects[kFormation], 7,
                               {{0, "Gizmos\\Army_BW.bmp"},
                                {1, "Gizmos\\AB_BW.bmp"},
                                {2, "Gizmos\\Ranger_BW.bmp"},
                                {3, "Gizmos\\Heer_BW.bmp"},
                                {4, "Gizmos\\Ost_BW.bmp"},
                                {5, "Gizmos\\SS_BW.bmp"},
                                {6, "Gizmos\\FJ_BW.bmp"}})
                  .Get(),
              kFormation);
    SetGadget(front::MakePlain(kTaskForceRects[kThumbnail], 1, {}).Get(), kThumbnail);
    front::TextStyle text;
    text.scale = 0.55f;
    SetGadget(front::MakeText(kTaskForceRects[kName], text, "", false).Get(), kName);
    SetGadget(front::MakeText(kTaskForceRects[kSecondName], text, "", false).Get(), kSecondName);
    front::TextStyle size = text;
    size.alignment = 1;
    SetGadget(front::MakeText(kTaskForceRects[kSize], size, "", false).Get(), kSize);
    SetGadget(front::MakeText(kTaskForceRects[kDescription], text, "", false).Get(), kDescription);
    // Nothing of these panels is clickable.
    for (int i : {int(kNation), int(kFormation), int(kThumbnail)}) front::Disable(GetGadget(unsigned(i)));

    shownPlayer = LocalPlayer();
    // State 1 is side 1; any other answer, or no player manager, shows side 0.
    side->state = pm && pm->GetPlayerSide(shownPlayer) == 1 ? 1 : 0;
    if (networked) front::Disable(side.Get());
    availableScroll = purchasedScroll = 0;
    // Must come before LoadThumbnails and LoadLists, which both read the groups the player manager
    // holds for this scenario.
    if (pm) pm->LoadScenario(o.GetScenarioFileName());
    LoadThumbnails();
    // In a network game the remote player's arrays are left alone here; his force arrives by
    // message.
    LoadLists(networked && pm ? pm->GetRemotePlayerIndex() : -1);
    // The move empties the holder whether or not the force is then taken, so a force kept for one
    // battle cannot turn up in a later one.
    if (std::unique_ptr<RemoteForce> early = std::move(earlyRemoteForce)) {
        // Only one this session still counts as received is this battle's.
        if (networked && session && session->RemoteTaskForceReceived())
            TakeRemoteTaskForce(early->available, early->purchased, early->points);
    }
    ShowFirstEntry();
    UpdateDoneButton();
    StartFade(false, 0.4f);
    // Cleared before the tables are checked, because RefuseBattle stores its own reason here for
    // Update to show.
    refusal.clear();
    if (const std::string problem = battle_tables_problem(); !problem.empty()) RefuseBattle(problem);
    set_up = 1;
}

// In a single game the reason is kept in refusal and the screen fades out; Update then switches
// screens and shows the box over the new one. In a network game the reason goes to EndGameForFault
// instead, or to a local box when there is no session.
void TaskForceScreen::RefuseBattle(const std::string& why) {
    const std::string text = "The battle cannot start. " + why + ".";
    if (Networked()) {
        // As with a file the game cannot use: the other machine is told, and
        // OK ends the network game on both.
        if (HG_Net::SessionManager* s = Session()) s->EndGameForFault(text);
        else ShowMessageBox(text, kMessageBoxOk, ConnectionLostDispatcher, nullptr);
        return;
    }
    refusal = text;
    leaveTarget = 2;
    // The 0.5 s wait outlasts the 0.4 s fade, so the switch comes when the picture is already
    // dark. The other ways out use the same pair.
    leaveTimer = 0.5f;
    StartFade(true, 0.4f);
}

// Drops the font and the slot map; Render and ShowDetails test for them, and Open makes them
// again.
void TaskForceScreen::Close() {
    if (!set_up) return;
    GameWindowClass::Close();
    listFont.Release();
    thumbnailSlots.reset();
    availableScroll = purchasedScroll = 0;
}

// Gives each group type in any player's reserve or groups one picture slot, so that either side's
// entries can be shown. Slot 0 gets no picture here and serves as the blank state, hence the count
// from 1.
void TaskForceScreen::LoadThumbnails() {
    HG_Battle::CPlayerManager* pm = PlayerManager();
    HG_UI::Gadget* thumbs = GetGadget(kThumbnail);
    if (!pm || !thumbs || !thumbnailSlots) return;
    int slot = 1;
    for (int i = 0; i < pm->GetNumPlayers(); ++i) {
        for (HG_Battle::GroupList* list : {pm->GetPlayerReserve(i), pm->GetPlayerGroups(i)}) {
            if (!list) continue;
            for (int e = 0; e < list->GetSize(); ++e) {
                const int type = list->GetEntry(e).type;
                const int32_t* row = GroupRow(type);
                // A type met again keeps its first slot. With types 5 and 9 in the reserve and 9
                // and 12 in the groups, 5 gets slot 1, 9 slot 2 and 12 slot 3. A type without a
                // table row gets none.
                if (!row || thumbnailSlots->count(type)) continue;
                thumbs->SetBitmapCount(slot + 1);
                thumbs->SetBitmap(slot, "Thumbnails\\" + std::to_string(row[kThumbnailWord]) + ".bmp", 0);
                (*thumbnailSlots)[type] = slot++;
            }
        }
    }
}

// Sets the lists and points back to what the player manager holds; it serves both Open and the
// reset button. The player in skip is left untouched, so a reset does not wipe a remote force that
// has already arrived. -1 skips nobody.
void TaskForceScreen::LoadLists(int skip) {
    HG_Battle::CPlayerManager* pm = PlayerManager();
    if (!pm) return;
    // Bounded by both counts, since the manager's number of players and the arrays' size are
    // independent.
    for (int i = 0; i < std::min(pm->GetNumPlayers(), kPlayers); ++i) {
        if (i == skip) continue;
        availableLists[i].Clear();
        purchasedLists[i].Clear();
        if (HG_Battle::GroupList* r = pm->GetPlayerReserve(i)) availableLists[i].CopyFrom(*r);
        if (HG_Battle::GroupList* g = pm->GetPlayerGroups(i)) purchasedLists[i].CopyFrom(*g);
        purchasePoints[i] = pm->GetPurchasePoints(i);
    }
}

// Hands the forces to the player manager and must wait until the load. Until then the manager's
// lists are the forces as given, which reset, selling, ForceRoom and the check of a remote force
// all read.
void TaskForceScreen::StoreLists() {
    HG_Battle::CPlayerManager* pm = PlayerManager();
    if (!pm) return;
    for (int i = 0; i < std::min(pm->GetNumPlayers(), kPlayers); ++i) {
        // Given groups taken out and not put back are dropped.
        availableLists[i].ClearFree();
        pm->SetPlayerReserve(i, availableLists[i]);
        pm->SetPlayerGroups(i, purchasedLists[i]);
        pm->SetPurchasePoints(i, purchasePoints[i]);
    }
}

// Works out the table room for one player's force from the given groups of all players, not from
// what they have bought since. Without a player manager the full table capacity is the answer.
TableRecords TaskForceScreen::ForceRoom(int player) const {
    HG_Battle::CPlayerManager* pm = PlayerManager();
    if (!pm) return battle_table_capacity();
    const int players = std::min(pm->GetNumPlayers(), kPlayers);
    const HG_Battle::GroupList* given[kPlayers] = {};
    for (int i = 0; i < players; ++i) given[i] = pm->GetPlayerGroups(i);
    return force_room(player, given, players, Networked());
}

// An empty rule means the force may go. Otherwise done is disabled and Render prints the same text
// as the reason. It judges the local player even while the other side is shown, and has to run
// after each change to his lists, as it does after reset, buying and selling.
void TaskForceScreen::UpdateDoneButton() {
    const int player = LocalPlayer();
    doneRule = ValidPlayer(player) ? front::ForceRule(purchasedLists[player], ForceRoom(player))
                                   : front::ForceRule(HG_Battle::GroupList(), battle_table_capacity());
    front::SetEnabled(GetGadget(kDone), doneRule.empty());
}

// Fills the detail panel from the table row of a group type. -1 or a type without a row clears the
// texts and the thumbnail.
void TaskForceScreen::ShowDetails(int type) {
    auto text = [&](int index, const std::string& s) {
        if (auto* t = static_cast<HG_UI::TextEdit*>(GetGadget(unsigned(index)))) t->SetText(s, true);
    };
    const int32_t* row = GroupRow(type);
    if (type < 0 || !row) {
        if (HG_UI::Gadget* g = GetGadget(kThumbnail)) g->state = 0;
        for (int i : {int(kName), int(kSecondName), int(kSize), int(kDescription)}) text(i, "");
        return;
    }
    const int nation = row[group_word::kNation];
    if (HG_UI::Gadget* g = GetGadget(kNation)) {
        // The emblem changes for nations 0 and 11; any other value keeps the picture already
        // there.
        if (nation == 0) g->state = 0;
        else if (nation == 11) g->state = 1;
    }
    if (HG_UI::Gadget* g = GetGadget(kFormation)) {
        // Picks an index into the picture list given to MakePlain in Open. Neighbouring codes can
        // share one: 1000 and 1001 both give 0, 12002 and 12003 both give 5. A code not listed
        // keeps the present picture.
        switch (row[group_word::kCode]) {
            case 1000:
            case 1001: g->state = 0; break;
            case 1002: g->state = 1; break;
            case 1003: g->state = 2; break;
            case 12000:
            case 12001: g->state = 3; break;
            case 12002:
            case 12003: g->state = 5; break;
            case 12004:
            case 12005: g->state = 6; break;
            default: break;
        }
    }
    if (HG_UI::Gadget* g = GetGadget(kThumbnail)) {
        // Blank first, so a type without a slot does not keep the last entry's picture.
        g->state = 0;
        if (thumbnailSlots)
            if (auto it = thumbnailSlots->find(type); it != thumbnailSlots->end()) g->state = it->second;
    }
    text(kName, Group_data_base::get_name(type));
    text(kSecondName, Group_data_base::get_second_name(type));
    text(kSize, std::to_string(row[kSizeWord]));
    text(kDescription, Group_data_base::get_description(type));
    // A new description starts at its top, however far the arrows had scrolled the last one.
    if (auto* d = static_cast<HG_UI::TextEdit*>(GetGadget(kDescription))) d->SetFirstLine(0);
}

// The first purchased group is preferred, then the first available one; with both lists empty, or
// no valid player, nothing is selected.
void TaskForceScreen::ShowFirstEntry() {
    if (!ValidPlayer(shownPlayer)) {
        selectedGroupType = -1;
    } else if (purchasedLists[shownPlayer].GetSize() > 0) {
        selectedGroupType = purchasedLists[shownPlayer].GetEntry(0).type;
    } else if (availableLists[shownPlayer].GetSize() > 0) {
        selectedGroupType = availableLists[shownPlayer].GetEntry(0).type;
    } else {
        selectedGroupType = -1;
    }
    ShowDetails(selectedGroupType);
}

// With the screen open the force is checked at once. Before that it is kept, and Open checks it
// after reading the scenario; a second one arriving before then replaces the first.
void TaskForceScreen::SetRemoteTaskForce(const HG_Battle::GroupList& available, const HG_Battle::GroupList& purchased,
                                         int points) {
    if (!set_up) {
        // The players' given groups and points are the scenario's only once
        // this screen has read it: checked against the last battle's or none,
        // a fair force would end the game.
        earlyRemoteForce = std::make_unique<RemoteForce>(RemoteForce{available, purchased, points});
        return;
    }
    TakeRemoteTaskForce(available, purchased, points);
}

// Takes the other player's force after two checks: that it can be reached by trading from his
// given groups, reserve and points, and that it meets the same rule that enables done here. The
// arrays are written after both have passed, so a refused force leaves them as they were.
void TaskForceScreen::TakeRemoteTaskForce(const HG_Battle::GroupList& available, const HG_Battle::GroupList& purchased,
                                          int points) {
    HG_Battle::CPlayerManager* pm = PlayerManager();
    if (!pm) return;
    const int remote = pm->GetRemotePlayerIndex();
    const HG_Battle::GroupList* given = pm->GetPlayerGroups(remote);
    const HG_Battle::GroupList* reserve = pm->GetPlayerReserve(remote);
    if (!ValidPlayer(remote) || !given || !reserve ||
        !front::ForceIsPossible(*given, *reserve, pm->GetPurchasePoints(remote), available, purchased, points) ||
        !front::ForceRule(purchased, ForceRoom(remote)).empty()) {
        // A force its player could not have bought ends the game.
        remoteRefused = true;
        // Keeps Update from starting the load for a game that is being ended.
        forcesExchanged = false;
        if (HG_Net::SessionManager* s = Session()) s->EndGameForFault(LoadResourceString(kTextConnectionLost).str());
        return;
    }
    availableLists[remote].CopyFrom(available);
    purchasedLists[remote].CopyFrom(purchased);
    purchasePoints[remote] = points;
}

// Leaves a network game in order: a quit event goes into the session first, and the connection is
// dropped later in OnConnectionLost. quitSent lets one event through and also stops input. Without
// a session or a network game there is nobody to tell, so it leaves at once.
void TaskForceScreen::QuitNetworkGame() {
    HG_Net::SessionManager* s = Session();
    if (quitSent) return;
    if (!s || !Networked()) {
        OnConnectionLost();
        return;
    }
    quitSent = true;
    // Update counts this down and leaves anyway if the event has not led out of the screen by
    // then.
    quitWait = kQuitWait;
    s->Enqueue(new HG_Net::EventPlayerQuit(HG_Net::kPhaseControl, HG_Net::kNoTurn, LocalPlayer()));
}

namespace {

// The force purchase's waiting box: its cancel leaves the game.
void LeaveForcePurchaseWait() { g_task_force_screen.QuitNetworkGame(); }

}  // namespace

// Starts the way back to the multiplayer screen: a fade, then Update's case for leaveTarget -1
// once the timer has run out. abortToLobby also ends the quit countdown, so that does not call
// this again.
void TaskForceScreen::OnConnectionLost() {
    // The quit has executed here, so it has gone to the other machine: the
    // line goes now, before the other's departure could be reported here.
    if (HG_Net::SessionManager* s = Session(); s && quitSent && s->GetTransport().IsConnected()) s->Disconnect();
    leaveTimer = 0.5f;
    StartFade(true, 0.4f);
    abortToLobby = true;
}

bool TaskForceScreen::HandleInput(float seconds) {
    // Once the screen is fading, has a target or has sent its quit, clicks are dropped, so a
    // second one cannot change the target or the force.
    if (IsFading() || leaveTarget >= 0 || quitSent) return false;
    const bool consumed = GameWindowClass::HandleInput(seconds);
    HG_Battle::CPlayerManager* pm = PlayerManager();
    const int local = LocalPlayer();
    const bool networked = Networked();
    const int mouse_y = last_mouse_y;
    // Turns the mouse height into a list index: row 2 with the list scrolled by 5 gives 7. Outside
    // the kRows visible rows it gives -1. The result can still lie past the end of a short list,
    // so callers also compare it with the size.
    auto row_index = [&](int scroll) {
        const int row = (mouse_y - kRowTop) / kRowPitch;
        return row < 0 || row >= kRows ? -1 : row + scroll;
    };
    for (int id = 0; id <= kDescription && leaveTarget < 0; ++id) {
        if (!front::Clicked(*this, unsigned(id))) continue;
        switch (id) {
            case kSideView: {
                if (!pm) break;
                const int side = pm->GetPlayerSide(shownPlayer);
                if (side == 0 || side == 1) shownPlayer = pm->FindPlayerBySide(1 - side);
                // The other side's lists may be shorter, so both start at the top again.
                availableScroll = purchasedScroll = 0;
                ShowFirstEntry();
                break;
            }
            case kDone:
                // Two flags because they last differently: Update clears doneClicked when the load
                // starts, while forceSent stays up until the next Open. It also blocks buying,
                // selling and reset, so the lists cannot drift from the force that was sent.
                if (doneClicked || forceSent) break;
                doneClicked = forceSent = true;
                if (networked) {
                    ShowMessageBox(LoadResourceString(kTextWaitingForRemote), kMessageBoxCancel | kMessageBoxWait,
                                   nullptr, LeaveForcePurchaseWait);
                    // This player's own force, whichever side the lists show.
                    if (HG_Net::SessionManager* s = Session(); s && ValidPlayer(local))
                        s->Enqueue(new HG_Net::TaskForceData(availableLists[local], purchasedLists[local],
                                                             purchasePoints[local], local));
                } else {
                    // With nobody to wait for, both flags go up together. The next update shows
                    // the loading box, the one after loads the battle, and the one after that
                    // finds allLoaded still set and leaves for the battle.
                    forcesExchanged = true;
                    allLoaded = true;
                }
                break;
            case kBack:
                if (networked) {
                    // Leaving ends the game for both: asked first.
                    if (leaveAsked) {
                        QuitNetworkGame();
                        break;
                    }
                    leaveAsked = true;
                    const HG_Util::String other = pm ? pm->GetPlayerName(pm->GetRemotePlayerIndex()) : "";
                    ShowMessageBox("Press BACK again to leave the game. " + other + " will be told that you left.",
                                   kMessageBoxOk, nullptr, nullptr);
                    break;
                }
                leaveTarget = 2;
                leaveTimer = 0.5f;
                StartFade(true, 0.4f);
                break;
            case kReset:
                if (forceSent) break;
                LoadLists(networked && pm ? pm->GetRemotePlayerIndex() : -1);
                UpdateDoneButton();
                break;
            case kAvailable: {
                // Trading is open while the local player's own lists are shown and his force has
                // not gone out; the other side's lists can be looked at but not changed.
                if (forceSent || shownPlayer != local || !ValidPlayer(local)) break;
                const int index = row_index(availableScroll);
                if (index < 0 || index >= availableLists[local].GetSize()) break;
                front::ForceLists f = ForceOf(local);
                front::BuyGroup(f, availableLists[local].GetEntry(index).type);
                SetForce(local, f);
                // Buying can remove a row and leave the list scrolled past its end. With kRows + 3
                // entries scrolled by 3, losing one brings the scroll down to 2; a list that fits
                // in the rows goes to 0.
                availableScroll = std::min(availableScroll, std::max(0, availableLists[local].GetSize() - kRows));
                UpdateDoneButton();
                break;
            }
            case kAvailableUp:
                if (availableScroll > 0) --availableScroll;
                break;
            case kAvailableDown:
                if (ValidPlayer(shownPlayer) && availableScroll < availableLists[shownPlayer].GetSize() - kRows)
                    ++availableScroll;
                break;
            case kPurchased: {
                if (forceSent || shownPlayer != local || !ValidPlayer(local) || !pm) break;
                const int index = row_index(purchasedScroll);
                if (index < 0 || index >= purchasedLists[local].GetSize()) break;
                front::ForceLists f = ForceOf(local);
                // The manager's list is still the force as given, since StoreLists runs just
                // before the load. SellGroup gets it beside the current force; an empty list
                // stands in when there is none.
                const HG_Battle::GroupList* given = pm->GetPlayerGroups(local);
                front::SellGroup(f, given ? *given : HG_Battle::GroupList(),
                                 purchasedLists[local].GetEntry(index).type);
                SetForce(local, f);
                purchasedScroll = std::min(purchasedScroll, std::max(0, purchasedLists[local].GetSize() - kRows));
                UpdateDoneButton();
                break;
            }
            case kPurchasedUp:
                if (purchasedScroll > 0) --purchasedScroll;
                break;
            case kPurchasedDown:
                if (ValidPlayer(shownPlayer) && purchasedScroll < purchasedLists[shownPlayer].GetSize() - kRows)
                    ++purchasedScroll;
                break;
            case kDescriptionUp:
            case kDescriptionDown: {
                auto* d = static_cast<HG_UI::TextEdit*>(GetGadget(kDescription));
                if (!d) break;
                const int first = d->GetFirstLine();
                if (id == kDescriptionUp && first > 0) d->SetFirstLine(first - 1);
                if (id == kDescriptionDown && first < d->GetLineCount() - d->GetVisibleLineCount())
                    d->SetFirstLine(first + 1);
                break;
            }
            default: break;
        }
    }
    // A right click shows a row's details, on either side's lists.
    for (int id : {int(kAvailable), int(kPurchased)}) {
        // Looking at details needs neither the local side nor an unsent force, unlike the trades
        // above.
        if (!front::RightClicked(*this, unsigned(id)) || !ValidPlayer(shownPlayer)) continue;
        const HG_Battle::GroupList& list = id == kAvailable ? availableLists[shownPlayer] : purchasedLists[shownPlayer];
        const int index = row_index(id == kAvailable ? availableScroll : purchasedScroll);
        if (index < 0 || index >= list.GetSize()) continue;
        selectedGroupType = list.GetEntry(index).type;
        ShowDetails(selectedGroupType);
    }
    return consumed;
}

// Each stage of leaving the screen has its own flag, and a stage that acts returns, so the next
// one waits for a later update. That gap gives the loading box a chance to be drawn before the
// load holds the game up. The leave timer at the end runs when no earlier stage has returned.
void TaskForceScreen::Update(float seconds) {
    GameWindowClass::Update(seconds);
    keep_music_playing();
    HG_Net::SessionManager* session = Session();
    if (forcesExchanged) {
        // Both machines saw the exchange in this update: both load in the next.
        // In a network game the wait for the other's load has a way out:
        // its cancel leaves the game, as the force purchase's wait does.
        const bool networked = Networked();
        if (networked) CloseMessageBox();
        ShowMessageBox(LoadResourceString(kTextLoading), (networked ? kMessageBoxCancel : 0) | kMessageBoxWait,
                       nullptr, networked ? LeaveForcePurchaseWait : nullptr);
        doneClicked = false;
        forcesExchanged = false;
        loadPending = true;
        return;
    }
    // A game that ended before its load (the other gone, the box up) loads nothing.
    if (loadPending && session && session->GameEnded()) loadPending = false;
    if (loadPending) {
        // The purchases must be with the player manager before the battle is made from its forces.
        StoreLists();
        // The load runs inside this one update, during which the session gets no attention from
        // here. The ping comes back on when the load fails or when allLoaded is handled.
        if (session) session->EnablePing(false);
        HG_Net::BeginBattleLoad();
        std::string failure;
        // The battle starts at the session's present turn and game time; without a session it
        // starts from the default turn.
        if (!LoadGameBattle(Options().scenario_name, &failure,
                            session ? BattleTurn{session->CurrentTurn(), session->GameTimeMs(), 0} : BattleTurn{})) {
            // allLoaded must fall too: a single game raised it when done was clicked, and the next
            // update would otherwise go on to a battle that was not loaded.
            loadPending = allLoaded = false;
            if (session) session->EnablePing(true);
            CloseMessageBox();
            RefuseBattle(failure);
            return;
        }
        // Reports this player's load and no other's; in a network game the loading box stays up
        // until allLoaded is raised.
        if (session)
            session->Enqueue(
                new HG_Net::EventDataLoaded(session->CurrentPhase(), session->NextFrameTurn(), LocalPlayer()));
        // Runs after the load, when the battle view has the new scenario, and works on a copy of
        // its lines.
        if (const scenario* shown = battle_view().Scenario())
            RunConsoleLines(std::vector<std::string>(shown->console_lines), ScenarioLineSource());
        loadPending = false;
        return;
    }
    // A player who left during the load goes back, not on to the battle.
    if (allLoaded && quitSent) allLoaded = false;
    if (allLoaded) {
        allLoaded = false;
        if (session) session->EnablePing(true);
        if (session && Networked()) {
            // The screen is not left yet: deploymentAsked makes the following updates wait until
            // the session reports the deployment phase.
            session->SetPhase(HG_Net::kPhaseDeployment);
            deploymentAsked = true;
            return;
        }
        // The load's wait is over, wherever it stands (the away box may be over it).
        EndMessageBoxWait();
        leaveTarget = 1;
        leaveTimer = 0.5f;
        StartFade(true, 0.4f);
        return;
    }
    if (deploymentAsked && session) {
        // A game that ended meanwhile has its box over this screen, whose
        // OK leads out; a partner gone from a single battle leaves the
        // change to this machine alone.
        if (quitSent || session->GameEnded()) {
            deploymentAsked = false;
        } else if (session->CurrentPhase() == HG_Net::kPhaseDeployment) {
            deploymentAsked = false;
            // Remembers that the phase has already moved on, so the switch to the battle below
            // does not set it again.
            deploymentRan = true;
            EndMessageBoxWait();
            leaveTarget = 1;
            leaveTimer = 0.5f;
            StartFade(true, 0.4f);
        }
        return;
    }
    if (quitSent && !abortToLobby && session) {
        // Stalled ticks pass no time; they still come at the turn's pace.
        quitWait -= seconds > 0.0f ? seconds : float(session->MsPerTurn()) * 0.001f;
        // The way out when the quit event never comes back. A tick that passes no time counts as
        // one turn, so at 100 ms a turn it takes off 0.1 s and the wait still ends in a stalled
        // game.
        if (quitWait <= 0.0f) {
            if (session->GetTransport().IsConnected() || session->Networked()) session->Disconnect();
            OnConnectionLost();
        }
    }
    // Runs on even when nobody is leaving and may fall far below zero; each way out sets it to 0.5
    // afresh.
    leaveTimer -= seconds;
    if (leaveTimer > 0.0f) return;
    InterfaceControllerClass* stack = g_interface_controller;
    if (!stack) return;
    switch (leaveTarget) {
        case -1:
            // -1 is the ordinary state of staying here; it leads out when a lost or abandoned
            // network game has raised abortToLobby.
            if (abortToLobby) {
                abortToLobby = false;
                ResetScreens(FrontScreen::Multiplayer);
            }
            break;
        case 1:
            // Ended in the fade (an operation's partner gone): its box stands
            // over this screen, which the switch must not take for it.
            if (session && session->GameEnded() && IsMessageBoxShowing()) {
                // Calls the departure off and fades the screen back in beneath the box.
                leaveTarget = -1;
                StartFade(false, 0.4f);
                break;
            }
            if (session && !deploymentRan) session->SetPhase(3);
            SwitchScreen(FrontScreen::Battle);
            break;
        case 2:
            if (Options().mission_type == 3) {
                SwitchScreen(FrontScreen::BasicTraining);
            } else {
                SwitchScreen(FrontScreen::BattleSetup);
            }
            // Shown after the switch so that the box stands over the new screen, then cleared so
            // that it appears once.
            if (!refusal.empty()) ShowMessageBox(refusal, kMessageBoxOk, nullptr, nullptr);
            refusal.clear();
            break;
        default: break;
    }
}

// The base class draws the gadgets first, and the list rows and points go over them as plain text.
// The font's colour is shared state, so it is set to black before the lists are drawn.
void TaskForceScreen::Render() {
    GameWindowClass::Render();
    if (listFont && ValidPlayer(shownPlayer)) {
        HG_Util::Font& f = *listFont;
        f.red = f.green = f.blue = 0;
        f.alpha = 255;
        auto draw_list = [&](const HG_Battle::GroupList& list, int scroll, int name_x, int cost_x, int count_x,
                             int free_x) {
            // The end is cut at the list's size: 10 entries scrolled by 6 draw entries 6 to 9 at
            // most, and the rows below stay empty.
            const int end = std::min(list.GetSize(), scroll + kRows);
            for (int i = scroll; i < end; ++i) {
                const HG_Battle::GroupList::Entry e = list.GetEntry(i);
                const int y = kRowTop + (i - scroll) * kRowPitch;
                f.DrawText(Group_data_base::get_name(e.type), name_x, y, 0.67f, HG_Util::Font::kLeft);
                f.DrawText(std::to_string(HG_Battle::GroupList::GetGroupCost(e.type)), cost_x, y, 0.67f,
                           HG_Util::Font::kRight);
                f.DrawText(std::to_string(e.count), count_x, y, 0.67f, HG_Util::Font::kRight);
                // A free_x of 0 turns this column off, as for the purchased list. In the available
                // list an entry with count 3 and free 1 reads 3 and then (1).
                if (free_x > 0 && e.free > 0)
                    f.DrawText("(" + std::to_string(e.free) + ")", free_x, y, 0.67f, HG_Util::Font::kRight);
            }
        };
        draw_list(availableLists[shownPlayer], availableScroll, 140, 365, 395, 425);
        draw_list(purchasedLists[shownPlayer], purchasedScroll, 609, 834, 864, 0);
        f.DrawText(std::to_string(purchasePoints[shownPlayer]), 832, 602, 0.8f, HG_Util::Font::kRight);
        // Why done does not take the force, in the labels' colour on the
        // free ground above the points, as its picture names the groups' rule.
        if (!doneRule.empty()) {
            f.red = 236;
            f.green = 228;
            f.blue = 196;
            f.DrawWrappedText(doneRule, kRule.left, kRule.top, 0.75f, kRule.right - kRule.left, HG_Util::Font::kLeft, 3,
                              0);
            f.red = f.green = f.blue = 0;
        }
    }
    // Comes last so that the fade covers the text as well as the gadgets.
    if (IsFading()) DrawFade();
}
