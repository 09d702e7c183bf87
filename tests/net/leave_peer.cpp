// leave_peer -- one machine of a network game that goes to a stage and
// waits there, for the departure tests: the test kills one with SIGKILL and
// reads what the other does.
//
//   leave_peer host|join --port P --data DIR --folder DIR --mission M --stage S
//
// Stages: lobby (the client has joined), setup (the host left its lobby),
// deployment, battle, debriefing, and the steps of the battle's load, where
// `--dies 1` marks the machine the test will kill: purchase (this machine
// has sent its force, the one to die has not), load (the forces exchanged;
// this machine has "loaded", with the ping off, as force purchase does,
// while the one to die is still loading: it stands still), loaded (both
// loaded; this machine asked for deployment, the one to die stands still
// before it does). The host
// prints "port <n>" once it hosts; each prints "at <stage>" once there, then
// "box <text>" for every message box, "chat <text>" for every chat line,
// "alone" once its session has ended with the game going on, "turns" once
// the turns have run on 30 more after that, "side <n>" (its player's side)
// and "seat <n>" with it, "worlds loaded" when both loads are reported
// done, "deploying" when its battle screen would open, once deployment has
// run on both (its chat log starts afresh there, as the battle screen's
// does), and "phase <n>" at each phase change after its stage. When the file "fast" appears in its folder, its
// ping clock runs a thousand times faster. It ends 3 s after "turns" or a
// box, or after 120 s.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "battle/battle.h"
#include "battle/databases.h"
#include "battle/options.h"
#include "battle/roster.h"
#include "net/checksums.h"
#include "net/messages.h"
#include "net/net.h"
#include "net/session_events.h"
#include "peer_args.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "util/util.h"

