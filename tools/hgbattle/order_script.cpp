// order_script.cpp -- reading order scripts, and the verb table.
#include "order_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/decisions.h"
#include "battle/records.h"
#include "net/orders.h"
#include "net/session_events.h"
#include "net/session_manager.h"
#include "util/refptr.h"
#include "whole_int.h"

namespace {

using HG_Net::SessionManager;
using Words = std::vector<std::string>;

// C-locale numbers, whole words only.
using hgbattle_words::Int;
// Turns the text of an order script into a list of closures sorted by tick. ReadOrderScript splits
// each line into words, checks the tick and player, and finds the verb in kVerbs; that entry's
// reader checks the remaining words through Reader and returns the closure to run later, or an
// empty one to refuse them. Nothing touches a session while the script is read: closures hold
// their values by copy and get the session when they run. Most verbs post an order, while others
// enqueue an event, call the session or change the battle directly.
bool Int64(const std::string& w, int64_t* out) {
    const auto r = std::from_chars(w.data(), w.data() + w.size(), *out);
    return r.ec == std::errc() && r.ptr == w.data() + w.size();
}
// Parsing must use up the whole word, so "1.5x" is refused. from_chars also reads "inf" and "nan",
// which is why the finite test follows.
bool Float(const std::string& w, float* out) {
    const auto r = std::from_chars(w.data(), w.data() + w.size(), *out);
    return r.ec == std::errc() && r.ptr == w.data() + w.size() && std::isfinite(*out);
}

// The verb's words after TURN PLAYER VERB, read in order.
class Reader {
public:
    // Keeps a reference and no copy, so the word list must outlive the reader. Each read moves
    // pos_ on, even when the word is bad; callers give up at the first failure, so the position no
    // longer matters then.
    explicit Reader(const Words& w) : words_(w) {}
    bool Int(int32_t* v) { return pos_ < words_.size() && ::Int(words_[pos_++], v); }
    // One bounds check covers the three words, and && fixes their order as x, y, z. A bad y leaves
    // x already written, so the point counts only when this returns true.
    bool Point(HG_Net::Point3* p) {
        return pos_ + 3 <= words_.size() && Float(words_[pos_++], &p->x) && Float(words_[pos_++], &p->y) &&
               Float(words_[pos_++], &p->z);
    }
    // An optional trailing "append"; then nothing may follow.
    bool End(bool* append) {
        *append = pos_ < words_.size() && words_[pos_] == "append";
        // Steps over the word so that the end test passes only when "append" was the last one;
        // "append append" is refused.
        if (*append) ++pos_;
        return pos_ == words_.size();
    }
    bool End() { return pos_ == words_.size(); }

private:
    const Words& words_;
    size_t pos_ = 0;
};

using Run = std::function<void(SessionManager&)>;

// Posts an order made on the line's tick.
template <class Make>
Run Post(Make make) {
    // The order is built when the line runs, not when the script is read, so its constructor sees
    // the session at that tick. make is captured by copy because the reader's locals are gone by
    // then.
    return [make](SessionManager& s) {
        RefPtr<HG_Net::Order> order(make(s));
        s.PostOrder(order.Get());
    };
}

// A line that tells the battle directly is a local order to the game's
// battle, handed the session's turn and game time.
template <class F>
void TellBattle(const SessionManager& s, F&& order) {
    game_battle().ApplyOrder({s.CurrentTurn(), s.GameTimeMs(), 0}, order);
}

// Readers capture nothing, which lets each lambda convert to a plain function pointer. The usage
// text serves both the help and the error for a line with wrong words.
struct Verb {
    const char* name;
    const char* usage;
    // The line's run from its words, or an empty one when they are wrong.
    Run (*read)(int32_t player, const Words& words);
};

// A new verb needs only an entry here, as the lookup and the help both walk this table. Its reader
// must check every word and return {} on a mistake, since that is the only sign of failure
// ReadOrderScript gets.
const Verb kVerbs[] = {
    {"move", "GROUP KIND X Y Z [append]  (kinds 0 assault, 1 march, 2 cautious, 3 deploy)",
     [](int32_t player, const Words& w) -> Run {
         Reader r(w);
         int32_t group, kind;
         HG_Net::Point3 at;
         bool append;
         // The locals start unset, and the chain of || ensures they are used only after each read
         // has succeeded. "3 1 100 0 250 append" gives group 3, kind 1, the point (100, 0, 250)
         // and append true; kind 4 or a seventh word is refused.
         if (!r.Int(&group) || !r.Int(&kind) || kind < 0 || kind > 3 || !r.Point(&at) || !r.End(&append)) return {};
         return Post([=](SessionManager& s) { return new HG_Net::OrderMove(s, player, group, kind, append, at); });
     }},
    {"defend", "GROUP X Y Z [append]",
     [](int32_t player, const Words& w) -> Run {
         Reader r(w);
         int32_t group;
         HG_Net::Point3 at;
         bool append;
         if (!r.Int(&group) || !r.Point(&at) || !r.End(&append)) return {};
         return Post([=](SessionManager& s) {
             // This constructor takes a phase and a turn in place of the session, so the order is
             // stamped from the session and given its position afterwards, before Post hands it
             // over.
             auto* o = new HG_Net::OrderDefend(HG_Net::kPhaseBattle, 0, player, group, append);
             o->StampTurn(s);
             o->position = at;
             return o;
         });
     }},
    {"attack-group", "GROUP KIND TARGET [append]  (kinds 0 fire, 1 smoke)",
     [](int32_t player, const Words& w) -> Run {
         Reader r(w);
         int32_t group, kind, target;
         bool append;
         if (!r.Int(&group) || !r.Int(&kind) || !r.Int(&target) || !r.End(&append)) return {};
         return Post([=](SessionManager& s) {
             return new HG_Net::OrderAttackGroup(s, player, group, kind, append, target);
         });
     }},
    {"attack-at", "GROUP KIND X Y Z [append]  (kinds 0 fire, 1 smoke)",
     [](int32_t player, const Words& w) -> Run {
         Reader r(w);
         int32_t group, kind;
         HG_Net::Point3 at;
         bool append;
         if (!r.Int(&group) || !r.Int(&kind) || !r.Point(&at) || !r.End(&append)) return {};
         return Post([=](SessionManager& s) {
             return new HG_Net::OrderAttackLocation(s, player, group, kind, append, at);
         });
     }},
    {"support", "KIND X Y Z [append]  (kinds 0 artillery, 1 air, 2 naval)",
     [](int32_t player, const Words& w) -> Run {
         Reader r(w);
         int32_t kind;
         HG_Net::Point3 at;
         bool append;
         if (!r.Int(&kind) || !r.Point(&at) || !r.End(&append)) return {};
         return Post([=](SessionManager& s) { return new HG_Net::OrderSupport(s, player, kind, append, at); });
     }},
    // What the group decisions will bring about, given at once on the tick
    // (the same tick of every run): no order travels for them.
    {"surrender-group", "GROUP  (every man of the group gives up)",
     [](int32_t, const Words& w) -> Run {
         Reader r(w);
         int32_t group;
         if (!r.Int(&group) || !r.End()) return {};
         return [group](SessionManager& s) {
             TellBattle(s, [group] {
                 // An empty group slot makes the line do nothing. The slot is looked up on the
                 // line's tick, so a group is judged by what stands there then.
                 if (full_group* g = g_groups[group]) g->surrender();
             });
         };
     }},
    {"eliminate-group", "GROUP  (every man of the group is killed)",
     [](int32_t, const Words& w) -> Run {
         Reader r(w);
         int32_t group;
         if (!r.Int(&group) || !r.End()) return {};
         return [group](SessionManager& s) {
             TellBattle(s, [group] {
                 if (full_group* g = g_groups[group]) g->eliminate();
             });
         };
     }},
    {"pause", "",
     [](int32_t, const Words& w) -> Run {
         if (!w.empty()) return {};
         return [](SessionManager& s) { s.PauseGame(); };
     }},
    {"unpause", "",
     [](int32_t, const Words& w) -> Run {
         if (!w.empty()) return {};
         return [](SessionManager& s) { s.UnpauseGame(); };
     }},
    {"surrender", "  (the player's side gives up)",
     [](int32_t player, const Words& w) -> Run {
         if (!w.empty()) return {};
         return [player](SessionManager& s) {
             // Phase and turn are read as the line runs, so the event belongs to the next frame
             // after that tick.
             s.Enqueue(new HG_Net::EventSurrender(s.CurrentPhase(), s.NextFrameTurn(), player));
         };
     }},
};

}  // namespace

