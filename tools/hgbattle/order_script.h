// order_script.h -- the golden runner's order scripts.
//
// One line a command: "TURN PLAYER VERB ARGUMENTS...", the tick on which it
// is given, the player who gives it, then the verb's own words. Blank lines
// and lines from '#' on are comments. Orders go through the session as the
// order builder's do, so they execute on their frame 10 to 20 turns later.
//
// Every verb the runner knows is one entry of the verb table in
// order_script.cpp: a name, its usage, and a reader that checks its words
// and makes what it does. Later battle code adds its verbs there.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace HG_Net {
class SessionManager;
}

struct ScriptLine {
    int line = 0;      // in the file, from 1
    int64_t tick = 0;  // the runner's tick, from 0
    int32_t player = 0;
    std::string verb;
    // What the line does on its tick.
    std::function<void(HG_Net::SessionManager&)> run;
};

// The lines in tick order (lines of one tick in file order); false with the
// file's line number and what is wrong in *error.
bool ReadOrderScript(const std::string& text, std::vector<ScriptLine>* out, std::string* error);

// "verb usage" lines of every verb, for the runner's help.
std::string ScriptVerbUsage();
