// runner_play.h -- the runner's run loops: one machine's whole case, and one
// machine of a network game.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "order_script.h"
#include "runner.h"

namespace hgbattle {

class Host;

struct RunResult {
    bool ok = false;
    std::string text;  // the lines after the header
};

// One load and run of the case (twice with --reload).
RunResult RunOnce(const RunnerOptions& o, const std::vector<ScriptLine>& script, Host& host, std::ostream& err);
// One machine of a network game (--host, --join); `now_out` takes the lines
// printed as they come.
RunResult RunPeer(const RunnerOptions& o, const std::vector<ScriptLine>& script, std::ostream& now_out,
                  std::ostream& err);

}  // namespace hgbattle
