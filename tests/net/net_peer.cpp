// net_peer -- one machine of a network game, for the two-process tests.
//
//   net_peer host --port 0 --data DIR --folder DIR --seed S --tick-ms T --turns N
//   net_peer join --port P (the host's, or a relay's) ... as above
//
// The host prints "port <n>" once it hosts. Both play a scripted game from
// their seed: the battle setup with a scenario file the joining machine
// lacks, both forces, then N turns of battle with orders, chat and pauses
// and the host's final unit states, then the debriefing with a medal from
// each side. Every event a frame executes from the first common frame on is
// printed as "exec <phase> <turn> <class> <player> <digest of its bytes>";
// both machines must print the same lines. After the debriefing each prints
// "done" and idles until the file "stop" appears in its folder (it then
// ends) or the file "blackhole" does: the ping clock then runs fast, and the
// message box's text is printed as "box <text>" when the session is lost.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "battle/battle.h"
#include "battle/battle_object.h"
#include "battle/databases.h"
#include "battle/options.h"
#include "battle/roster.h"
#include "net/checksums.h"
#include "net/messages.h"
#include "net/net.h"
#include "net/orders.h"
#include "net/session_events.h"
#include "peer_args.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/rand.h"
#include "util/util.h"

namespace {

using namespace HG_Net;

struct Args : nettest::PeerArgs {
    uint32_t seed = 1;
    int tick_ms = 1;
    int turns = 1000;
};

bool Parse(int argc, char** argv, Args& a) {
    return nettest::ParsePeerArgs(argc, argv, a, [&a](const std::string& k, const std::string& v) {
        if (k == "--seed") a.seed = uint32_t(std::strtoul(v.c_str(), nullptr, 10));
        else if (k == "--tick-ms") a.tick_ms = std::atoi(v.c_str());
        else if (k == "--turns") a.turns = std::atoi(v.c_str());
        else return false;
        return true;
    });
}

uint32_t Digest(Event& event) {
    Packet packet(&event);
    uint32_t h = 2166136261u;
    for (uint8_t b : packet.Serialize()) h = (h ^ b) * 16777619u;
    return h;
}

bool FileThere(const std::string& path) { return platform::PathExists(path); }

// What the sessions ask of the screens: printed, and the force exchange
// moves the script on.
struct Screens : SessionScreenLink {
    void ShowMessageBox(const std::string& text, int, BoxAction, BoxAction) override {
        std::printf("box %s\n", text.c_str());
        box = text;
    }
    void CloseMessageBox() override {}
    void EndMessageBoxWait() override {}
    void AbortNetworkGame() override {}
    void OnSurrender() override {}
    void StartInGameFade() override {}
    void OnEndBattle() override { std::printf("end battle\n"); }
    void SetRemoteTaskForce(const HG_Battle::GroupList& a, const HG_Battle::GroupList& p, int points) override {
        std::printf("remote force %d %d %d\n", a.GetTotalCount(), p.GetTotalCount(), points);
    }
    void OnTaskForcesExchanged() override { exchanged = true; }
    void OnAllWorldsLoaded() override {}
    void OnContinueOp() override {}
    void OnProceedToTaskForce() override {}
    std::string box;
    bool exchanged = false;
};

struct Orders : BattleOrderLink {
    bool ApplyOrder(Order&, const BattleTurn&) override { return true; }
};

int Play(const Args& a) {
    HG_Util::RegisterClasses();
    RegisterBattleClasses();
    RegisterClasses();
    platform::SetDebugHook([](const char*) {});
    platform::SetDataFolder(a.data);
    load_game_databases();
    // Both read the same generated databases: their checksums agree.
    DataFileChecksums checksums;
    if (!checksums.Compute()) {
        std::printf("no data files: %s\n", checksums.GetErrorText().c_str());
        return 2;
    }
    // The joining machine's scenarios are its own, and lack the one played;
    // it has the world that one names. What either writes goes to its folder.
    const std::string own_data = a.host ? a.data : a.folder;
    if (!a.host) {
        platform::MakeFolders(a.folder + "/game/battles");
        platform::MakeFolders(a.folder + "/models");
        std::string world;
        if (!platform::ReadWholeFile(a.data + "/models/ridge.wld", &world) ||
            !platform::WriteWholeFile(a.folder + "/models/ridge.wld", world.data(), world.size())) {
            std::printf("no world: %s/models/ridge.wld\n", a.data.c_str());
            return 2;
        }
    }
    // The joining machine's own folder holds no databases: it joins with the
    // sums of the data set it read them from, as a join reads them anew.
    if (!a.host) {
        uint8_t bytes[DataFileCount];
        uint64_t digests[DataFileCount];
        std::copy(checksums.GetBytes(), checksums.GetBytes() + DataFileCount, bytes);
        std::copy(checksums.GetDigests(), checksums.GetDigests() + DataFileCount, digests);
        checksums.Assume(bytes, digests);
    }
    platform::SetDataFolder(own_data);
    platform::SetSaveFolder(a.folder);

    HG_Battle::CPlayerManager players;
    players.CreatePlayers();
    players.SetSinglePlayerMode();
    AIOptionsC options;
    options.player_name = a.host ? "Ike" : "Monty";
    platform::FakeClock ping_clock;
    Screens screens;
    Orders orders;
    platform::DpTransport::Config config;
    config.log_path = a.folder + "/dp_log.txt";
    config.bind_address = "127.0.0.1";
    config.peer_timeout_ms = 120000;  // the pings, not ENet, notice a silent peer here
    NetworkTransport network(a.port, config);

    Machine m;
    m.players = &players;
    m.options = &options;
    m.transport = &network;
    m.ping_clock = &ping_clock;
    m.owns_group = [](int32_t player, int32_t group) { return group % 2 == player; };
    m.orders = &orders;
    m.screens = &screens;
    m.checksums = &checksums;
    // Events print once both machines' turn counters agree: from the first
    // completed phase change on.
    SessionManager* sp = nullptr;
    // The battle the two compare frame by frame: here, what executed in it.
    uint64_t battle = 1469598103934665603ull;
    m.battle_digest = [&battle] { return battle; };
    m.executing = [&sp, &battle](const Event& e) {
        if (sp->CurrentPhase() == kPhaseBattle) battle = (battle ^ Digest(const_cast<Event&>(e))) * 1099511628211ull;
        if (sp->CurrentPhase() == kPhaseOutside) return;
        std::printf("exec %d %lld %s %d %08x\n", sp->CurrentPhase(), static_cast<long long>(sp->CurrentTurn()),
                    e.GetClassInfo()->name, e.player, Digest(const_cast<Event&>(e)));
    };
    SessionManager session(m);
    sp = &session;

    if (!network.Startup(&session.StartupResult())) {
        std::printf("startup failed\n");
        return 2;
    }
    if (a.host) {
        if (!session.HostSession()) {
            std::printf("host failed\n");
            return 2;
        }
        std::printf("port %d\n", network.HostPort());
    } else {
        // As the command-line join does: up to 20 tries.
        bool joined = false;
        for (int i = 0; i < 20 && !joined; ++i) joined = session.JoinSession("127.0.0.1");
        if (!joined) {
            std::printf("join failed %d\n", session.LastConnectError());
            return 2;
        }
        std::printf("joined\n");
    }
    std::fflush(stdout);

    platform::Lcg rng(a.seed + (a.host ? 0 : 7919));
    bool setup_sent = false, force_sent = false, battle_asked = false, debrief_asked = false;
    bool sync_sent = false, medal_sent = false, done = false, fast = false, clock_started = false;
    uint32_t last_ms = platform::GetClock().TimeMs();
    const uint32_t started_ms = last_ms;
    for (;;) {
        session.Step();
        // The ping clock follows real time, fast once the line is cut.
        const uint32_t now = platform::GetClock().TimeMs();
        ping_clock.AdvanceMs((now - last_ms) * (fast ? 1000 : 1));
        last_ms = now;
        if (!screens.box.empty()) break;
        if (now - started_ms > 240000) {
            std::printf("timed out\n");
            return 3;
        }
        const int32_t me = session.LocalPlayer();
        if (session.Networked() && session.CurrentPhase() == kPhaseSetup) {
            if (a.host && !setup_sent) {
                options.scenario_name = "Ridge";
                options.mission_type = 0;
                options.saved_game = 0;
                uint8_t sum = 0;
                ChecksumFile("game\\battles\\Ridge.scn", &sum, platform::PathScope::Data);
                session.Enqueue(new ScenarioData(options, sum));
                setup_sent = true;
            }
            if (!force_sent && (a.host || session.ScenarioFileReady())) {
                HG_Battle::GroupList available, purchased;
                for (int i = 0; i < 3; ++i) purchased.Add(rng.Next() % 5);
                available.Add(5 + rng.Next() % 5);
                session.Enqueue(new TaskForceData(available, purchased, 100 + rng.Next() % 100, me));
                force_sent = true;
            }
            if (screens.exchanged && !battle_asked) {
                session.SetPhase(kPhaseBattle);
                battle_asked = true;
            }
        } else if (session.CurrentPhase() == kPhaseBattle) {
            if (!clock_started) {
                clock_started = true;
                // The battle runs from here on both; it may end at once:
                // the played battle (nothing loaded, never stepped) stands
                // as one whose step has ended play.
                session.StartClock();
                session.SetTimeLimit(0);
                session.PlayedBattle().state().play_ended = true;
            }
            const int r = rng.Next() % 40;
            const int32_t group = 2 * (rng.Next() % 10) + me;
            const Point3 at{float(rng.Next() % 500), 0.0f, float(rng.Next() % 500)};
            if (r == 0) session.PostOrder(new OrderMove(session, me, group, rng.Next() % 3, rng.Next() % 2, at));
            else if (r == 1) session.PostOrder(new OrderAttackLocation(session, me, group, 0, false, at));
            else if (r == 2) session.PostOrder(new OrderSupport(session, me, rng.Next() % 3, false, at));
            else if (r == 3) session.Enqueue(new Chat(me, "Forward!", kChatEveryPlayer));
            else if (r == 4) session.PauseGame();
            else if (r == 5) session.UnpauseGame();
            if (a.host && !sync_sent && session.CurrentTurn() >= a.turns / 2) {
                // As the battle screen ends a network battle on the host.
                session.Enqueue(new DataSync(session.PlayedBattle()));
                session.Enqueue(new EventEndBattle(session.CurrentPhase(), session.NextFrameTurn(), me));
                sync_sent = true;
            }
            if (!debrief_asked && session.CurrentTurn() >= a.turns) {
                session.SetPhase(kPhaseDebriefing);
                debrief_asked = true;
            }
        } else if (session.CurrentPhase() == kPhaseDebriefing) {
            if (!medal_sent) {
                session.Enqueue(new MedalData(me, 3 + me, 4));
                medal_sent = true;
            }
            if (!done && session.CurrentTurn() >= 100) {
                std::printf("done\n");
                std::fflush(stdout);
                done = true;
            }
        }
        if (done && FileThere(a.folder + "/stop")) {
            std::printf("stopped\n");
            break;
        }
        if (done && !fast && FileThere(a.folder + "/blackhole")) fast = true;
        platform::SleepMs(uint32_t(a.tick_ms + rng.Next() % 3));
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Args a;
    if (!Parse(argc, argv, a)) {
        std::fprintf(stderr, "usage: net_peer host|join --port P --data DIR --folder DIR [--seed S] [--tick-ms T] [--turns N]\n");
        return 1;
    }
    return Play(a);
}
