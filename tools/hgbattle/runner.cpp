// runner.cpp -- the golden runner's start, its battle loop and its output.
#include "runner.h"

#include "net_play.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <random>
#include <sstream>
#include <time.h>

#include "battle/battle.h"
#include "battle/battle_state.h"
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
#include "models/clump_wrapper.h"
#include "models/plugins.h"
#include "models/unit_model_files.h"
#include "net/event.h"
#include "net/orders.h"
#include "net/net.h"
#include "net/session_events.h"
#include "net/transport.h"
#include "order_script.h"
#include "platform/kit/camera.h"
#include "platform/kit/engine.h"
#include "platform/kit/frame.h"
#include "platform/kit/image.h"
#include "platform/kit/raster.h"
#include "platform/kit/world.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/rand.h"
#include "platform/window.h"
#include "sai/battle_tick.h"
#include "sai/computer_player.h"
#include "sai/game_start.h"
#include "sai/map_link.h"
#include "sai/map_manager.h"
#include "util/random_draws.h"
#include "util/util.h"
#include "world/environment.h"
#include "world/math_helpers.h"
#include "world/world_load.h"

namespace {

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

constexpr int kFormatVersion = 1;

bool Int(const std::string& w, int* out) {
    const auto r = std::from_chars(w.data(), w.data() + w.size(), *out);
    return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

std::string Hex(uint64_t h) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The cover maps do not change after the load; the load line covers them.
bool TickPart(const char* part) { return std::string(part) != "cover maps"; }

// The unit the battle's close follow steers the camera by (--follow).
int g_followed_unit = -1;

// The runner's camera: a kit camera in the start world, for the environment
// and for a window's frame, aimed once over the battle. It is the battle's
// view link here as the battle camera is in the program, so the battle's
// close follow and the set-ups' jumps reach it; none of it moves the view.
class RunnerCamera final : public BattleViewLink {
public:
    bool Create(int width, int height) {
        camera_ = kit::Camera::Create();
        frame_ = kit::Frame::Create();
        raster_ = kit::Raster::Create(width, height, kit::RasterType::Camera);
        z_raster_ = kit::Raster::Create(width, height, kit::RasterType::ZBuffer);
        kit::Raster* fb = raster_ ? kit::Raster::CreateSub(raster_, 0, 0, width, height) : nullptr;
        kit::Raster* zb = z_raster_ ? kit::Raster::CreateSub(z_raster_, 0, 0, width, height) : nullptr;
        if (camera_) {
            camera_->SetFrame(frame_);
            camera_->SetRaster(fb);
            camera_->SetZRaster(zb);
        }
        if (!camera_ || !frame_ || !fb || !zb) {
            if (!camera_ || !camera_->GetRaster()) Release(fb);
            if (!camera_ || !camera_->GetZRaster()) Release(zb);
            Destroy();
            return false;
        }
        camera_->SetFarClipPlane(1200.0f);
        camera_->SetNearClipPlane(0.5f);
        camera_->SetViewWindow({0.7f, 0.7f * float(height) / float(width)});
        return true;
    }

    void Destroy() {
        if (camera_) {
            kit::Raster* fb = camera_->GetRaster();
            kit::Raster* zb = camera_->GetZRaster();
            camera_->Destroy();
            Release(fb);
            Release(zb);
        }
        if (frame_) frame_->Destroy();
        Release(z_raster_);
        Release(raster_);
        camera_ = nullptr;
        frame_ = nullptr;
        z_raster_ = raster_ = nullptr;
    }

    kit::Camera* Kit() const { return camera_; }

    // Over the middle of the battle, looking down on it.
    void Aim() {
        if (!frame_) return;
        const KitV3d target = {g_battle_extents.extent_x * 0.5f, 0.0f, g_battle_extents.extent_z * 0.5f};
        const KitV3d eye = {target.x, 120.0f, target.z + 140.0f};
        kit::Matrix m = kit::Matrix::Identity();
        m.at = kit::Normalize(target - eye);
        m.right = kit::Normalize(kit::Cross({0.0f, 1.0f, 0.0f}, m.at));
        m.up = kit::Cross(m.at, m.right);
        m.pos = eye;
        frame_->SetModelling(m);
    }

    void PlaceCamera(const float*, const float*) override {}
    void ClearFollow() override {}
    void ForgetBattle() override {}
    bool FollowsClose(int unit) const override { return unit == g_followed_unit; }
    bool StepCamera(float, float eye[3]) override {
        if (!frame_) return false;
        const kit::V3d at = frame_->Modelling().pos;
        eye[0] = at.x, eye[1] = at.y, eye[2] = at.z;
        return true;
    }

private:
    static void Release(kit::Raster*& r) {
        if (r) r->Destroy();
        r = nullptr;
    }
    kit::Camera* camera_ = nullptr;
    kit::Frame* frame_ = nullptr;
    kit::Raster* raster_ = nullptr;
    kit::Raster* z_raster_ = nullptr;
};

// What the program starts before any battle, by the program's own code where
// both need it: the kit (headless, or on a window), the camera and the start
// world, the environment, the classes and the databases with options of
// their defaults.
class Host {
public:
    bool Start(const RunnerOptions& o, std::string* error) {
        render_ = o.render;
        if (!kit::EngineInit() || !models::AttachModelPlugins()) return Fail(error, "the 3D kit does not start");
        started_ = true;
        if (render_) {
            if (!platform::InitVideo(error) || !window_.Create("hgbattle", 1024, 768, error)) return false;
            if (!kit::EngineOpen(&window_)) return Fail(error, "the 3D kit does not open on the window");
            int mode = -1;
            for (int i = 0; i < kit::EngineGetNumVideoModes() && mode < 0; ++i) {
                kit::VideoMode m;
                kit::EngineGetVideoModeInfo(i, &m);
                if (!(m.flags & kit::VideoMode::kExclusive)) mode = i;
            }
            if (mode < 0 || !kit::EngineSetVideoMode(mode)) return Fail(error, "no windowed video mode");
        } else if (!kit::EngineOpen(nullptr)) {
            return Fail(error, "the 3D kit does not open headless");
        }
        if (!kit::EngineStart(error)) return false;
        RegisterImageFormats();
        if (!camera_.Create(1024, 768)) return Fail(error, "the battle camera cannot be made");
        CreateStartWorld(camera_.Kit());
        EnvironmentHandles handles;
        if (!StartEnvironment(camera_.Kit(), render_, &handles)) return Fail(error, "the environment does not start");
        environment_ = true;
        if (!RegisterGameClasses()) return Fail(error, "HG_Util does not start");
        // Options of their defaults: a player's own options.sav must not
        // change the battle.
        g_options = new AIOptionsC;
        g_options->AddRef();
        models::load_rifle_anim_durations();
        load_game_databases();
        SetBattleViewLink(&camera_);
        return true;
    }

    void Stop() {
        if (GetBattleViewLink() == &camera_) SetBattleViewLink(nullptr);
        if (environment_) ShutdownEnvironmentSystem();
        environment_ = false;
        g_environment_settings = nullptr;
        if (g_start_world && camera_.Kit()) g_start_world->RemoveCamera(camera_.Kit());
        camera_.Destroy();
        if (g_start_world) g_start_world->Destroy();
        g_start_world = nullptr;
        if (started_) {
            kit::EngineStop();
            kit::EngineClose();
            kit::EngineTerm();
        }
        started_ = false;
        if (render_) window_.Destroy();
    }

    RunnerCamera& Camera() { return camera_; }

private:
    static bool Fail(std::string* error, const char* why) {
        *error = why;
        return false;
    }
    bool render_ = false;
    bool started_ = false;
    bool environment_ = false;
    RunnerCamera camera_;
    platform::Window window_;
};

// Some man is being shot at, or some round is on its way.
bool UnderFire() {
    if (!rounds_in_flight().empty()) return true;
    for (int i = 0; i < kBattleRecords; ++i)
        if (const soldier* u = g_soldiers[i]; u && u->attackers > 0) return true;
    return false;
}

// The end of the battle as the battle screen decides it; "" while it runs.
std::string OverReason(const RunnerOptions& o, const HG_Net::SessionManager& session, int64_t* hold_deadline) {
    const int64_t now = int64_t(session.GameTimeMs());
    if (o.victory_hold && g_victory_locations && !g_victory_locations->locations.empty()) {
        int held_by = -2;
        for (const victory_location& l : g_victory_locations->locations) {
            if (held_by == -2) held_by = l.holder;
            if (l.holder != held_by) held_by = -1;
        }
        if (held_by == 0 || held_by == 1) {
            if (*hold_deadline < 0) *hold_deadline = now + 120000;
            if (now >= *hold_deadline) return "hold";
        } else {
            *hold_deadline = -1;
        }
    }
    if (o.time_limit_ms >= 0 && now >= o.time_limit_ms) return "time";
    // A surrender ends the battle as the defeat test does.
    if (g_scenario && g_scenario->decided) return "decided";
    if (g_scenario && g_scenario->defeated_side >= 0) return "surrender";
    return "";
}

void PrintSettled(const RunnerOptions& o, std::ostream& out);

// The end of battle's bookkeeping in its order, and what it settled.
void PrintOutcome(const RunnerOptions& o, std::ostream& out) {
    scenario& s = *g_scenario;
    s.mark_lost_soldiers();
    s.apply_experience();
    if (!o.operation.empty()) s.store_survivors();
    SAI::CPlayerManager& players = *SAI::g_player_manager;
    for (int p = 0; p < players.GetNumPlayers() && p < int(o.result_levels.size()); ++p)
        s.award_medals(players.GetPlayerSide(p), o.result_levels[size_t(p)], players.IsHumanPlayer(p));
    PrintSettled(o, out);
}

// What the end of battle settled.
void PrintSettled(const RunnerOptions& o, std::ostream& out) {
    scenario& s = *g_scenario;
    out << "outcome defeated=" << s.defeated_side << " decided=" << int(s.decided) << "\n";
    for (int i = 0; i < kBattleRecords; ++i) {
        const soldier* u = g_soldiers[i];
        if (!u) continue;
        out << "man " << i << " side " << u->side << " kind " << u->kind << " state " << u->state << " lost "
            << int(u->out_of_play) << " skills";
        for (int32_t v : u->facts.skills) out << " " << v;
        out << " gains " << u->skill_gains[0] << " " << u->skill_gains[1] << " " << u->skill_gains[2] << " "
            << u->morale_gain << " awards";
        for (int32_t v : u->facts.awards) out << " " << v;
        out << "\n";
    }
    for (int side = 0; side < 2; ++side) {
        out << "medals side " << side << " left";
        for (int k = 0; k < 6; ++k) out << " " << s.get_medals_left(side, k);
        out << " losses";
        for (int t = 0; t < 4; ++t) out << " " << s.count_losses(side, t);
        out << "\n";
    }
    if (o.operation.empty()) return;
    HG_Util::Archive force;
    const bool written = s.write_force(force);
    std::vector<uint8_t> bytes;
    if (written) force.WriteObjects(bytes);
    FnvHash h;
    h.add(bytes.data(), bytes.size());
    out << "force written " << int(written) << " objects " << force.GetCount() << " bytes " << bytes.size() << " hash "
        << Hex(h.h) << "\n";
    if (!written) return;
    // A save of this run alone: cases run side by side.
    g_options->save_name = ("hgbattle-" + std::to_string(std::random_device{}())).c_str();
    if (!force.Save(g_options->GetSaveFileName().c_str(), platform::PathScope::Save))
        out << "force not saved\n";
}

// The battle an operation goes on to, from the force saved at the end of the
// last one; the players keep the group lists the end left them.
void PlayLinkedBattle(const RunnerOptions& o, std::ostream& out) {
    const HG_Util::String linked = g_scenario->get_linked_scenario(o.result_levels.empty() ? 0 : o.result_levels[0]);
    const std::string save = g_options->GetSaveFileName().str();
    g_followed_unit = -1;
    HG_Net::Shutdown();
    unload_battle();
    out << "linked " << linked.c_str() << "\n";
    if (linked.Length() > 0) {
        g_options->saved_game = 1;
        g_options->scenario_name = linked;
        seed_random_draws(o.seed);
        load_battle_map();
        HG_Net::Initialize();
        HG_Net::BeginBattleLoad();
        load_battle(linked);
        out << "linked load " << Hex(digest_battle().total()) << "\n";
        HG_Net::SessionManager& session = *HG_Net::g_session_manager;
        session.msPerTurn = o.tick_ms;
        session.running = true;
        session.SetPhase(HG_Net::kPhaseDeployment);
        session.StartGame();
        for (int tick = 0; tick < o.linked_ticks && g_scenario; ++tick) {
            RunBattleTick(session.Stalled() || session.Paused() ? 0 : session.MsPerTurn());
            session.Step();
            out << "linked " << tick << " " << Hex(hash_battle_state(TickPart)) << "\n";
        }
        g_options->saved_game = 0;
    }
    const platform::PathResult r = platform::ResolvePath(save, platform::PathScope::Save);
    if (r.ok) std::remove(r.path.c_str());
}

// One order as the log prints it: turn, class, player, group, then its own fields.
std::string DescribeOrder(const HG_Net::Order& o) {
    char text[200];
    const auto f = [](float v) { return static_cast<double>(v); };
    int n = std::snprintf(text, sizeof text, "%lld %s p%d g%d a%d", static_cast<long long>(o.turn),
                          o.GetClassInfo()->name, o.player, o.group, o.append);
    const size_t left = sizeof text - size_t(n);
    if (const auto* m = dynamic_cast<const HG_Net::OrderMove*>(&o))
        std::snprintf(text + n, left, " k%d %.9g %.9g %.9g", m->kind, f(m->position.x), f(m->position.y), f(m->position.z));
    else if (const auto* d = dynamic_cast<const HG_Net::OrderDefend*>(&o))
        std::snprintf(text + n, left, " %.9g %.9g %.9g", f(d->position.x), f(d->position.y), f(d->position.z));
    else if (const auto* a = dynamic_cast<const HG_Net::OrderAttackGroup*>(&o))
        std::snprintf(text + n, left, " k%d t%d", a->kind, a->targetGroup);
    else if (const auto* l = dynamic_cast<const HG_Net::OrderAttackLocation*>(&o))
        std::snprintf(text + n, left, " k%d %.9g %.9g %.9g", l->kind, f(l->position.x), f(l->position.y), f(l->position.z));
    else if (const auto* u = dynamic_cast<const HG_Net::OrderSupport*>(&o))
        std::snprintf(text + n, left, " k%d %.9g %.9g %.9g", u->kind, f(u->position.x), f(u->position.y), f(u->position.z));
    return text;
}

// The game time the computer's battle may last at most.
constexpr int64_t kComputerBattleMs = 30 * 60 * 1000;
// The runner's battle screen opens once the session is in deployment (its
// first frame closes at tick 9), and the battle starts 13 ticks later, after
// the frame that carries the deployment orders.
constexpr int kComputerOpenTick = 12;
constexpr int kComputerStartTick = 25;

// What the decisions did: state changes by (from, to), then the other counts.
std::string DecisionLine() {
    const DecisionCounts& c = decision_counts();
    std::ostringstream line;
    line << "decisions states";
    for (int from = 0; from < 6; ++from)
        for (int to = 0; to < 6; ++to)
            if (c.state_changes[from][to] > 0) line << " " << from << ">" << to << ":" << c.state_changes[from][to];
    line << " handovers " << c.hand_overs << " shares " << c.shares << " area_fire " << c.area_fire_shots << " stance "
         << c.stance_changes << " strikes " << c.strikes << " unit_steps " << c.unit_decisions << " group_steps "
         << c.group_decisions << " sight_tests " << c.sight_tests;
    return line.str();
}

// The rounds the vehicles' riders chose, by what they aimed at and kind.
std::string RiderRoundsLine() {
    const DecisionCounts& c = decision_counts();
    std::ostringstream line;
    line << "rider_rounds";
    const char* const at[3] = {"men", "vehicles", "points"};
    for (int target = 0; target < 3; ++target) {
        line << " " << at[target];
        for (int kind : {0, 1, 2, 4}) line << " k" << kind << " " << c.rider_rounds[target][kind];
    }
    return line.str();
}

struct RunResult {
    bool ok = false;
    std::string text;  // the lines after the header
};

// One load and run of the case.
// A custom scenario names no start points: as the players would in
// deployment, each group is put down in its own side's area, a side's groups
// spread over its cells in the map's order.
void DeployInAreas() {
    const SAI::COwnershipMap* map = SAI::g_map_manager->GetOwnershipMap();
    if (!map || !g_scenario || map->GetWidth() <= 0 || map->GetHeight() <= 0) return;
    const std::vector<SAI::CMapCell> cells = SAI::g_map_manager->GetCells();
    const BattleExtents& e = g_battle_extents;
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
}

RunResult RunOnce(const RunnerOptions& o, const std::vector<ScriptLine>& script, Host& host, std::ostream& err) {
    RunResult r;
    std::ostringstream out;
    // The seed event, then the load as the game's screens make it.
    seed_random_draws(o.seed);
    g_local_side = o.local_side;
    g_options->scenario_name = o.scenario.c_str();
    g_options->mission_type = o.operation.empty() ? 0 : o.campaign ? 2 : 1;
    g_options->campaign_name = (o.operation.empty() ? std::string() : o.operation + "\\").c_str();
    g_options->saved_game = o.custom && o.operation.empty() ? 1 : 0;
    SetStrategicLink(o.custom || o.computer ? &SAI::GetMapLink() : nullptr);
    SAI::TheComputerPlayer().SetComputerPlaysAll(o.computer);
    g_options->show_all_units = o.show_all ? 1 : 0;
    if (o.view_range > 0.0f) g_options->view_range = o.view_range;
    g_options->sound_on = o.sound ? 1 : 0;
    if (o.training) g_options->mission_type = 3;
    set_sight_shortcuts(!o.plain_sight);
    SAI::g_player_manager->CreatePlayers();
    if (!SAI::g_player_manager->LoadScenario(g_options->GetScenarioFileName())) {
        err << "hgbattle: the scenario \"" << o.scenario << "\" does not read\n";
        return r;
    }
    load_battle_map();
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
    load_battle(o.scenario.c_str(), &failure);
    if (!g_scenario || !g_world_loaded || g_scenario->unit_count == 0) {
        err << "hgbattle: the battle \"" << o.scenario << "\" did not load (" << failure << ")\n";
        HG_Net::Shutdown();
        unload_battle();
        SAI::g_player_manager->DropPlayers();
        return r;
    }
    if (o.custom) DeployInAreas();
    if (o.render) host.Camera().Aim();
    g_followed_unit = o.follow;
    out << "load " << Hex(digest_battle().total()) << "\n";
    if (o.on_load) o.on_load();

    HG_Net::SessionManager& session = *HG_Net::g_session_manager;
    session.msPerTurn = o.tick_ms;
    session.running = true;
    session.SetPhase(HG_Net::kPhaseDeployment);
    bool start_given = false;
    platform::Lcg frame_seeds(o.seed ^ 0x5eedu);
    size_t next_line = 0;
    FnvHash run;
    int64_t hold_deadline = -1;
    std::string over;
    int over_tick = -1;
    int contact_tick = -1;
    for (int tick = 0; tick < o.ticks; ++tick) {
        for (; next_line < script.size() && script[next_line].tick == tick; ++next_line)
            script[next_line].run(session);
        // The battle screen opens: the set-ups, then its victory updates.
        if (o.computer && tick == kComputerOpenTick) {
            SAI::TheComputerPlayer().SetInput(5);
            SAI::g_map_manager->EnableUpdates();
        }
        if (!start_given && session.phase == HG_Net::kPhaseDeployment && (!o.computer || tick >= kComputerStartTick)) {
            session.StartGame();
            start_given = true;
        }
        if (o.network && !session.frameReady)
            session.Enqueue(new HG_Net::SeedRandom(HG_Net::kPhaseControl, HG_Net::kNoTurn, HG_Net::kNoPlayer,
                                                   frame_seeds.Next() << 15 | frame_seeds.Next()));
        if (tick == o.perturb_tick) {
            if (o.perturb == RunnerOptions::Perturb::Rand) counted_rand();
            if (soldier* u = g_soldiers[o.perturb_unit]; u && o.perturb == RunnerOptions::Perturb::Heading)
                u->heading += 0.001f;
        }
        const auto update_start = std::chrono::steady_clock::now();
        const double cpu_start = o.update_cpu_seconds ? ThreadCpuSeconds() : 0.0;
        const double computer_seconds = RunBattleTick(session.Stalled() || session.Paused() ? 0 : session.MsPerTurn());
        if (o.computer_seconds) o.computer_seconds->push_back(computer_seconds);
        if (o.update_cpu_seconds) o.update_cpu_seconds->push_back(ThreadCpuSeconds() - cpu_start);
        if (o.update_seconds)
            o.update_seconds->push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - update_start).count());
        session.Step();
        const uint64_t h = hash_battle_state(TickPart);
        run.add_int64(int64_t(h));
        out << exec_lines.str();
        exec_lines.str("");
        out << tick << " " << session.currentTurn << " " << session.GameTimeMs() << " " << Hex(h) << "\n";
        if (o.report_contact && contact_tick < 0 && UnderFire()) {
            contact_tick = tick;
            out << "contact " << tick << " " << session.GameTimeMs() << "\n";
        }
        for (int d : o.dumps)
            if (d == tick) out << "dump " << tick << "\n" << dump_battle_state(TickPart) << "end dump\n";
        if (o.render) RenderStartWorld(host.Camera().Kit(), nullptr);
        if (o.on_tick) o.on_tick(tick);
        // Once over, the ticks go on with the battle step skipped.
        if (over.empty() && g_scenario) {
            over = OverReason(o, session, &hold_deadline);
            if (over.empty() && o.computer && int64_t(session.GameTimeMs()) >= kComputerBattleMs) over = "time";
            if (over.empty() && o.computer && g_scenario->over) over = "over";
            if (!over.empty()) {
                g_scenario->end_battle();
                over_tick = tick;
                if (o.computer || o.until_end) break;
            }
        }
    }
    out << DecisionLine() << "\n";
    if (o.rider_rounds) out << RiderRoundsLine() << "\n";
    if (!over.empty()) out << "over " << over_tick << " " << over << "\n";
    if (o.computer) {
        // The battle screen closes and ends the battle.
        SAI::g_map_manager->DisableUpdates();
        SAI::CComputerPlayer& cp = SAI::TheComputerPlayer();
        cp.EndBattle();
        out << "levels";
        for (int p = 0; p < SAI::g_player_manager->GetNumPlayers(); ++p) out << " " << cp.GetBattleResult(p);
        out << "\n";
        PrintSettled(o, out);
        // The replay holds what was posted; what executed is its beginning.
        const HG_Net::Replay& replay = session.replay;
        bool same = size_t(replay.Count()) >= executed.size();
        for (size_t i = 0; same && i < executed.size(); ++i) {
            const auto* posted = dynamic_cast<const HG_Net::Order*>(replay.GetAt(int(i)));
            same = posted && DescribeOrder(*posted) == executed[i];
        }
        out << "replay " << replay.Count() << " executed " << executed.size() << " same " << int(same) << "\n";
    }
    if (!o.result_levels.empty() && !o.computer) PrintOutcome(o, out);
    if (!o.operation.empty() && !o.result_levels.empty()) PlayLinkedBattle(o, out);
    if (o.on_end) o.on_end();
    out << "run " << Hex(run.h) << " fallbacks " << models::FallbackCount() << " boxes "
        << platform::MessageBoxCount() << "\n";
    g_followed_unit = -1;
    HG_Net::Shutdown();
    unload_battle();
    SAI::g_player_manager->DropPlayers();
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
    g_local_side = hosting ? 0 : 1;
    g_options->scenario_name = o.scenario.c_str();
    g_options->mission_type = 0;
    g_options->saved_game = 0;
    g_options->player_name = hosting ? "Ike" : "Monty";
    SetStrategicLink(&SAI::GetMapLink());
    SAI::TheComputerPlayer().SetComputerPlaysAll(false);
    SAI::g_player_manager->CreatePlayers();
    if (!SAI::g_player_manager->LoadScenario(g_options->GetScenarioFileName())) {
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
    session.msPerTurn = o.tick_ms;
    const auto leave = [&](const std::string& why) {
        if (!why.empty()) err << "hgbattle: " << why << "\n";
        session.Disconnect();
        HG_Net::Shutdown();
        unload_battle();
        SAI::g_player_manager->DropPlayers();
    };
    if (!network.Startup(&session.startupResult)) {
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
    bool loaded = false, was_networked = false;
    int tick = -1;  // lockstep ticks from the deployment phase on
    size_t next_line = 0;
    FnvHash run;
    while (tick < o.ticks + kPeerTailTicks) {
        if (platform::GetClock().TimeMs() - started > wall_ms) {
            leave("the network game did not finish in time (tick " + std::to_string(tick) + ")");
            return r;
        }
        was_networked = was_networked || session.networked;
        if (was_networked && !session.networked) {
            // The other machine left: past its last tick, this one is done too.
            if (tick >= o.ticks) break;
            leave("the other machine left at tick " + std::to_string(tick));
            return r;
        }
        RunBattleTick(session.Stalled() || session.Paused() ? 0 : session.MsPerTurn());
        session.Step();
        if (session.stalled || !session.running) {
            platform::SleepMs(0);
            continue;
        }
        if (!loaded) {
            if (session.phase != HG_Net::kPhaseSetup || session.currentTurn != kPeerLoadTurn) continue;
            // Both machines load on this turn, from the same generators.
            load_battle_map();
            HG_Net::BeginBattleLoad();
            load_battle(o.scenario.c_str());
            if (!g_scenario || !g_world_loaded || g_scenario->unit_count == 0) {
                leave("the battle \"" + o.scenario + "\" did not load (no world or no units)");
                return r;
            }
            out << "load " << Hex(digest_battle().total()) << "\n";
            session.SetPhase(HG_Net::kPhaseDeployment);
            loaded = true;
            continue;
        }
        if (tick < 0 && session.phase != HG_Net::kPhaseDeployment) continue;
        ++tick;
        if (tick < o.ticks) {
            const uint64_t h = hash_battle_state(TickPart);
            run.add_int64(int64_t(h));
            tick_out << exec_lines.str();
            tick_out << tick << " " << session.phase << " " << session.currentTurn << " " << session.GameTimeMs()
                     << " " << Hex(h) << "\n";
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
                link->SetPlayerManagerInput(5);
                link->EnableMapUpdates(true);
            }
        }
        if (tick == kPeerStartTick) session.StartGame();
    }
    out << "run " << Hex(run.h) << " boxes " << platform::MessageBoxCount() << "\n";
    if (o.soak) out << soak.Line() << "\n";
    leave("");
    r.ok = true;
    r.text = out.str();
    return r;
}
}  // namespace

