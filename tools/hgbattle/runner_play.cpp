// runner_play.cpp -- the runner's run loops: the battle loaded as the game
// loads it, then tick after tick as the main loop runs them.
#include "runner_play.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <random>
#include <sstream>
#include <time.h>

#include "battle/battle.h"
#include "battle/battle_end.h"
#include "battle/battle_object.h"
#include "battle/battle_state.h"
#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/decisions.h"
#include "battle/fnv_hash.h"
#include "battle/group.h"
#include "battle/group_orders.h"
#include "battle/options.h"
#include "battle/projectiles.h"
#include "battle/records.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "battle/spotting.h"
#include "battle/unit_models.h"
#include "battle/victory_flags.h"
#include "battle/view_link.h"
#include "game/battle_life.h"
#include "game/turn.h"
#include "models/clump_wrapper.h"
#include "net/event.h"
#include "net/net.h"
#include "net/orders.h"
#include "net/session_events.h"
#include "net/transport.h"
#include "net_play.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/rand.h"
#include "runner_host.h"
#include "runner_balance.h"
#include "runner_output.h"
#include "sai/computer_player.h"
#include "sai/map_link.h"
#include "sai/map_manager.h"
#include "util/random_draws.h"
#include "util/util.h"
#include "world/environment.h"
#include "world/math_helpers.h"
#include "world/world_load.h"

