// debriefing.cpp -- results, result text, losses, continue and the saved
// operation.
#include "game/battle_life.h"
#include "screens/debriefing.h"

#include "battle/battle_view.h"
#include "battle/roster.h"
#include "net/checksums.h"
#include "net/messages.h"
#include "net/session_events.h"
#include "net/session_manager.h"
#include "platform/paths.h"
#include "screens/front_end.h"
#include "screens/message_box.h"
#include "screens/multiplayer.h"
#include "screens/network_abort.h"
#include "screens/save_popup.h"
#include "screens/screen_parts.h"
#include "screens/soldier_detail.h"
#include "screens/victory_video.h"
#include "ui/interface_controller.h"
#include "util/archive.h"
#include "util/audio.h"
#include "screens/screens_local.h"

DebriefingScreen g_debriefing_screen;
int32_t DebriefingScreen::alliedResult = -1;
int32_t DebriefingScreen::axisResult = -1;

namespace {

using screens::Rect;

constexpr int kTextResultNames = 3;   // 3..7, by level
constexpr int kTextLossLabels = 8;    // 8..13
constexpr int kTextDebriefingWaiting = 14;
using screens_local::kTitleFont;
constexpr const char* kTextFont = "Times_AA_14";
constexpr int kLevels = 5;
// The controls' lit and pressed looks are this screen's own: the front end's
// shared cables and button carry its lettering ("BACK", "RESET"), while
// here the plate letters each control.
constexpr const char* kForwardLit = "Debriefing\\Forward_Cable_Lit.bmp";
constexpr const char* kRecordsLit = "Debriefing\\Records_Cable_Lit.bmp";
constexpr const char* kSavePressed = "Debriefing\\Save_Pressed.bmp";

constexpr const char* kBackground = "Debriefing\\Debrief_screen.bmp";
// The save button with its label above it, and the bare plate that goes
// there: a stretch cut from elsewhere on the plate showed as a lighter square.
constexpr Rect kSaveCoverRect{912, 460, 982, 545};
constexpr const char* kSaveCoverPicture = "Debriefing\\Save_Cover.bmp";

const char* const kLevelNames[kLevels] = {"Major_Defeat", "Minor_Defeat", "Draw", "Minor_Victory", "Major_Victory"};

// Loss rows: the labels' ids left and right, and the figures' indexes.
struct LossRow {
    int y;
    int left_label, left_figure, right_label, right_figure;
};
constexpr LossRow kLossRows[3] = {{630, 8, 0, 9, 1}, {669, 10, 2, 11, 3}, {708, 12, 4, 13, 5}};
constexpr int kLeftLabelX = 225, kRightLabelX = 593, kFigureGap = 8;

using screens_local::Session;
using screens_local::kTextConnectionLost;
using screens_local::kTextPlayerLeft;

using screens_local::Players;

// The result level the battle gave the player of a side.
int BattleResultOfSide(int side) {
    HG_Battle::CPlayerManager* players = Players();
    if (!players) return -1;
    return players->GetResultLevel(players->FindPlayerBySide(side));
}

// The battle's losses of a side by kind (0 infantry, 1 guns, 3 tanks).
int CountLosses(int side, int kind) {
    const BattleView view = battle_view();
    const scenario* s = view.Scenario();
    int losses = 0;
    if (s) view.Read([&] { losses = s->count_losses(side, kind); });
    return losses;
}

// The surviving force into the saved operation.
bool WriteForce(HG_Util::Archive& archive) { return write_surviving_force(archive); }

void OnSaveNameEntered() {
    if (g_options) g_options->save_name = g_save_popup.name;
    g_debriefing_screen.SaveOperation();
}

// A scenario link names a file of the scenario folder, never a path.
bool PlainName(const std::string& name) {
    return name.find_first_of("\\/:") == std::string::npos && name.find("..") == std::string::npos;
}

}  // namespace

HG_Util::String ResultTextFor(int side, int level) {
    const scenario* s = battle_view().Scenario();
    if (!s || level < 0 || level >= kLevels) return HG_Util::String();
    // The texts run from major victory to major defeat; levels the other way.
    if (side == 0) return s->texts[9 - level];
    if (side == 1) return s->texts[14 - level];
    return HG_Util::String();
}

std::string ResultPictureFor(int side, int level) {
    if (level < 0 || level >= kLevels || side < 0 || side > 1) return "";
    return std::string("Debriefing\\") + (side == 0 ? "Allied_" : "Axis_") + kLevelNames[level] + ".bmp";
}