namespace {

using namespace HG_Net;

struct Args : nettest::PeerArgs {
    std::string stage;
    int mission = 0;
    bool dies = false;
};

bool Parse(int argc, char** argv, Args& a) {
    const bool read = nettest::ParsePeerArgs(argc, argv, a, [&a](const std::string& k, const std::string& v) {
        if (k == "--mission") a.mission = std::atoi(v.c_str());
        else if (k == "--stage") a.stage = v;
        else if (k == "--dies") a.dies = v == "1";
        else return false;
        return true;
    });
    return read && !a.stage.empty();
}

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

struct Screens : SessionScreenLink {
    void ShowMessageBox(const std::string& text, int, BoxAction, BoxAction) override {
        Say("box " + text);
        boxes++;
    }
    void CloseMessageBox() override {}
    void EndMessageBoxWait() override {}
    void AbortNetworkGame() override {}
    void OnSurrender() override {}
    void StartInGameFade() override {}
    void OnEndBattle() override {}
    void SetRemoteTaskForce(const HG_Battle::GroupList&, const HG_Battle::GroupList&, int) override {}
    void OnTaskForcesExchanged() override { exchanged = true; }
    void OnAllWorldsLoaded() override {
        Say("worlds loaded");
        all_loaded = true;
    }
    bool exchanged = false, all_loaded = false;
    void OnContinueOp() override {}
    void OnProceedToTaskForce() override {}
    int boxes = 0;
};

int Play(const Args& a) {
    HG_Util::RegisterClasses();
    RegisterBattleClasses();
    RegisterClasses();
    platform::SetDebugHook([](const char*) {});
    platform::SetDataFolder(a.data);
    platform::SetSaveFolder(a.folder);
    load_game_databases();
    DataFileChecksums checksums;
    if (!checksums.Compute()) {
        Say("no data files: " + checksums.GetErrorText());
        return 2;
    }
    HG_Battle::CPlayerManager players;
    players.CreatePlayers();
    players.SetSinglePlayerMode();
    players.SetPlayerName(0, a.host ? "Ike" : "Monty");
    AIOptionsC options;
    options.player_name = a.host ? "Ike" : "Monty";
    options.mission_type = a.mission;
    // The roster names its own player from the program's options.
    g_options = &options;
    platform::FakeClock ping_clock;
    Screens screens;
    platform::DpTransport::Config config;
    config.log_path = a.folder + "/dp_log.txt";
    config.bind_address = "127.0.0.1";
    // A killed peer is dropped by the network within a few seconds here.
    config.peer_timeout_ms = 3000;
    NetworkTransport network(a.port, config);

    Machine m;
    m.players = &players;
    m.options = &options;
    m.transport = &network;
    m.ping_clock = &ping_clock;
    m.screens = &screens;
    m.checksums = &checksums;
    m.owns_group = [](int32_t, int32_t) { return false; };
    // This machine's own force has executed (its half of the exchange).
    bool own_force_run = false;
    const SessionManager* me = nullptr;
    m.executing = [&own_force_run, &me](const Event& e) {
        if (e.Is<TaskForceData>() && me && static_cast<const TaskForceData&>(e).sender == me->LocalPlayer())
            own_force_run = true;
    };
    SessionManager session(m);
    me = &session;
    session.SetChatLogLimit(10);
    if (!network.Startup(&session.StartupResult())) {
        Say("startup failed");
        return 2;
    }
    if (a.host) {
        if (!session.HostSession()) {
            Say("host failed");
            return 2;
        }
        Say("port " + std::to_string(network.HostPort()));
    } else {
        bool joined = false;
        for (int i = 0; i < 20 && !joined; ++i) joined = session.JoinSession("127.0.0.1");
        if (!joined) {
            Say("join failed");
            return 2;
        }
    }

    const int32_t target = a.stage == "deployment" ? kPhaseDeployment
                           : a.stage == "battle"   ? kPhaseBattle
                           : a.stage == "debriefing" ? kPhaseDebriefing
                                                     : kPhaseSetup;
    bool left_lobby = false, asked = false, at = false, alone = false, turns_said = false, fast = false;
    bool loaded = false, deploying = false, screen_open = false;
    int32_t said_phase = kPhaseSetup;
    int chat_seen = 0;
    int64_t alone_turn = 0;
    uint32_t last_ms = platform::GetClock().TimeMs();
    const uint32_t started = last_ms;
    uint32_t end_at = 0;
    for (;;) {
        session.Step();
        const uint32_t now = platform::GetClock().TimeMs();
        ping_clock.AdvanceMs((now - last_ms) * (fast ? 1000 : 1));
        last_ms = now;
        if (!fast && platform::PathExists(a.folder + "/fast")) fast = true;
        for (; chat_seen < session.GetChatLogSize(); ++chat_seen)
            Say("chat " + session.GetChatLogEntry(chat_seen)->GetText().str());
        if (!at && session.Networked() && session.CurrentPhase() == kPhaseSetup) {
            if (a.host && a.stage != "lobby" && !left_lobby) {
                session.Enqueue(new EventHostToScenario(session.CurrentPhase(), session.NextFrameTurn(), 0));
                left_lobby = true;
            }
            if (target != kPhaseSetup && !asked && session.CurrentTurn() > 40) {
                session.SetPhase(target);
                asked = true;
            }
            const bool load_step = a.stage == "purchase" || a.stage == "load" || a.stage == "loaded";
            if (target == kPhaseSetup && session.CurrentTurn() > 40 && !load_step) {
                Say("at " + a.stage);
                at = true;
                screens.boxes = 0;  // the boxes on the way (the client's wait) are not the end
            }
            if (load_step && session.CurrentTurn() > 40) {
                // Each step of the load as force purchase takes it: the
                // force, the load once both are in, deployment once both loaded.
                if (!asked && !(a.dies && a.stage == "purchase")) {
                    session.Enqueue(new TaskForceData(HG_Battle::GroupList(), HG_Battle::GroupList(), 100,
                                                      session.LocalPlayer()));
                    asked = true;
                }
                bool there = false;
                if (a.stage == "purchase") there = a.dies || own_force_run;
                if (screens.exchanged && !loaded) {
                    loaded = true;
                    if (a.dies && a.stage == "load") there = true;
                    else {
                        session.EnablePing(false);
                        session.Enqueue(new EventDataLoaded(session.CurrentPhase(), session.NextFrameTurn(),
                                                            session.LocalPlayer()));
                        there = a.stage == "load";
                    }
                }
                if (a.stage == "loaded" && screens.all_loaded) there = true;
                if (there) {
                    Say("at " + a.stage);
                    at = true;
                    screens.boxes = 0;
                    // The one to die stands still, as a program in its load does.
                    if (a.dies && a.stage != "purchase")
                        for (;;) {
                            if (platform::GetClock().TimeMs() - started > 120000) return 3;
                            platform::SleepMs(50);
                        }
                }
            }
        }
        // The load's end, as force purchase takes it: deployment.
        if (screens.all_loaded && !deploying) {
            deploying = true;
            session.EnablePing(true);
            session.SetPhase(kPhaseDeployment);
        }
        // The battle screen opens once the change has run on both, with an
        // empty chat log.
        if (deploying && !screen_open && session.CurrentPhase() == kPhaseDeployment && !session.GameEnded()) {
            screen_open = true;
            session.ClearChatLog();
            chat_seen = 0;
            Say("deploying");
        }
        if (at && session.CurrentPhase() != said_phase) {
            said_phase = session.CurrentPhase();
            Say("phase " + std::to_string(said_phase));
        }
        if (!at && session.Networked() && target != kPhaseSetup && session.CurrentPhase() == target) {
            if (target == kPhaseBattle) session.StartClock();
            Say("at " + a.stage);
            at = true;
            screens.boxes = 0;
        }
        if (at && !alone && !session.Networked() && screens.boxes == 0) {
            alone = true;
            alone_turn = session.CurrentTurn();
            Say("alone");
            Say("seat " + std::to_string(players.GetLocalPlayerIndex()));
            Say("side " + std::to_string(players.GetLocalSide()));
        }
        if (alone && !turns_said && session.CurrentTurn() > alone_turn + 30 && screens.boxes == 0) {
            Say("turns");
            turns_said = true;
        }
        if (!end_at && at && (turns_said || screens.boxes > 0)) end_at = now + 3000;
        if (end_at && now >= end_at) break;
        if (now - started > 120000) {
            Say("timed out");
            return 3;
        }
        platform::SleepMs(5);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Args a;
    if (!Parse(argc, argv, a)) {
        std::fprintf(stderr, "usage: leave_peer host|join --port P --data DIR --folder DIR --mission M --stage S\n");
        return 1;
    }
    return Play(a);
}
