// runner.cpp -- the golden runner's case: the script read, the host
// started, the case played and its output headed.
#include "runner.h"

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>

#include "battle/battle_object.h"
#include "order_script.h"
#include "platform/paths.h"
#include "runner_host.h"
#include "runner_output.h"
#include "runner_play.h"

using namespace hgbattle;

namespace {

// Runs one case from script to printed result. RunBattleCase reads the orders first, so a bad
// script fails before any data is looked for, then settles the folders, starts the host and plays.
// A network machine goes through RunPeer; other cases go through RunOnce, which uses the host. The
// host is stopped on each path once a start was tried, and the header and result text follow only
// a good run.
constexpr int kFormatVersion = 1;

}  // namespace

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
    // A folder given in the options wins over the environment variable.
    if (data.empty())
        if (const char* env = std::getenv("HEDGEROW_DATA_DIR")) data = env;
    if (!data.empty()) {
        // Both folders must be set before PathExists below, which looks for the marker in the data
        // folder.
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
    // The runner plays the game's battle as the program does, with nothing
    // bound outside its doors and its face.
    RunResult result;
    if (o.peer != RunnerOptions::Peer::None) result = RunPeer(o, script, out, err);
    // A reload makes two passes and each replaces result, so only the second pass's text is
    // printed. A failed first pass ends the loop, and a network run skips it.
    for (int pass = 0; o.peer == RunnerOptions::Peer::None && pass < (o.reload ? 2 : 1); ++pass) {
        result = RunOnce(o, script, host, err);
        if (!result.ok) break;
    }
    host.Stop();
    // A failed run returns before the header, so this function itself writes nothing to out for
    // it.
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