HG_Util::String NextBattleFor(int mission_type, int allied_level, bool needs_file) {
    const scenario* s = battle_view().Scenario();
    if ((mission_type != 1 && mission_type != 2) || !s || !g_options) return HG_Util::String();
    HG_Util::String next = s->get_linked_scenario(allied_level);
    if (next.IsEmpty()) return next;
    if (!PlainName(next.str())) return HG_Util::String();
    if (needs_file && !platform::PathExists(NextBattleFile(next), platform::PathScope::Data)) return HG_Util::String();
    return next;
}

std::string NextBattleFile(const HG_Util::String& next) {
    if (!g_options) return std::string();
    AIOptionsC probe = *g_options;
    probe.scenario_name = next;
    probe.received_scenario = HG_Util::String();
    return probe.GetScenarioFileName().str();
}

DebriefingScreen::DebriefingScreen() : GameWindowClass(false) { window_flags = kFlagOpaque | kFlagCursor; }
DebriefingScreen::~DebriefingScreen() = default;

void DebriefingScreen::Open() {
    if (set_up) return;
    GameWindowClass::Open();
    ScreenType = kScreenTypeDebriefing;
    HG_Net::SessionManager* session = Session();
    // Asked once: a second ask after the records or the video would wait for
    // a partner and pair with the next phase change.
    if (session && session->CurrentPhase() != HG_Net::kPhaseDebriefing &&
        session->PendingPhase() != HG_Net::kPhaseDebriefing) {
        session->SetPhase(HG_Net::kPhaseDebriefing);
        // The next battle's files are checked afresh: the host's settings
        // for it come in this phase.
        if (session->IsClient()) session->SetScenarioFileReady(false);
    }
    titleFont = HG_Util::Font::Load(kTitleFont);
    textFont = HG_Util::Font::Load(kTextFont);
    leaveTimer = 1.0f;
    leaveTarget = kNone;

    alliedResult = BattleResultOfSide(0);
    axisResult = BattleResultOfSide(1);
    HG_Battle::CPlayerManager* players = Players();
    const int local_side = players ? players->GetLocalSide() : -1;
    resultText = ResultTextFor(local_side, local_side == 0 ? alliedResult : axisResult);
    lineCount = textFont ? textFont->CountWrappedLines(resultText.str(), 1.0f, kTextWidth) : 0;
    firstLine = 0;

    const int mission = g_options ? g_options->mission_type : 0;
    // A client plays the host's next battle: what its own folder lacks, the
    // host sends.
    nextScenario = NextBattleFor(mission, alliedResult, !(session && session->IsClient()));
    missingNextFile.clear();
    if (nextScenario.IsEmpty()) {
        // Linked, but its file is not here: the player is told which. A
        // network host offers the next battle as its client does, and its
        // continue ends the game with the file named on both.
        const HG_Util::String linked = NextBattleFor(mission, alliedResult, false);
        if (!linked.IsEmpty()) {
            missingNextFile = NextBattleFile(linked);
            if (players && players->IsNetworked()) nextScenario = linked;
        }
    }
    if (g_options) {
        // The next force purchase loads the link (the Allied result's).
        const scenario* s = battle_view().Scenario();
        if (mission == 1 || mission == 2) g_options->scenario_name = s ? s->get_linked_scenario(alliedResult) : "";
        else g_options->scenario_name = "";
    }
    const int figures[6][2] = {{1, 0}, {0, 0}, {1, 3}, {0, 3}, {1, 1}, {0, 1}};
    for (int i = 0; i < 6; ++i) lossFigures[i] = std::to_string(CountLosses(figures[i][0], figures[i][1]));

    screens::SetFullScreenBackground(*this, kBackground);
    SetGadget(screens::MakeButton(Rect{908, 655, 991, 739}, {{1, kForwardLit}, {2, kForwardLit}},
                                  "highbeep.wav", "ClickD.wav")
                  .Get(),
              kContinue);
    SetGadget(screens::MakeButton(Rect{32, 657, 109, 736}, {{1, kRecordsLit}, {2, kRecordsLit}},
                                  "highbeep.wav", "ClickD.wav")
                  .Get(),
              kRecords);
    const std::string allied = ResultPictureFor(0, alliedResult), axis = ResultPictureFor(1, axisResult);
    SetGadget(screens::MakePlain(Rect{116, 154, 475, 346}, {{0, allied.empty() ? nullptr : allied.c_str()}}, 0, 0).Get(),
              kAlliedPicture);
    SetGadget(screens::MakePlain(Rect{553, 156, 915, 354}, {{0, axis.empty() ? nullptr : axis.c_str()}}, 0, 0).Get(),
              kAxisPicture);
    SetGadget(screens::MakeButton(Rect{920, 486, 974, 540}, {{1, kSavePressed}}, nullptr, "ClickD.wav").Get(),
              kSave);
    if (nextScenario.IsEmpty()) screens::Disable(*GetGadget(kSave));
    SetGadget(screens::MakeButton(Rect{906, 556, 989, 640}, {{1, kForwardLit}, {2, kForwardLit}},
                                  "highbeep.wav", "ClickD.wav")
                  .Get(),
              kVideo);
    SetGadget(screens::MakeButton(Rect{107, 451, 128, 496}, {{1, "Gizmos\\Up_Arrow_2.bmp"}}, nullptr, "ClickD.wav").Get(),
              kTextUp);
    SetGadget(screens::MakeButton(Rect{107, 506, 128, 551}, {{1, "Gizmos\\Down_Arrow_2.bmp"}}, nullptr, "ClickD.wav").Get(),
              kTextDown);
    RefPtr<HG_UI::Gadget> caption = screens::MakePlain(Rect{876, 642, 988, 656}, {{0, "Debriefing\\To_Main_Screen.bmp"}}, 0);
    caption->hidden = nextScenario.IsEmpty() ? 0 : 1;
    SetGadget(caption.Get(), kToMainCaption);
    // With nothing to save the plate's save button and its label are not
    // offered: a patch of the bare plate beside them covers both.
    if (nextScenario.IsEmpty()) {
        RefPtr<HG_UI::Gadget> cover = screens::MakePlain(kSaveCoverRect, {{0, kSaveCoverPicture}}, 0);
        SetGadget(cover.Get(), kSaveCover);
    }
    // An operation's or campaign's arrow leads on to its next battle: it
    // says so, where the last battle's says it leads to the main screen.
    RefPtr<HG_UI::Gadget> next = screens::MakePlain(Rect{876, 642, 988, 656}, {{0, "Debriefing\\To_Next_Battle.bmp"}}, 0);
    next->hidden = nextScenario.IsEmpty() ? 1 : 0;
    SetGadget(next.Get(), kToNextCaption);

    for (int channel = 1; channel <= 23; ++channel) stop_3d_sound(channel);
    stop_music();
    if (!is_music_playing() && g_options && g_options->music_on) play_music("music0.wav");

    continueConfirmed = false;
    waitingBoxShown = false;
    partnerLostShown = false;
    departureTold = session && session->PartnerLeft();
    departureLine = "";
    // Named now: once the other has gone, the roster no longer holds him.
    partnerName = players && players->IsNetworked() ? players->GetPlayerName(players->GetRemotePlayerIndex()) : "";
    continueStarted = false;
    continueHeld = false;
    if (session) session->EnablePing(false);
    StartFade(false, 0.4f);
    set_up = 1;
}