namespace hgbattle {
namespace {

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The session's turn and game time as the battle is handed them.
BattleTurn SessionTurn(const HG_Net::SessionManager& s) { return {s.CurrentTurn(), s.GameTimeMs(), 0}; }

// Some man is being shot at, or some round is on its way.
bool UnderFire() {
    bool under = false;
    ReadGameBattle([&] {
        under = !rounds_in_flight().empty();
        for (int i = 0; i < kBattleRecords && !under; ++i)
            if (const soldier* u = g_soldiers[i]; u && u->attackers > 0) under = true;
    });
    return under;
}

// The hash of a tick's state, at the session's turn.
uint64_t TickHash(const HG_Net::SessionManager& s) {
    uint64_t h = 0;
    ReadGameBattle([&] { h = hash_battle_state(SessionTurn(s), TickPart); });
    return h;
}

// The battle loaded with its world and men.
bool LoadedWithMen() {
    const scenario* s = game_battle().state().current_scenario;
    return s && g_world_loaded && s->unit_count > 0;
}

// The battle an operation goes on to, from the force saved at the end of the
// last one; the players keep the group lists the end left them.
void PlayLinkedBattle(const RunnerOptions& o, std::ostream& out) {
    HG_Util::String linked;
    ReadGameBattle([&] { linked = g_scenario->get_linked_scenario(o.result_levels.empty() ? 0 : o.result_levels[0]); });
    const std::string save = g_options->GetSaveFileName().str();
    g_followed_unit = -1;
    const BattleTurn ended = SessionTurn(*HG_Net::g_session_manager);
    HG_Net::Shutdown();
    EndGameBattle(ended);
    out << "linked " << linked.c_str() << "\n";
    if (linked.Length() > 0) {
        g_options->saved_game = 1;
        g_options->scenario_name = linked;
        seed_random_draws(o.seed);
        LoadGameBattleMap(nullptr, {});
        HG_Net::Initialize();
        HG_Net::BeginBattleLoad();
        LoadGameBattle(linked, nullptr, SessionTurn(*HG_Net::g_session_manager));
        out << "linked load " << Hex(game_battle().Digest(SessionTurn(*HG_Net::g_session_manager)).total()) << "\n";
        HG_Net::SessionManager& session = *HG_Net::g_session_manager;
        session.SetMsPerTurn(o.tick_ms);
        session.SetTimeLimit(o.time_limit_ms);
        session.SetRunning(true);
        session.SetPhase(HG_Net::kPhaseDeployment);
        session.StartGame();
        for (int tick = 0; tick < o.linked_ticks && game_battle().state().current_scenario; ++tick) {
            RunTurn();
            out << "linked " << tick << " " << Hex(TickHash(session)) << "\n";
        }
        g_options->saved_game = 0;
    }
    const platform::PathResult r = platform::ResolvePath(save, platform::PathScope::Save);
    if (r.ok) std::remove(r.path.c_str());
}

// The runner's battle screen opens once the session is in deployment (its
// first frame closes at tick 9), and the battle starts 13 ticks later, after
// the frame that carries the deployment orders.
constexpr int kComputerOpenTick = 12;
constexpr int kComputerStartTick = 25;

}  // namespace

// A custom scenario names no start points: as the players would in
// deployment, each group is put down in its own side's area, a side's groups
// spread over its cells in the map's order.
void DeployInAreas() {
    ChangeGameBattle([&] {
        const SAI::COwnershipMap* map = SAI::g_map_manager->GetOwnershipMap();
        if (!map || !g_scenario || map->GetWidth() <= 0 || map->GetHeight() <= 0) return;
        const std::vector<SAI::CMapCell> cells = SAI::g_map_manager->GetCells();
        const BattleExtents& e = battle_extents();
        for (int side = 0; side < 2; ++side) {
            std::vector<const SAI::CMapCell*> own;
            for (const SAI::CMapCell& c : cells)
                if (c.owner == side) own.push_back(&c);
            std::vector<full_group*> groups;
            for (full_group* g = g_scenario->group_list; g; g = g->next)
                if (g->side == side) groups.push_back(g);
            if (own.empty() || groups.empty()) continue;
            for (size_t i = 0; i < groups.size(); ++i) {
                const SAI::CMapCell& c = *own[(2 * i + 1) * own.size() / (2 * groups.size())];
                float at[3] = {(float(c.x) + 0.5f) * e.inner_x / float(map->GetWidth()), 0.0f,
                               (float(c.y) + 0.5f) * e.inner_z / float(map->GetHeight())};
                at[1] = terrain_height(at[0], at[2], 0.0f);
                std::copy(at, at + 3, groups[i]->goal);
                groups[i]->deploy_at_goal();
            }
        }
    });
}

// The plain play of --plain: player 0 gives each of his side's groups in
// play the same order, toward the enemy's men as they stand when the battle
// runs (the mean of the enemy groups' centres); a move keeps the group's
// place in the line, shifted by the way from his side's mean to the enemy's.
static void GivePlainOrders(const RunnerOptions& o, HG_Net::SessionManager& session) {
    ReadGameBattle([&] {
        if (o.plain == RunnerOptions::Plain::None || !g_scenario) return;
        float sum[2][3] = {}, count[2] = {};
        for (full_group* g = g_scenario->group_list; g; g = g->next) {
            if (g->out_state != 0 || (g->side != 0 && g->side != 1)) continue;
            for (int k = 0; k < 3; ++k) sum[g->side][k] += g->centre[k];
            ++count[g->side];
        }
        const int own = o.plain_side, enemy = 1 - own;
        if (count[own] == 0 || count[enemy] == 0) return;
        float shift[3], at_enemy[3];
        for (int k = 0; k < 3; ++k) {
            at_enemy[k] = sum[enemy][k] / count[enemy];
            shift[k] = at_enemy[k] - sum[own][k] / count[own];
        }
        for (full_group* g = g_scenario->group_list; g; g = g->next) {
            if (g->out_state != 0 || g->side != own) continue;
            RefPtr<HG_Net::Order> order;
            if (o.plain == RunnerOptions::Plain::Defend) {
                auto* d = new HG_Net::OrderDefend(HG_Net::kPhaseBattle, 0, 0, g->index, false);
                d->StampTurn(session);
                d->position = {at_enemy[0], at_enemy[1], at_enemy[2]};
                order = d;
            } else {
                const int kind = o.plain == RunnerOptions::Plain::Assault ? HG_Net::kMoveAssault : HG_Net::kMoveMarch;
                const HG_Net::Point3 to = {g->centre[0] + shift[0], g->centre[1] + shift[1], g->centre[2] + shift[2]};
                order = new HG_Net::OrderMove(session, 0, g->index, kind, false, to);
            }
            session.PostOrder(order.Get());
        }
    });
}

// What --perturb changes on this machine alone.
static void Perturb(const RunnerOptions& o) {
    if (o.perturb == RunnerOptions::Perturb::Rand) counted_rand();
    ChangeGameBattle([&] {
        soldier* u = o.perturb_unit >= 0 && o.perturb_unit < kBattleRecords ? g_soldiers[o.perturb_unit] : nullptr;
        if (!u) return;
        if (o.perturb == RunnerOptions::Perturb::Heading) u->heading += 0.001f;
        if (o.perturb == RunnerOptions::Perturb::Position) u->position[0] += 0.5f;
    });
}

RunResult RunOnce(const RunnerOptions& o, const std::vector<ScriptLine>& script, Host& host, std::ostream& err) {
    RunResult r;
    std::ostringstream out;
    // The seed event, then the load as the game's screens make it.
    seed_random_draws(o.seed);
    set_this_machine_side(o.local_side);
    g_options->scenario_name = o.scenario.c_str();
    g_options->mission_type = o.operation.empty() ? 0 : o.campaign ? 2 : 1;
    g_options->campaign_name = (o.operation.empty() ? std::string() : o.operation + "\\").c_str();
    g_options->saved_game = o.custom && o.operation.empty() ? 1 : 0;
    SetStrategicLink(o.custom || o.computer ? &SAI::GetMapLink() : nullptr);
    // A new player's side buys nothing: the computer plays only its own.
    SAI::TheComputerPlayer().SetComputerPlaysAll(o.computer && !o.unbought);
    g_options->show_all_units = o.show_all ? 1 : 0;
    if (o.view_range > 0.0f) g_options->view_range = o.view_range;
    g_options->sound_on = o.sound ? 1 : 0;
    g_options->victory_hold = o.victory_hold ? 1 : 0;
    if (o.training) g_options->mission_type = 3;
    set_sight_shortcuts(!o.plain_sight);
    HG_Battle::g_player_manager->CreatePlayers();
    const bool plain = o.plain != RunnerOptions::Plain::Computer;
    if (plain) HG_Battle::g_player_manager->SetFirstPlayer(g_options->player_name, o.plain_side);
    if (!HG_Battle::g_player_manager->LoadScenario(g_options->GetScenarioFileName())) {
        err << "hgbattle: the scenario \"" << o.scenario << "\" does not read\n";
        return r;
    }
    LoadGameBattleMap(nullptr, {});
    // Every order the session hands to the battle, for the computer's log.
    std::vector<std::string> executed;
    std::ostringstream exec_lines;
    HG_Net::Machine machine;
    if (o.computer) {
        machine.computer = &SAI::TheComputerPlayer();
        machine.executing = [&](const HG_Net::Event& e) {
            if (const auto* order = dynamic_cast<const HG_Net::Order*>(&e)) {
                executed.push_back(DescribeOrder(*order));
                exec_lines << "exec " << executed.back() << "\n";
            }
        };
    }
    HG_Net::Initialize(machine);
    HG_Net::BeginBattleLoad();
    std::string failure = "no units";
    LoadGameBattle(o.scenario.c_str(), &failure, SessionTurn(*HG_Net::g_session_manager));
    if (!LoadedWithMen()) {
        err << "hgbattle: the battle \"" << o.scenario << "\" did not load (" << failure << ")\n";
        const BattleTurn ended = SessionTurn(*HG_Net::g_session_manager);
        HG_Net::Shutdown();
        EndGameBattle(ended);
        HG_Battle::g_player_manager->DropPlayers();
        return r;
    }
    if (o.custom) DeployInAreas();
    // Both sides have bought; from here the computer plays the other side alone.
    if (plain) SAI::TheComputerPlayer().SetComputerPlaysAll(false);
    if (o.render) host.Camera().Aim();
    g_followed_unit = o.follow;
    out << "load " << Hex(game_battle().Digest(SessionTurn(*HG_Net::g_session_manager)).total()) << "\n";
    // The hooks of a test or a bench set up and read the battle: through
    // its local door.
    if (o.on_load) ChangeGameBattle(o.on_load);

    HG_Net::SessionManager& session = *HG_Net::g_session_manager;
    session.SetMsPerTurn(o.tick_ms);
    // What the battle setup sets: the start hands it to the battle.
    session.SetTimeLimit(o.time_limit_ms);
    session.SetRunning(true);
    session.SetPhase(HG_Net::kPhaseDeployment);
    bool start_given = false, plain_given = false;
    platform::Lcg frame_seeds(o.seed ^ 0x5eedu);
    size_t next_line = 0;
    FnvHash run;
    std::string over;
    int over_tick = -1;
    int contact_tick = -1;
    BalanceWatch balance;
    for (int tick = 0; tick < o.ticks; ++tick) {
        for (; next_line < script.size() && script[next_line].tick == tick; ++next_line)
            script[next_line].run(session);
        // The battle screen opens: the set-ups, then its victory updates.
        if (o.computer && tick == kComputerOpenTick) {
            SAI::TheComputerPlayer().SetInput(SAI::CComputerPlayer::kScreenOpens);
            SAI::g_map_manager->EnableUpdates();
        }
        if (!start_given && session.CurrentPhase() == HG_Net::kPhaseDeployment &&
            (!o.computer || tick >= kComputerStartTick)) {
            session.StartGame();
            start_given = true;
        }
        if (plain && !plain_given && session.CurrentPhase() == HG_Net::kPhaseBattle) {
            GivePlainOrders(o, session);
            plain_given = true;
        }
        if (o.network && !session.FrameReady())
            session.Enqueue(new HG_Net::SeedRandom(HG_Net::kPhaseControl, HG_Net::kNoTurn, HG_Net::kNoPlayer,
                                                   frame_seeds.Next() << 15 | frame_seeds.Next()));
        if (tick == o.perturb_tick) {
            Perturb(o);
        }
        const auto update_start = std::chrono::steady_clock::now();
        const double cpu_start = o.update_cpu_seconds ? ThreadCpuSeconds() : 0.0;
        const TurnResult turn = RunTurn();
        if (o.computer_seconds) o.computer_seconds->push_back(turn.computer_seconds);
        if (o.update_cpu_seconds) o.update_cpu_seconds->push_back(ThreadCpuSeconds() - cpu_start);
        if (o.update_seconds)
            o.update_seconds->push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - update_start).count());
        const uint64_t h = TickHash(session);
        run.add_int64(int64_t(h));
        out << exec_lines.str();
        exec_lines.str("");
        out << tick << " " << session.CurrentTurn() << " " << session.GameTimeMs() << " " << Hex(h) << "\n";
        if (o.report_contact && contact_tick < 0 && UnderFire()) {
            contact_tick = tick;
            out << "contact " << tick << " " << session.GameTimeMs() << "\n";
        }
        for (int d : o.dumps)
            if (d == tick)
                ReadGameBattle([&] {
                    out << "dump " << tick << "\n" << dump_battle_state(SessionTurn(session), TickPart) << "end dump\n";
                });
        if (o.render) RenderStartWorld(host.Camera().Kit(), nullptr);
        if (o.on_tick) ChangeGameBattle([&] { o.on_tick(tick); });
        if (o.balance) balance.Tick(int64_t(session.GameTimeMs()));
        // The battle's step ends play by its own rule; the ticks after it go
        // on with the step skipped.
        if (over.empty() && game_battle().state().play_ended) {
            over = play_end_name(game_battle().state().play_end);
            over_tick = tick;
            if (o.computer || o.until_end) break;
        }
    }
    out << DecisionLine() << "\n";
    if (o.rider_rounds) out << RiderRoundsLine() << "\n";
    if (!over.empty()) out << "over " << over_tick << " " << over << "\n";
    if (o.computer) {
        // The battle screen closes and ends the battle.
        SAI::g_map_manager->DisableUpdates();
        SAI::CComputerPlayer& cp = SAI::TheComputerPlayer();
        if (o.balance) balance.End(over, int64_t(session.GameTimeMs()));
        cp.EndBattle();
        // The end event's door, as the program's session calls it.
        game_battle().Finish(SessionTurn(session));
        out << "levels";
        int levels_by_side[2] = {-1, -1};
        for (int p = 0; p < HG_Battle::g_player_manager->GetNumPlayers(); ++p) {
            const int level = HG_Battle::g_player_manager->GetResultLevel(p);
            out << " " << level;
            const int side = HG_Battle::g_player_manager->GetPlayerSide(p);
            if (side == 0 || side == 1) levels_by_side[side] = std::max(levels_by_side[side], level);
        }
        out << "\n";
        if (o.balance) {
            balance.Levels(levels_by_side);
            out << balance.Line(o) << "\n";
        }
        PrintSettled(o, out);
        // The replay holds what was posted; what executed is its beginning.
        const HG_Net::Replay& replay = session.GetReplay();
        bool same = size_t(replay.Count()) >= executed.size();
        for (size_t i = 0; same && i < executed.size(); ++i) {
            const auto* posted = dynamic_cast<const HG_Net::Order*>(replay.GetAt(int(i)));
            same = posted && DescribeOrder(*posted) == executed[i];
        }
        out << "replay " << replay.Count() << " executed " << executed.size() << " same " << int(same) << "\n";
    }
    if (!o.result_levels.empty() && !o.computer) PrintOutcome(o, out);
    if (!o.operation.empty() && !o.result_levels.empty()) PlayLinkedBattle(o, out);
    if (o.on_end) ChangeGameBattle(o.on_end);
    out << "run " << Hex(run.h) << " fallbacks " << models::FallbackCount() << " boxes "
        << platform::MessageBoxCount() << "\n";
    g_followed_unit = -1;
    const BattleTurn ended = SessionTurn(*HG_Net::g_session_manager);
    HG_Net::Shutdown();
    EndGameBattle(ended);
    HG_Battle::g_player_manager->DropPlayers();
    SAI::TheComputerPlayer().SetComputerPlaysAll(false);
    r.ok = true;
    r.text = out.str();
    return r;
}

