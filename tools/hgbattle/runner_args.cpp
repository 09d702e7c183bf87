// runner_args.cpp -- the runner's command line.
#include <charconv>
#include <sstream>
#include <string>
#include <vector>

#include "battle/records.h"
#include "order_script.h"
#include "runner.h"
#include "whole_int.h"

namespace {

using hgbattle_words::Int;

}  // namespace

// Defines the runner's command line: its help text and its parser. ParseRunnerArguments walks the
// words once, each option taking the value words it needs, and stops at the first mistake with a
// message. Rules that involve several options are tested after the walk, so options may come in
// any order. The verb lines of the help come from ScriptVerbUsage, so a new script verb appears
// there by itself, while a new option must be added to both the text and the parser.
std::string RunnerUsage() {
    return "usage: hgbattle --scenario NAME [--custom] [--computer] --seed N --tick-ms 50|67|100 --ticks N [--orders FILE]\n"
           "                [--mode single|network] [--dump TICK,...] [--reload] [--data DIR] [--save DIR]\n"
           "                [--local-side 0|1] [--show-all] [--view-range R] [--sound] [--follow UNIT]\n"
           "                [--render] [--plain-sight] [--perturb heading:UNIT:TICK|position:UNIT:TICK|rand:TICK] [--training]\n"
           "                [--time-limit MS] [--victory-hold] [--until-end] [--report-contact] [--end LEVEL,LEVEL]\n"
           "                [--rider-rounds] [--balance [--plain SIDE:none|defend|assault|march [--unbought]]] [--operation OP | --campaign CAMPAIGN] [--host | --join PORT]\n"
           "                [--open-tick TICK] [--soak] [--wall-seconds N]\n"
           "order script lines:\n" +
           ScriptVerbUsage();
}