void DebriefingScreen::Close() {
    if (!set_up) return;
    GameWindowClass::Close();
    titleFont.Release();
    textFont.Release();
}

bool DebriefingScreen::QueueContinue() {
    HG_Net::SessionManager* session = Session();
    if (!session) {
        continueConfirmed = true;
        return true;
    }
    // The event belongs to the debriefing's phase: queued before that phase
    // began, it would go with the queue the phase change empties.
    if (session->CurrentPhase() != HG_Net::kPhaseDebriefing) {
        continueHeld = true;
        return true;
    }
    HG_Battle::CPlayerManager* players = Players();
    const bool networked = players && players->IsNetworked();
    // A client goes on only once the host's settings for the next battle
    // have come and its files are the host's (sent where they differ).
    if (networked && session->IsClient() && !session->ScenarioFileReady()) {
        continueHeld = true;
        return true;
    }
    continueHeld = false;
    if (networked && !session->IsClient() && !SendNextBattle(*session)) return false;
    session->Enqueue(
        new HG_Net::EventContinueOp(session->CurrentPhase(), session->NextFrameTurn(), session->LocalPlayer()));
    return true;
}

bool DebriefingScreen::SendNextBattle(HG_Net::SessionManager& session) {
    if (!g_options) return false;
    // Each machine would read the next battle from its own folder: the host
    // names it with its checksums, as its battle setup does for the first.
    const HG_Util::String file = g_options->GetScenarioFileName();
    uint8_t checksum = 0;
    if (!HG_Net::ChecksumFile(file.str(), &checksum, scope_for_game_path(file))) {
        // The client is told, with the file named, before the game ends on both.
        session.EndGameForFault(HG_Net::MakeFileErrorText(file.str()), file.str());
        return false;
    }
    auto* settings = new HG_Net::ScenarioData(*g_options, checksum);
    // The debriefing's own queue: both machines take it before either continues.
    settings->queue = session.CurrentPhase();
    session.Enqueue(settings);
    return true;
}