std::string RunnerUsage() {
    return "usage: hgbattle --scenario NAME [--custom] [--computer] --seed N --tick-ms 50|67|100 --ticks N [--orders FILE]\n"
           "                [--mode single|network] [--dump TICK,...] [--reload] [--data DIR] [--save DIR]\n"
           "                [--local-side 0|1] [--show-all] [--view-range R] [--sound] [--follow UNIT]\n"
           "                [--render] [--plain-sight] [--perturb heading:UNIT:TICK|rand:TICK] [--training]\n"
           "                [--time-limit MS] [--victory-hold] [--until-end] [--report-contact] [--end LEVEL,LEVEL]\n"
           "                [--rider-rounds] [--operation OP | --campaign CAMPAIGN] [--host | --join PORT]\n"
           "                [--open-tick TICK] [--soak] [--wall-seconds N]\n"
           "order script lines:\n" +
           ScriptVerbUsage();
}

bool ParseRunnerArguments(const std::vector<std::string>& args, RunnerOptions* o, std::string* error) {
    *o = RunnerOptions{};
    bool have_seed = false, have_ticks = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string* v) {
            if (i + 1 >= args.size()) return false;
            *v = args[++i];
            return true;
        };
        auto number = [&](int* v, int lo, int hi) {
            std::string w;
            return value(&w) && Int(w, v) && *v >= lo && *v <= hi;
        };
        auto fail = [&](const std::string& why) {
            *error = why;
            return false;
        };
        std::string w;
        int n = 0;
        if (a == "--scenario") {
            if (!value(&o->scenario) || o->scenario.empty()) return fail("--scenario needs a name");
        } else if (a == "--custom") {
            o->custom = true;
        } else if (a == "--computer") {
            o->computer = true;
        } else if (a == "--save") {
            if (!value(&o->save) || o->save.empty()) return fail("--save needs a folder");
        } else if (a == "--seed") {
            if (!value(&w)) return fail("--seed needs a number");
            const auto r = std::from_chars(w.data(), w.data() + w.size(), o->seed);
            if (r.ec != std::errc() || r.ptr != w.data() + w.size()) return fail("--seed needs a number");
            have_seed = true;
        } else if (a == "--tick-ms") {
            if (!number(&o->tick_ms, 0, 1000) || (o->tick_ms != 50 && o->tick_ms != 67 && o->tick_ms != 100))
                return fail("--tick-ms must be 50, 67 or 100");
        } else if (a == "--ticks") {
            if (!number(&o->ticks, 1, 10000000)) return fail("--ticks needs a count of at least 1");
            have_ticks = true;
        } else if (a == "--orders") {
            if (!value(&o->orders)) return fail("--orders needs a file");
        } else if (a == "--mode") {
            if (!value(&w) || (w != "single" && w != "network")) return fail("--mode must be single or network");
            o->network = w == "network";
        } else if (a == "--dump") {
            if (!value(&w)) return fail("--dump needs ticks");
            std::stringstream list(w);
            for (std::string t; std::getline(list, t, ',');) {
                if (!Int(t, &n) || n < 0) return fail("--dump needs ticks from 0, separated by commas");
                o->dumps.push_back(n);
            }
        } else if (a == "--reload") {
            o->reload = true;
        } else if (a == "--data") {
            if (!value(&o->data)) return fail("--data needs a folder");
        } else if (a == "--local-side") {
            if (!number(&o->local_side, 0, 1)) return fail("--local-side must be 0 or 1");
        } else if (a == "--show-all") {
            o->show_all = true;
        } else if (a == "--view-range") {
            if (!value(&w)) return fail("--view-range needs a distance");
            const auto r = std::from_chars(w.data(), w.data() + w.size(), o->view_range);
            if (r.ec != std::errc() || r.ptr != w.data() + w.size() || !(o->view_range > 0.0f))
                return fail("--view-range needs a distance above 0");
        } else if (a == "--sound") {
            o->sound = true;
        } else if (a == "--follow") {
            if (!number(&o->follow, 0, kBattleRecords - 1)) return fail("--follow needs a unit 0..279");
        } else if (a == "--time-limit") {
            if (!number(&o->time_limit_ms, 0, 2000000000)) return fail("--time-limit needs milliseconds");
        } else if (a == "--victory-hold") {
            o->victory_hold = true;
        } else if (a == "--end") {
            if (!value(&w)) return fail("--end needs result levels, one a player");
            std::stringstream list(w);
            for (std::string t; std::getline(list, t, ',');) {
                if (!Int(t, &n) || n < 0 || n > 4) return fail("--end needs result levels 0..4, separated by commas");
                o->result_levels.push_back(n);
            }
        } else if (a == "--operation") {
            if (!value(&o->operation) || o->operation.empty() ||
                o->operation.find_first_of("\\/:.") != std::string::npos)
                return fail("--operation needs the name of an operation's folder");
        } else if (a == "--campaign") {
            if (!value(&o->operation) || o->operation.empty() ||
                o->operation.find_first_of("\\/:.") != std::string::npos)
                return fail("--campaign needs the name of a campaign's folder");
            o->campaign = true;
        } else if (a == "--host") {
            o->peer = RunnerOptions::Peer::Host;
        } else if (a == "--join") {
            if (!number(&o->join_port, 1, 65535)) return fail("--join needs the host's port");
            o->peer = RunnerOptions::Peer::Join;
        } else if (a == "--soak") {
            o->soak = true;
        } else if (a == "--wall-seconds") {
            if (!number(&o->wall_seconds, 1, 1000000)) return fail("--wall-seconds needs a count of seconds");
        } else if (a == "--open-tick") {
            if (!number(&o->open_tick, 0, 10000000)) return fail("--open-tick needs a tick");
        } else if (a == "--render") {
            o->render = true;
        } else if (a == "--plain-sight") {
            o->plain_sight = true;
        } else if (a == "--training") {
            o->training = true;
        } else if (a == "--until-end") {
            o->until_end = true;
        } else if (a == "--rider-rounds") {
            o->rider_rounds = true;
        } else if (a == "--report-contact") {
            o->report_contact = true;
        } else if (a == "--perturb") {
            if (!value(&w)) return fail("--perturb needs heading:UNIT:TICK or rand:TICK");
            std::vector<std::string> f;
            std::stringstream parts(w);
            for (std::string p; std::getline(parts, p, ':');) f.push_back(p);
            if (f.size() == 3 && f[0] == "heading" && Int(f[1], &o->perturb_unit) && Int(f[2], &o->perturb_tick) &&
                o->perturb_unit >= 0 && o->perturb_tick >= 0) {
                o->perturb = RunnerOptions::Perturb::Heading;
            } else if (f.size() == 2 && f[0] == "rand" && Int(f[1], &o->perturb_tick) && o->perturb_tick >= 0) {
                o->perturb = RunnerOptions::Perturb::Rand;
            } else {
                return fail("--perturb needs heading:UNIT:TICK or rand:TICK");
            }
        } else {
            return fail("unknown argument \"" + a + "\"");
        }
    }
    if (o->scenario.empty() || !have_seed || !have_ticks) {
        *error = "--scenario, --seed and --ticks are needed";
        return false;
    }
    if (o->soak && o->peer == RunnerOptions::Peer::None) {
        *error = "--soak measures a network machine: give --host or --join";
        return false;
    }
    if (o->peer != RunnerOptions::Peer::None &&
        (o->computer || o->custom || o->reload || o->network || o->render || !o->operation.empty() ||
         !o->result_levels.empty() || o->perturb != RunnerOptions::Perturb::None || !o->dumps.empty())) {
        *error = "--host and --join play a plain network battle: no --computer, --custom, --reload, --mode, --render, "
                 "--operation, --end, --perturb or --dump";
        return false;
    }
    return true;
}

