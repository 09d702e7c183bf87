// The briefings of basic training teach the controls the battle screen
// has: no control it has not got, no key it does not read.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "util/parser.h"

namespace {

namespace fs = std::filesystem;

// One side's text from one scenario file. The file is kept as a bare name and serves only to label
// failures, so both sides of a scenario carry the same one.
struct Briefing {
    std::string file;
    std::string text;
};

// Both sides' briefings of every scenario of the training folder the data
// set holds (make data writes it).
std::vector<Briefing> TrainingBriefings() {
    // ADD_FAILURE records a failure without leaving the function; the fatal ASSERT macros cannot
    // be used here, since they need a function returning void.
    std::vector<Briefing> found;
    const char* data = std::getenv("HEDGEROW_DATA_DIR");
    // The null and empty tests come first because a path must not be built from a null pointer.
    if (!data || !*data || !fs::exists(fs::path(data) / ".complete")) {
        ADD_FAILURE() << "no complete data set in HEDGEROW_DATA_DIR: make data writes it";
        return found;
    }
    const fs::path folder = fs::path(data) / "game" / "Basic";
    if (!fs::is_directory(folder)) {
        ADD_FAILURE() << "no training folder " << folder;
        return found;
    }
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().extension() != ".scn") continue;
        ParserClass p;
        // The section is selected only once the file has parsed, and the keys below are looked up
        // in it. A file that fails either step is reported and the rest are still read.
        if (!p.ParseFile(e.path().string().c_str()) || !p.SelectSection("BRIEFING_TEXT")) {
            ADD_FAILURE() << "no briefing in " << e.path();
            continue;
        }
        // A side whose key is absent is passed over without a failure here; only the count in the
        // test below can show it. An empty text is kept, for that test to reject.
        for (const char* key : {"BRIEFING_0", "BRIEFING_1"}) {
            const ParserKey* k = p.GetKey(key);
            if (k && k->text) found.push_back({e.path().filename().string(), *k->text});
        }
    }
    return found;
}

// Controls a player might be told of that the battle screen has not got,
// each with what the screen does instead.
struct Absent {
    // Searched for anywhere in a briefing, so it need not match a whole sentence. The orders menu
    // pattern uses [^.]* to keep both of its words between the same full stops.
    const char* words;  // a case-blind pattern
    const char* instead;
};
constexpr Absent kAbsentControls[] = {
    {R"(right[- ]?click(ing|s)?( on)? the (ground|map|terrain|field))",
     "a right click cancels the order being given or closes the orders menu; a move is an order key or "
     "the menu's button, then a left click"},
    {R"(right[- ]?click(ing|s)? to (move|select|fire|attack|order))", "a right click gives no order"},
    {R"(double[- ]?click)", "no control takes a double click"},
    {R"((drag|draw)(ging)? a (box|rectangle)|box[- ]?select)", "men are selected by a click, one group at a time"},
    {R"(middle[- ]?click)", "the middle button only changes what the wheel does"},
    {R"((ctrl|control|alt)[- +]?click)", "no click reads Ctrl or Alt"},
    {R"(space ?bar|\bhot ?keys?\b|number keys|\btab\b|\bF[0-9]{1,2}\b)", "no such key is read in battle"},
    {R"(orders menu[^.]*support|support[^.]*orders menu)",
     "support is called from the panel's buttons; the orders menu has none"},
};

// The letters the battle screen reads: the order keys, the camera's and P.
constexpr const char* kKeysRead = "ZXCVBNMWSADQERFTGP";

// Single capital letters that do not begin a sentence name keys.
std::vector<char> NamedKeys(const std::string& text) {
    std::vector<char> keys;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c < 'A' || c > 'Z') continue;
        auto letter = [&text](size_t k) { return std::isalpha(static_cast<unsigned char>(text[k])) || text[k] == '\''; };
        const bool alone_before = i == 0 || !letter(i - 1);
        const bool alone_after = i + 1 == text.size() || !letter(i + 1);
        if (!alone_before || !alone_after) continue;
        size_t j = i;
        while (j > 0 && text[j - 1] == ' ') --j;
        const bool sentence_start = j == 0 || text[j - 1] == '.' || text[j - 1] == ':' || text[j - 1] == '!';
        if (sentence_start && (c == 'A' || c == 'I')) continue;
        keys.push_back(c);
    }
    return keys;
}

// Gives one message for each pattern that matches, quoting its first match only, then one for each
// unread key, repeated as often as the text names it. An empty result means no fault.
std::vector<std::string> ControlFaults(const std::string& text) {
    std::vector<std::string> faults;
    for (const Absent& a : kAbsentControls) {
        std::smatch m;
        if (std::regex_search(text, m, std::regex(a.words, std::regex::ECMAScript | std::regex::icase)))
            faults.push_back("\"" + m.str() + "\": " + a.instead);
    }
    // strchr would also find the terminating zero, but NamedKeys yields only A to Z. "Press K to
    // kneel." gives K, which is not in the list, and so one fault.
    for (char key : NamedKeys(text))
        if (!std::strchr(kKeysRead, key)) faults.push_back(std::string("key ") + key + " is not read in battle");
    return faults;
}

TEST(TrainingTexts, TheCheckTellsTheControlsApart) {
    const std::pair<const char*, bool> cases[] = {
        {"Select it, then right-click the ground to move there.", true},
        {"Right click on the map to fire.", true},
        {"Double-click a man to follow him.", true},
        {"Drag a box round your men.", true},
        {"Open the orders menu, choose a support mission and click where it should land.", true},
        {"Press Space bar to pause.", true},
        {"Press F1 for help.", true},
        {"Press K to kneel.", true},
        {"Choose Assault, March or Caution, or press Z, X or C, then left-click the ground.", false},
        {"A right click cancels. A squad leader gives the orders.", false},
        {"Turn with A and D, tilt with T and G. ] follows the next man.", false},
        {"Click the artillery button at the right of the panel, then left-click where the rounds land.", false},
        {"I see them. Hold Shift as you click to add waypoints.", false},
    };
    // Compares only whether there is a fault, not which one, so a line may be caught by a pattern
    // or by a key.
    for (const auto& [text, faulty] : cases) EXPECT_EQ(!ControlFaults(text).empty(), faulty) << text;
}

TEST(TrainingTexts, NameOnlyTheControlsTheBattleHas) {
    const std::vector<Briefing> briefings = TrainingBriefings();
    // Without this floor an empty list would pass, as the loop below would check nothing.
    EXPECT_GE(briefings.size(), 10u) << "five courses and the range, two sides each";
    for (const Briefing& b : briefings) {
        // An empty text has no faults to find, so it needs a check of its own.
        EXPECT_FALSE(b.text.empty()) << b.file;
        for (const std::string& fault : ControlFaults(b.text)) ADD_FAILURE() << b.file << ": " << fault << "\n  " << b.text;
    }
}

}  // namespace