bool DebriefingScreen::HandleInput(float seconds) {
    if (IsFading() || leaveTarget >= 0) return false;
    const bool result = GameWindowClass::HandleInput(seconds);
    if (screens::Clicked(*this, kContinue)) {
        // A continue the host could not send ends the game with its fault box.
        if (nextScenario.IsEmpty() || QueueContinue()) leaveTarget = kToContinue;
    } else if (screens::Clicked(*this, kRecords)) {
        leaveTarget = kToRecords;
        leaveTimer = 0.45f;
        StartFade(true, 0.4f);
    } else if (screens::Clicked(*this, kSave)) {
        leaveTarget = kToSaveBox;
        leaveTimer = 0.0f;
    } else if (screens::Clicked(*this, kVideo)) {
        leaveTarget = kToVideo;
        leaveTimer = 0.45f;
        StartFade(true, 0.4f);
    } else if (screens::Clicked(*this, kTextUp)) {
        if (firstLine > 0) --firstLine;
    } else if (screens::Clicked(*this, kTextDown)) {
        if (firstLine < lineCount - kTextLines) ++firstLine;
    }
    return result;
}

void DebriefingScreen::Update(float seconds) {
    GameWindowClass::Update(seconds);
    keep_music_playing();
    HG_Net::SessionManager* session = Session();
    if (!saveErrorFile.empty() && g_interface_controller && g_interface_controller->Top() == this) {
        ShowMessageBox(HG_Net::MakeFileErrorText(saveErrorFile), kMessageBoxOk, nullptr, nullptr);
        saveErrorFile.clear();
    }
    if (!missingNextFile.empty() && !IsFading() && g_interface_controller && g_interface_controller->Top() == this) {
        ShowMessageBox(HG_Net::MakeFileErrorText(missingNextFile), kMessageBoxOk, nullptr, nullptr);
        missingNextFile.clear();
    }
    if (session && session->PartnerLeft() && !departureTold) {
        // The debriefing goes on alone, as the battle does, with a line that
        // says who left; no box stands in the way of its buttons. A box
        // showing already says why the game ended (a fault, a lost line).
        departureTold = true;
        if (!IsMessageBoxShowing() && !partnerName.IsEmpty()) departureLine = partnerName + screens::Text(kTextPlayerLeft);
    }
    if (leaveTarget == kToContinue && !nextScenario.IsEmpty() && !continueStarted && !abortToLobby) {
        if (session && session->PartnerLeft()) {
            // The operation's next battle needs the other player, who left:
            // the wait ends, and OK goes back to the multiplayer screen.
            if (!partnerLostShown) {
                if (waitingBoxShown) EndMessageBoxWait();
                waitingBoxShown = false;
                ShowMessageBox(screens::Text(kTextConnectionLost), kMessageBoxOk, ConnectionLostDispatcher, nullptr);
                partnerLostShown = true;
            }
            // The continue is over: the box's abort leads out from here.
            leaveTarget = kNone;
            return;
        }
        if (continueHeld && !QueueContinue()) {
            leaveTarget = kNone;
            return;
        }
        HG_Battle::CPlayerManager* players = Players();
        if (players && players->IsNetworked()) {
            if (continueConfirmed) {
                if (waitingBoxShown) EndMessageBoxWait();
                waitingBoxShown = false;
            } else if (!waitingBoxShown) {
                ShowMessageBox(screens::Text(kTextDebriefingWaiting), kMessageBoxCancel | kMessageBoxWait, nullptr,
                               ConnectionLostDispatcher);
                waitingBoxShown = true;
                return;
            }
        }
        if (!continueConfirmed || waitingBoxShown) return;
        leaveTimer = 0.45f;
        StartFade(true, 0.4f);
        continueStarted = true;
    }
    leaveTimer -= seconds;
    if (leaveTimer > 0.0f) return;
    // The wait for the other player's continue ended with the game.
    const bool waiting = leaveTarget == kToContinue && !nextScenario.IsEmpty() && !continueStarted;
    const int32_t target = abortToLobby && waiting ? int32_t(kNone) : leaveTarget;
    switch (target) {
        case kToContinue: {
            bool saved = false;
            std::string failed;
            if (!nextScenario.IsEmpty()) {
                saved = SaveOperation();
                if (!saved) {
                    failed = g_options ? g_options->GetSaveFileName().str() : "";
                    saveErrorFile.clear();
                }
            } else if (session && (session->GetTransport().IsConnected() || session->Networked())) {
                // Also a session whose transport already let go: the main
                // menu must not wait for the other machine's turns.
                session->Disconnect();
            }
            screens::PopEveryScreen();
            if (battle_view().Loaded()) EndGameBattle(SessionBattleTurn());
            screens::PushScreen(ScreenOrMenu(saved ? FrontScreen::ForcePurchase : FrontScreen::MainMenu));
            if (!failed.empty()) ShowMessageBox(HG_Net::MakeFileErrorText(failed), kMessageBoxOk, nullptr, nullptr);
            break;
        }
        case kToRecords:
            screens::PopEveryScreen();
            screens::PushScreen(&g_soldier_detail_screen);
            break;
        case kToSaveBox:
            leaveTarget = kNone;
            g_save_popup.name = g_options ? g_options->save_name : HG_Util::String();
            g_save_popup.onFinish = OnSaveNameEntered;
            if (g_interface_controller) g_interface_controller->Push(&g_save_popup, 0);
            break;
        case kToVideo:
            screens::PopEveryScreen();
            screens::PushScreen(&g_victory_video_screen);
            break;
        default:
            if (abortToLobby) {
                screens::PopEveryScreen();
                abortToLobby = false;
                leaveTarget = kNone;
                screens::PushScreen(&g_multiplayer_screen);
            }
            break;
    }
}