int RunBattleCase(const RunnerOptions& o, std::ostream& out, std::ostream& err) {
    std::setlocale(LC_ALL, "C");
    std::vector<ScriptLine> script;
    if (!o.orders.empty()) {
        std::ifstream f(o.orders, std::ios::binary);
        if (!f) {
            err << "hgbattle: the order script " << o.orders << " does not open\n";
            return 1;
        }
        std::stringstream text;
        text << f.rdbuf();
        std::string why;
        if (!ReadOrderScript(text.str(), &script, &why)) {
            err << "hgbattle: " << o.orders << ", " << why << "\n";
            return 1;
        }
    }
    std::string data = o.data;
    if (data.empty())
        if (const char* env = std::getenv("HEDGEROW_DATA_DIR")) data = env;
    if (!data.empty()) {
        platform::SetDataFolder(data);
        platform::SetSaveFolder(o.save.empty() ? data : o.save);
    }
    if (data.empty() || !platform::PathExists(".complete", platform::PathScope::Data)) {
        err << "hgbattle: no complete data folder (give --data or HEDGEROW_DATA_DIR; make data makes one)\n";
        return 1;
    }
    Host host;
    std::string why;
    if (!host.Start(o, &why)) {
        err << "hgbattle: " << why << "\n";
        host.Stop();
        return 1;
    }
    RunResult result;
    if (o.peer != RunnerOptions::Peer::None) result = RunPeer(o, script, out, err);
    for (int pass = 0; o.peer == RunnerOptions::Peer::None && pass < (o.reload ? 2 : 1); ++pass) {
        result = RunOnce(o, script, host, err);
        if (!result.ok) break;
    }
    host.Stop();
    if (!result.ok) return 1;
    out << "hgbattle " << kFormatVersion << "\n";
    out << "case scenario=" << o.scenario << (o.custom ? " custom" : "") << (o.computer ? " computer" : "") << " seed=" << o.seed << " tick_ms=" << o.tick_ms << " ticks=" << o.ticks
        << " orders=" << (o.orders.empty() ? "-" : BaseName(o.orders)) << " mode="
        << (o.peer == RunnerOptions::Peer::Host   ? "host"
            : o.peer == RunnerOptions::Peer::Join ? "join"
            : o.network                           ? "network"
                                                  : "single")
        << "\n";
    out << result.text;
    return 0;
}