// Stops at the first bad line. *out then holds the lines before it, still in file order, so it is
// of use only after true.
bool ReadOrderScript(const std::string& text, std::vector<ScriptLine>* out, std::string* error) {
    out->clear();
    std::istringstream in(text);
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        // Without a '#', find gives npos and substr keeps the whole line. "5 0 pause # wait" keeps
        // its three words, and a line that is all comment ends up empty and is skipped.
        raw = raw.substr(0, raw.find('#'));
        std::istringstream line(raw);
        Words words;
        for (std::string w; line >> w;) words.push_back(w);
        if (words.empty()) continue;
        auto fail = [&](const std::string& why) {
            *error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        ScriptLine l;
        l.line = number;
        // The size test comes first because it guards words[0] and words[1] here and words[2]
        // below.
        if (words.size() < 3 || !Int64(words[0], &l.tick) || l.tick < 0 || !Int(words[1], &l.player) ||
            l.player < 0 || l.player > 1)
            return fail("expected TURN PLAYER VERB ..., with TURN from 0 and PLAYER 0 or 1");
        l.verb = words[2];
        const Verb* verb = nullptr;
        for (const Verb& v : kVerbs)
            if (l.verb == v.name) verb = &v;
        if (!verb) return fail("unknown verb \"" + l.verb + "\"");
        // The reader gets a temporary copy of the words after the verb, which lives until the call
        // returns. For "5 0 pause" it is empty, as that verb requires.
        l.run = verb->read(l.player, Words(words.begin() + 3, words.end()));
        if (!l.run) return fail(std::string("usage: TURN PLAYER ") + verb->name + " " + verb->usage);
        out->push_back(std::move(l));
    }
    // The sort must be stable to keep file order within a tick: lines on ticks 30, 10, 10 come out
    // as the second, the third, then the first.
    std::stable_sort(out->begin(), out->end(), [](const ScriptLine& a, const ScriptLine& b) { return a.tick < b.tick; });
    return true;
}

std::string ScriptVerbUsage() {
    std::string s;
    for (const Verb& v : kVerbs) s += std::string("  TURN PLAYER ") + v.name + " " + v.usage + "\n";
    return s;
}