void DebriefingScreen::Render() {
    GameWindowClass::Render();
    if (titleFont) {
        HG_Util::Font& f = *titleFont;
        f.red = f.green = f.blue = 0;
        f.alpha = 255;
        const HG_Util::String allied = alliedResult >= 0 && alliedResult < kLevels ? screens::Text(kTextResultNames + alliedResult) : "";
        const HG_Util::String axis = axisResult >= 0 && axisResult < kLevels ? screens::Text(kTextResultNames + axisResult) : "";
        f.DrawText(allied.str(), 281, 90, 1.5f, HG_Util::Font::kCentre);
        f.DrawText(axis.str(), 728, 93, 1.5f, HG_Util::Font::kCentre);
        for (const LossRow& row : kLossRows) {
            f.DrawText(screens::Text(row.left_label).str(), kLeftLabelX, row.y, 0.9f, HG_Util::Font::kLeft);
            f.DrawText(lossFigures[row.left_figure].str(), kLeftLabelX - kFigureGap, row.y, 0.9f, HG_Util::Font::kRight);
            f.DrawText(screens::Text(row.right_label).str(), kRightLabelX, row.y, 0.9f, HG_Util::Font::kLeft);
            f.DrawText(lossFigures[row.right_figure].str(), kRightLabelX - kFigureGap, row.y, 0.9f, HG_Util::Font::kRight);
        }
    }
    if (textFont) {
        textFont->red = textFont->green = textFont->blue = 0;
        textFont->alpha = 255;
        textFont->DrawWrappedText(resultText.str(), 172, 417, 1.0f, kTextWidth, HG_Util::Font::kLeft, kTextLines, firstLine);
        if (!departureLine.IsEmpty()) textFont->DrawText(departureLine.str(), 512, 560, 1.0f, HG_Util::Font::kCentre);
    }
    if (IsFading()) DrawFade();
}

void DebriefingScreen::OnContinueOp() { continueConfirmed = true; }

void DebriefingScreen::OnConnectionLost() {
    leaveTimer = 0.5f;
    StartFade(true, 0.4f);
    abortToLobby = true;
}

bool DebriefingScreen::SaveOperation() {
    if (!g_options) return false;
    if (g_options->save_name.IsEmpty()) g_options->save_name = "default";
    const HG_Util::String file = g_options->GetSaveFileName();
    g_options->saved_game = 1;
    HG_Util::Archive archive;
    HG_Battle::CPlayerManager* players = Players();
    bool ok = g_options->WriteScenarioOptions(archive) && players && players->SavePlayers(archive) && WriteForce(archive);
    ok = ok && archive.Save(file.c_str(), scope_for_game_path(file));
    if (!ok) saveErrorFile = file.str();
    return ok;
}
