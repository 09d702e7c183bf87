// runner_output.cpp -- the runner's lines: hashes, the end of battle's
// bookkeeping, the orders executed and what the decisions did.
#include "runner_output.h"

#include <cstdio>
#include <ostream>
#include <random>
#include <sstream>

#include "battle/battle_object.h"
#include "battle/battle_view.h"
#include "battle/bound_state.h"
#include "battle/decisions.h"
#include "battle/fnv_hash.h"
#include "battle/group.h"
#include "battle/options.h"
#include "battle/records.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "net/orders.h"
#include "net/session_manager.h"
#include "platform/paths.h"
#include "sai/map_manager.h"
#include "util/random_draws.h"
#include "util/util.h"

namespace hgbattle {

void ReadGameBattle(const std::function<void()>& read) { BattleView(game_battle()).Read(read); }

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
bool TickPart(const char* part) { return std::string(part) != "cover maps" && !is_fires_part(part); }

// The end of battle's bookkeeping through the battle's door, and what it
// settled: the battle settles its own levels (a draw when nobody scores, as
// without the computer's map), and nothing while play goes on.
void PrintOutcome(const RunnerOptions& o, std::ostream& out) {
    const HG_Net::SessionManager* session = HG_Net::g_session_manager;
    game_battle().Finish({session ? session->CurrentTurn() : 0, session ? session->GameTimeMs() : 0u, 0});
    PrintSettled(o, out);
}

namespace {

// What PrintSettled prints, with the battle bound.
void PrintSettledHere(const RunnerOptions& o, std::ostream& out) {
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

}  // namespace

void PrintSettled(const RunnerOptions& o, std::ostream& out) {
    ReadGameBattle([&] { PrintSettledHere(o, out); });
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

// What the decisions did: state changes by (from, to), then the other counts.
std::string DecisionLine() {
    DecisionCounts c;
    ReadGameBattle([&] { c = decision_counts(); });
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
    DecisionCounts c;
    ReadGameBattle([&] { c = decision_counts(); });
    std::ostringstream line;
    line << "rider_rounds";
    const char* const at[3] = {"men", "vehicles", "points"};
    for (int target = 0; target < 3; ++target) {
        line << " " << at[target];
        for (int kind : {0, 1, 2, 4}) line << " k" << kind << " " << c.rider_rounds[target][kind];
    }
    return line.str();
}

}  // namespace hgbattle