// ---------------------------------------------------------------- a network machine

// The turn of the set-up phase on which both machines load the battle.
constexpr int64_t kPeerLoadTurn = 5;
constexpr int kPeerStartTick = 25;
// Each runs on this far past its last printed tick before it leaves: a
// machine is never more than two frames ahead of the other, so by then the
// other has printed all of its ticks too.
constexpr int kPeerTailTicks = 40;

RunResult RunPeer(const RunnerOptions& o, const std::vector<ScriptLine>& script, std::ostream& now_out,
                  std::ostream& err) {
    RunResult r;
    std::ostringstream out;
    const bool hosting = o.peer == RunnerOptions::Peer::Host;
    seed_random_draws(o.seed);
    set_this_machine_side(hosting ? 0 : 1);
    g_options->scenario_name = o.scenario.c_str();
    g_options->mission_type = 0;
    g_options->saved_game = 0;
    g_options->player_name = hosting ? "Ike" : "Monty";
    SetStrategicLink(&SAI::GetMapLink());
    SAI::TheComputerPlayer().SetComputerPlaysAll(false);
    HG_Battle::g_player_manager->CreatePlayers();
    const bool plain = o.plain != RunnerOptions::Plain::Computer;
    if (plain) HG_Battle::g_player_manager->SetFirstPlayer(g_options->player_name, o.plain_side);
    if (!HG_Battle::g_player_manager->LoadScenario(g_options->GetScenarioFileName())) {
        err << "hgbattle: the scenario \"" << o.scenario << "\" does not read\n";
        return r;
    }
    platform::DpTransport::Config config;
    const platform::PathResult log = platform::ResolvePath(hosting ? "dp_log_host.txt" : "dp_log_join.txt",
                                                           platform::PathScope::Save);
    if (log.ok) config.log_path = log.path;
    config.bind_address = "127.0.0.1";
    config.peer_timeout_ms = 120000;
    HG_Net::NetworkTransport network(hosting ? 0 : o.join_port, config);
    platform::Lcg frame_seeds(o.seed ^ 0x5eedu);
    HG_Net::Machine machine;
    machine.transport = &network;
    machine.computer = &SAI::TheComputerPlayer();
    machine.draw_seed = [&frame_seeds] { return int32_t(frame_seeds.Next() << 15 | frame_seeds.Next()); };
    std::ostringstream exec_lines;
    machine.executing = [&exec_lines](const HG_Net::Event& e) {
        if (const auto* order = dynamic_cast<const HG_Net::Order*>(&e)) exec_lines << "exec " << DescribeOrder(*order) << "\n";
    };
    HG_Net::Initialize(machine);
    HG_Net::SessionManager& session = *HG_Net::g_session_manager;
    session.SetMsPerTurn(o.tick_ms);
    const auto leave = [&](const std::string& why) {
        if (!why.empty()) err << "hgbattle: " << why << "\n";
        const BattleTurn ended = SessionTurn(session);
        session.Disconnect();
        HG_Net::Shutdown();
        EndGameBattle(ended);
        HG_Battle::g_player_manager->DropPlayers();
    };
    if (!network.Startup(&session.StartupResult())) {
        leave("the transport does not start");
        return r;
    }
    if (hosting) {
        session.SetSeed(int32_t(o.seed));
        if (!session.HostSession()) {
            leave("cannot host");
            return r;
        }
        now_out << "port " << network.HostPort() << std::endl;
    } else {
        bool joined = false;
        for (int i = 0; i < 20 && !joined; ++i) joined = session.JoinSession("127.0.0.1");
        if (!joined) {
            leave("cannot join port " + std::to_string(o.join_port));
            return r;
        }
    }

    const uint32_t started = platform::GetClock().TimeMs();
    // Generous: a loaded machine, a sanitizer build.
    const uint32_t wall_ms = uint32_t(o.wall_seconds) * 1000u;
    std::ostream& tick_out = o.soak ? now_out : out;
    SoakMeter soak(int(60000 / o.tick_ms));
    bool loaded = false, was_networked = false, out_of_step_said = false;
    int64_t steps_alone = 0;
    int tick = -1;  // lockstep ticks from the deployment phase on
    size_t next_line = 0;
    FnvHash run;
    while (tick < o.ticks + kPeerTailTicks) {
        if (platform::GetClock().TimeMs() - started > wall_ms) {
            leave("the network game did not finish in time (tick " + std::to_string(tick) + ")");
            return r;
        }
        was_networked = was_networked || session.Networked();
        if (session.OutOfStepTurn() >= 0) {
            if (!out_of_step_said) {
                now_out << "out-of-step " << session.OutOfStepTurn() << " tick " << tick << " phase "
                        << session.CurrentPhase() << " turn " << session.CurrentTurn() << std::endl;
                out_of_step_said = true;
            }
            // The host holds the line until the client has the frame too and leaves.
            if (!session.Networked()) break;
        } else if (was_networked && !session.Networked()) {
            // The other machine left: past its last tick, this one is done too.
            if (tick >= o.ticks) break;
            // A machine out of step leaves at once: the frame in hand here
            // says so when it executes.
            if (++steps_alone > 2 * session.TurnsPerFrame()) {
                leave("the other machine left at tick " + std::to_string(tick));
                return r;
            }
        }
        RunTurn();
        if (session.Stalled() || !session.Running()) {
            platform::SleepMs(0);
            continue;
        }
        if (!loaded) {
            if (session.CurrentPhase() != HG_Net::kPhaseSetup || session.CurrentTurn() != kPeerLoadTurn) continue;
            // Both machines load on this turn, from the same generators.
            LoadGameBattleMap(nullptr, {});
            HG_Net::BeginBattleLoad();
            LoadGameBattle(o.scenario.c_str(), nullptr, SessionTurn(session));
            if (!LoadedWithMen()) {
                leave("the battle \"" + o.scenario + "\" did not load (no world or no units)");
                return r;
            }
            out << "load " << Hex(game_battle().Digest(SessionTurn(*HG_Net::g_session_manager)).total()) << "\n";
            session.SetPhase(HG_Net::kPhaseDeployment);
            loaded = true;
            continue;
        }
        if (tick < 0 && session.CurrentPhase() != HG_Net::kPhaseDeployment) continue;
        ++tick;
        if (tick < o.ticks) {
            const uint64_t h = TickHash(session);
            run.add_int64(int64_t(h));
            tick_out << exec_lines.str();
            tick_out << tick << " " << session.CurrentPhase() << " " << session.CurrentTurn() << " "
                     << session.GameTimeMs() << " " << Hex(h) << "\n";
            if (o.soak) soak.Tick(tick, platform::GetClock().TimeMs());
        }
        exec_lines.str("");
        // What this machine does after the tick, before the next update.
        for (; next_line < script.size() && script[next_line].tick <= tick; ++next_line)
            if (script[next_line].tick == tick && script[next_line].player == session.LocalPlayer())
                script[next_line].run(session);
        if (tick == o.open_tick) {
            // The battle screen opens, as its own set-up does it.
            if (StrategicLink* link = GetStrategicLink()) {
                link->SetPlayerManagerInput(SAI::CComputerPlayer::kScreenOpens);
                link->EnableMapUpdates(true);
            }
        }
        if (tick == kPeerStartTick) session.StartGame();
        if (tick == o.perturb_tick) Perturb(o);
    }
    out << "run " << Hex(run.h) << " boxes " << platform::MessageBoxCount() << "\n";
    if (o.soak) out << soak.Line() << "\n";
    leave("");
    r.ok = true;
    r.text = out.str();
    return r;
}

}  // namespace hgbattle