// Starts from fresh defaults, so nothing from an earlier use of *o remains. After false, *o may be
// partly filled and should not be played. Repeating a single-valued option keeps the last value,
// but --dump and --end add to their lists.
bool ParseRunnerArguments(const std::vector<std::string>& args, RunnerOptions* o, std::string* error) {
    *o = RunnerOptions{};
    // Seed and ticks have defaults, and a seed of 0 is valid, so the values alone cannot tell
    // whether the options were given.
    bool have_seed = false, have_ticks = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i onto the word it takes, so the loop does not read that word as an option. It
        // takes the next word whatever it looks like: "--orders --sound" names a file "--sound".
        auto value = [&](std::string* v) {
            if (i + 1 >= args.size()) return false;
            *v = args[++i];
            return true;
        };
        // The range is inclusive at both ends. *v may already hold the out-of-range number when
        // this returns false, which is harmless only because each caller then fails the whole
        // parse.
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
            // The target is an unsigned 32-bit number, so 4294967295 is taken, while 4294967296
            // and "-1" are refused. The pointer test refuses trailing text such as "12a".
            const auto r = std::from_chars(w.data(), w.data() + w.size(), o->seed);
            if (r.ec != std::errc() || r.ptr != w.data() + w.size()) return fail("--seed needs a number");
            have_seed = true;
        } else if (a == "--tick-ms") {
            // The bounds only make the word a number of sensible size; the comparisons after them
            // choose the allowed steps.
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
            // A trailing comma adds no empty item: "3,5," gives 3 and 5. An empty value gives no
            // ticks and no error.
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
            // Written as a negated "greater than" so that NaN, which from_chars can read, is
            // refused together with zero and negative distances.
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
            // The place in the list is the player: "2,0" gives player 0 level 2 and player 1 level
            // 0.
            for (std::string t; std::getline(list, t, ',');) {
                if (!Int(t, &n) || n < 0 || n > 4) return fail("--end needs result levels 0..4, separated by commas");
                o->result_levels.push_back(n);
            }
        } else if (a == "--operation") {
            // The name becomes one folder in a path, so separators, colons and dots are refused;
            // "..", "a/b" and "c:" all fail.
            if (!value(&o->operation) || o->operation.empty() ||
                o->operation.find_first_of("\\/:.") != std::string::npos)
                return fail("--operation needs the name of an operation's folder");
        } else if (a == "--campaign") {
            // Stores the name in the same field as --operation; the campaign flag tells the two
            // kinds of folder apart.
            if (!value(&o->operation) || o->operation.empty() ||
                o->operation.find_first_of("\\/:.") != std::string::npos)
                return fail("--campaign needs the name of a campaign's folder");
            o->campaign = true;
        } else if (a == "--host") {
            o->peer = RunnerOptions::Peer::Host;
        } else if (a == "--join") {
            if (!number(&o->join_port, 1, 65535)) return fail("--join needs the host's port");
            // Set only once the port has been read, so a joining machine has a port from 1 to
            // 65535.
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
        } else if (a == "--balance") {
            // Implies two other options, so the later tests see them as given: --balance with
            // --host is refused because computer is set.
            o->balance = o->computer = o->until_end = true;
        } else if (a == "--plain") {
            const std::string plays[] = {"none", "defend", "assault", "march"};
            // When no value follows, w stays empty and colon is npos, so both mistakes share one
            // message. "1:march" splits at 1 into side "1" and play "march".
            const auto colon = value(&w) ? w.find(':') : std::string::npos;
            if (colon == std::string::npos || !Int(w.substr(0, colon), &o->plain_side) || o->plain_side < 0 ||
                o->plain_side > 1)
                return fail("--plain needs SIDE:PLAY, SIDE 0 or 1, PLAY none, defend, assault or march");
            const std::string play = w.substr(colon + 1);
            // The array follows the order of the Plain enum without its first value, Computer,
            // hence k + 1: "assault" is index 2 and becomes 3, Plain::Assault. Changing either
            // order means changing both.
            for (int k = 0; k < 4; ++k)
                if (play == plays[k]) o->plain = RunnerOptions::Plain(k + 1);
            // An unknown play matches nothing in the loop, so a value still at Computer means that
            // no play was recognised.
            if (o->plain == RunnerOptions::Plain::Computer)
                return fail("--plain needs SIDE:PLAY, SIDE 0 or 1, PLAY none, defend, assault or march");
        } else if (a == "--unbought") {
            o->unbought = true;
        } else if (a == "--report-contact") {
            o->report_contact = true;
        } else if (a == "--perturb") {
            if (!value(&w)) return fail("--perturb needs heading:UNIT:TICK, position:UNIT:TICK or rand:TICK");
            std::vector<std::string> f;
            std::stringstream parts(w);
            for (std::string p; std::getline(parts, p, ':');) f.push_back(p);
            // The part count is tested first, as it guards f[0] to f[2]. "heading:12:40" sets unit
            // 12 and tick 40; the shorter "rand:40" names no unit and leaves perturb_unit at -1.
            if (f.size() == 3 && (f[0] == "heading" || f[0] == "position") && Int(f[1], &o->perturb_unit) &&
                Int(f[2], &o->perturb_tick) && o->perturb_unit >= 0 && o->perturb_tick >= 0) {
                o->perturb = f[0] == "heading" ? RunnerOptions::Perturb::Heading : RunnerOptions::Perturb::Position;
            } else if (f.size() == 2 && f[0] == "rand" && Int(f[1], &o->perturb_tick) && o->perturb_tick >= 0) {
                o->perturb = RunnerOptions::Perturb::Rand;
            } else {
                return fail("--perturb needs heading:UNIT:TICK, position:UNIT:TICK or rand:TICK");
            }
        } else {
            return fail("unknown argument \"" + a + "\"");
        }
    }
    // These tests wait for the end of the walk because any of the three may be the last option
    // given.
    if (o->scenario.empty() || !have_seed || !have_ticks) {
        *error = "--scenario, --seed and --ticks are needed";
        return false;
    }
    // Comes before the --balance test, so --unbought alone is told to add --plain, and only then
    // that --plain needs --balance.
    if (o->unbought && o->plain == RunnerOptions::Plain::Computer) {
        *error = "--unbought leaves the plain side's points unspent: give --plain";
        return false;
    }
    if (o->plain != RunnerOptions::Plain::Computer && !o->balance) {
        *error = "--plain plays one side against the computer: give --balance";
        return false;
    }
    // Only --soak itself is tied to a network machine; --wall-seconds and --open-tick are accepted
    // without one.
    if (o->soak && o->peer == RunnerOptions::Peer::None) {
        *error = "--soak measures a network machine: give --host or --join";
        return false;
    }
    // Refuses what a network machine does not play. "--mode single" passes, since it leaves
    // network false, and --plain is caught through the computer flag that its required --balance
    // sets.
    if (o->peer != RunnerOptions::Peer::None &&
        (o->computer || o->custom || o->reload || o->network || o->render || !o->operation.empty() ||
         !o->result_levels.empty() || !o->dumps.empty())) {
        *error = "--host and --join play a plain network battle: no --computer, --custom, --reload, --mode, --render, "
                 "--operation, --end or --dump";
        return false;
    }
    return true;
}
