// The text of src/ and tools/, read from the tree, line by line:
// - no comment is only a step number ("// 4.2", "// 3)"), which tells
//   which step of a list kept elsewhere, not what the lines below it do;
// - no line (tests/ too) sends its reader to a document outside the code
//   for what the code does, by that document's division word with a number
//   or in the plural, or by the document's name (`PointsElsewhere`);
// - no name in the code is one the language reserves (an underscore and a
//   capital);
// - the battle's timers measure the game time the battle is handed, never
//   the session's;
// - the computer player never reads the session's clock, and nothing reads
//   the tick's length from a global;
// - the computer player reads the battle through its face, binding none and
//   walking no group's centre, and no file but the doors, the face and a
//   few known readers binds a battle.
// Each rule has a table of lines it must tell apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Finding {
    std::string file;
    int line = 0;
    std::string text;
};

std::string Listed(const std::vector<Finding>& found) {
    std::ostringstream s;
    for (const Finding& f : found) s << f.file << ":" << f.line << ": " << f.text << "\n";
    return s.str();
}

// "// 4.", "// 4.2", "// 3)", "// 3, 4.", "// 2.-4." and the like, alone on
// their line.
bool OnlyAStepNumber(const std::string& line) {
    if (line.find("//") == std::string::npos) return false;
    static const std::regex step(
        R"(^\s*//\s*[0-9]+(\.[0-9]+)*\.?[).]?(\s*(,|-|and|to)\s*[0-9]+(\.[0-9]+)*\.?[).]?)*\s*$)");
    return std::regex_match(line, step);
}

// A name beginning with an underscore and a capital in the code itself, not
// in a string literal or a comment (a stream name may keep one).
bool NamesAReservedIdentifier(const std::string& line) {
    if (line.find('_') == std::string::npos) return false;
    static const std::regex literal(R"("([^"\\]|\\.)*"|'([^'\\]|\\.)*')");
    static const std::regex reserved(R"((^|[^A-Za-z0-9_])_[A-Z])");
    std::string code = std::regex_replace(line, literal, "\"\"");
    code = code.substr(0, code.find("//"));
    return std::regex_search(code, reserved);
}

// A GameTimer started or read without the handed time (the forms that read
// the session), or one declared to start from the session's time.
bool ReadsTheSessionsGameTime(const std::string& line) {
    static const std::regex bare_read(R"((\.|->)(Reset|Elapsed|Due)\(\s*\))");
    static const std::regex bare_timer(R"(GameTimer\s+\w+\s*(;|\{[^,}]*\}|\([^,)]*\)))");
    std::string code = line.substr(0, line.find("//"));
    return std::regex_search(code, bare_read) || std::regex_search(code, bare_timer);
}

// The computer player is handed its game time by whoever calls it: it never
// asks the session link, nor the session manager, for the clock. The
// battle's face's GameTimeMs is the time the battle was handed, not theirs.
bool ReadsTheSessionClock(const std::string& line) {
    static const std::regex read(
        R"((^|[^A-Za-z0-9_])(GetSessionLink|SessionLink|GameTimeMs)([^A-Za-z0-9_]|$)|session_link\.h)");
    static const std::regex face(R"(battle_view\(\)\.GameTimeMs)");
    return std::regex_search(std::regex_replace(line.substr(0, line.find("//")), face, ""), read);
}

// The code of a line: its string literals emptied, its comment cut.
std::string CodeOf(const std::string& line) {
    static const std::regex literal(R"("([^"\\]|\\.)*"|'([^'\\]|\\.)*')");
    const std::string code = std::regex_replace(line, literal, "\"\"");
    return code.substr(0, code.find("//"));
}

// The tick's length goes down as an argument: there is no tick global to read.
bool NamesATickGlobal(const std::string& line) {
    static const std::regex tick_global(R"((^|[^A-Za-z0-9_])g_frame_(ms|seconds)([^A-Za-z0-9_]|$))");
    return std::regex_search(CodeOf(line), tick_global);
}

// A line that binds a battle (`BoundBattle`), or names the binding or the
// game's battle, or walks a group's centre.
bool BindsABattle(const std::string& line) {
    static const std::regex binding(
        R"((^|[^A-Za-z0-9_])(BoundBattle|bound_battle|bound_or_game_battle|game_battle|start_game_battle|update_centre)([^A-Za-z0-9_]|$))");
    return std::regex_search(CodeOf(line), binding);
}

// A line that names `BoundBattle` in code.
bool NamesBoundBattle(const std::string& line) {
    static const std::regex bound(R"((^|[^A-Za-z0-9_])BoundBattle([^A-Za-z0-9_]|$))");
    return std::regex_search(CodeOf(line), bound);
}

// A line that includes the battle object or its state's accessors.
bool IncludesTheBattlesState(const std::string& line) {
    return CodeOf(line).find("#include") != std::string::npos &&
           (line.find("battle/battle_object.h") != std::string::npos ||
            line.find("battle/bound_state.h") != std::string::npos);
}

// The words by which a line sends its reader to that document: its
// division word in the plural after "the", or before a number ("the ...s",
// "... 3"), and the document's short name after "the", "its" or "this", or
// its long name, in any case. They are kept reversed, so that this file, which
// must hold them to look for them, holds none of them itself.
std::string Reversed(std::string word) {
    std::reverse(word.begin(), word.end());
    return word;
}
const std::string& SectionWord() {  // "the ...s", "... 3"
    static const std::string word = Reversed("traP");
    return word;
}
const std::string& ShortName() {  // "the ...", "its ..."
    static const std::string word = Reversed("ceps");
    return word;
}
const std::string& LongName() {
    static const std::string word = Reversed("noitacificeps");
    return word;
}

bool PointsElsewhere(const std::string& line) {
    static const std::regex sections("(^|[^A-Za-z_])(the " + SectionWord() + "s|" + SectionWord() +
                                     "s? [0-9]+)([^A-Za-z0-9_]|$)");
    static const std::regex named("(^|[^A-Za-z_])((the|its|this) " + ShortName() + "|" + LongName() +
                                      ")([^A-Za-z0-9_]|$)",
                                  std::regex::ECMAScript | std::regex::icase);
    return std::regex_search(line, sections) || std::regex_search(line, named);
}

std::vector<Finding> Scan(const fs::path& root, bool (*rule)(const std::string&),
                          std::initializer_list<const char*> tops = {"src", "tools"}) {
    std::vector<Finding> found;
    for (const char* top : tops) {
        if (!fs::exists(root / top)) continue;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            std::ifstream in(e.path());
            int n = 0;
            for (std::string line; std::getline(in, line);) {
                ++n;
                if (rule(line)) found.push_back({fs::relative(e.path(), root).generic_string(), n, line});
            }
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Finding& a, const Finding& b) { return std::tie(a.file, a.line) < std::tie(b.file, b.line); });
    return found;
}

TEST(SourceText, NoCommentIsOnlyAStepNumber) {
    const std::vector<Finding> found = Scan(fs::path(HG_SOURCE_DIR), OnlyAStepNumber);
    EXPECT_TRUE(found.empty()) << "comments that say which step, not what:\n" << Listed(found);
}

TEST(SourceText, NoFilePointsElsewhere) {
    const std::vector<Finding> found =
        Scan(fs::path(HG_SOURCE_DIR), PointsElsewhere, {"src", "tools", "tests"});
    EXPECT_TRUE(found.empty()) << "lines that point elsewhere for what the code does:\n" << Listed(found);
}

TEST(SourceText, ThePointingRuleTellsTheLinesApart) {
    const std::pair<std::string, bool> cases[] = {
        {"// The process-wide generator that the " + SectionWord() + "s call `rand`/`srand`.", true},
        {"    // as " + SectionWord() + " 3 has it", true},
        {"// what the " + ShortName() + " says of the frame", true},
        {"// The " + LongName() + "'s order of the checks.", true},
        {"// Words of the vehicle-class row the models read (Part of the row layout in", false},
        {"    for (const Part& p : parts) {", false},
        {"    Parts p;", false},
        {"bool WriteAvi(const std::string& host_path, const AviSpec& spec, int frames,", false},
        {"    if (spec.width < 2) return false;", false},
        {"// A scenario's specular maps.", false},
    };
    for (const auto& [line, names] : cases) EXPECT_EQ(PointsElsewhere(line), names) << line;
}

TEST(SourceText, NoReservedIdentifier) {
    const std::vector<Finding> found = Scan(fs::path(HG_SOURCE_DIR), NamesAReservedIdentifier);
    EXPECT_TRUE(found.empty()) << "reserved identifiers:\n" << Listed(found);
}

TEST(SourceText, BattleTimersMeasureTheHandedGameTime) {
    const std::vector<Finding> found = Scan(fs::path(HG_SOURCE_DIR), ReadsTheSessionsGameTime, {"src/battle"});
    EXPECT_TRUE(found.empty()) << "battle timers on the session's game time:\n" << Listed(found);
}

TEST(SourceText, TheComputerPlayerIsHandedItsGameTime) {
    const std::vector<Finding> found = Scan(fs::path(HG_SOURCE_DIR), ReadsTheSessionClock, {"src/sai"});
    EXPECT_TRUE(found.empty()) << "the computer player reading the session's clock:\n" << Listed(found);
    const std::vector<Finding> globals = Scan(fs::path(HG_SOURCE_DIR), NamesATickGlobal);
    EXPECT_TRUE(globals.empty()) << "the tick's length read from a global:\n" << Listed(globals);
}

// The computer player reads the battle through its face and changes it only
// by the orders it posts: nothing of src/sai binds a battle, names the
// game's, or walks a group's centre, and only its battle access reaches the
// state's accessors (for the influence and cover grids, which it reads).
TEST(SourceText, TheComputerPlayerReadsTheBattleThroughItsFace) {
    const std::vector<Finding> binds = Scan(fs::path(HG_SOURCE_DIR), BindsABattle, {"src/sai"});
    EXPECT_TRUE(binds.empty()) << "the computer player binding or writing the battle:\n" << Listed(binds);
    std::vector<Finding> includes = Scan(fs::path(HG_SOURCE_DIR), IncludesTheBattlesState, {"src/sai"});
    std::erase_if(includes, [](const Finding& f) {
        return f.file == "src/sai/battle_access.cpp" && f.text.find("bound_state.h") != std::string::npos;
    });
    EXPECT_TRUE(includes.empty()) << "the computer player reaching the battle's state:\n" << Listed(includes);
}

// A battle is bound by its doors and its face alone: `BoundBattle` is
// private to them, and no other file of the game or its tools names it. The
// tests reach the battle through a door or the face too; their one
// exception, the game's battle bound by name for a fixture's life
// (TEST_ONLY_GameBind), lives in one header and nowhere else.
TEST(SourceText, OnlyTheDoorsAndTheFaceBindABattle) {
    const char* const known[] = {
        "src/battle/battle_object.h",
        "src/battle/battle_object.cpp",
        "src/battle/battle_view.cpp",
        "tests/battle/game_battle_bound.h",
    };
    std::vector<Finding> found = Scan(fs::path(HG_SOURCE_DIR), NamesBoundBattle, {"src", "tools", "tests"});
    std::erase_if(found, [&](const Finding& f) { return std::find(std::begin(known), std::end(known), f.file) != std::end(known); });
    EXPECT_TRUE(found.empty()) << "a battle bound outside its doors and face:\n" << Listed(found);
    // The exception is named for what it is wherever it is used.
    const std::vector<Finding> friends = Scan(fs::path(HG_SOURCE_DIR), [](const std::string& line) {
        return CodeOf(line).find("friend class") != std::string::npos && line.find("TEST_ONLY_") != std::string::npos;
    }, {"src"});
    ASSERT_EQ(friends.size(), 1u) << Listed(friends);
    EXPECT_EQ(friends[0].file, "src/battle/battle_object.h");
}

TEST(SourceText, TheBindingRulesTellTheLinesApart) {
    const std::pair<const char*, bool> binds[] = {
        {"    BoundBattle bound(battle);", true},
        {"            g->update_centre();", true},
        {"    return bound_or_game_battle().state().handed.game_time_ms;", true},
        {"        SAI::TheComputerPlayer().Update(game_battle(), now.game_time_ms);", true},
        {"    // The group's own centre is the battle's (update_centre).", false},
        {"    const BattleView view = battle_view();", false},
        {"        if (!g->teams_centre(c.at)) return;", false},
        {"    text = \"game_battle\";", false},
    };
    for (const auto& [line, named] : binds) EXPECT_EQ(BindsABattle(line), named) << line;
    EXPECT_TRUE(NamesBoundBattle("    std::unique_ptr<BoundBattle> bound_;"));
    EXPECT_FALSE(NamesBoundBattle("// a BoundBattle of the game's battle"));
    EXPECT_FALSE(NamesBoundBattle("    MyBoundBattleScope scope;"));
    EXPECT_TRUE(IncludesTheBattlesState("#include \"battle/bound_state.h\""));
    EXPECT_FALSE(IncludesTheBattlesState("#include \"battle/battle_view.h\""));
    EXPECT_FALSE(IncludesTheBattlesState("// battle/battle_object.h holds the doors"));
}

TEST(SourceText, TheClockRulesTellTheLinesApart) {
    const std::pair<const char*, bool> session_reads[] = {
        {"        SessionLink* s = GetSessionLink();", true},
        {"        if (g_scenario) g_scenario->store_survivors(s ? s->GameTimeMs() : 0);", true},
        {"#include \"util/session_link.h\"", true},
        {"    void StoreSurvivors(uint32_t game_time_ms) override {", false},
        {"    uint32_t HandedGameTime() const override { return battle_game_time(); }", false},
        {"    uint32_t HandedGameTime() const override { return battle_view().GameTimeMs(); }", false},
        {"    return session->GameTimeMs() + battle_view().GameTimeMs();", true},
        {"    // the session's clock, as GameTimeMs once did", false},
    };
    for (const auto& [line, reads] : session_reads) EXPECT_EQ(ReadsTheSessionClock(line), reads) << line;
    const std::pair<const char*, bool> tick_globals[] = {
        {"    g_frame_ms = ms;", true},
        {"    Updateable::UpdateAll(g_frame_seconds, 0);", true},
        {"    const float seconds = static_cast<float>(ms) * 0.001f;", false},
        {"    my_g_frame_ms_total += 1;", false},
        {"    {R\"(\\b(g_frame_ms|g_frame_seconds)\\b)\", \"a check that names them\"},", false},
    };
    for (const auto& [line, names] : tick_globals) EXPECT_EQ(NamesATickGlobal(line), names) << line;
}

TEST(SourceText, TheTimerRuleTellsTheLinesApart) {
    struct Case {
        const char* line;
        bool session;
    };
    const Case cases[] = {
        {"    ammo_timer.Reset();", true},
        {"    if (!top.active || top.timer.Elapsed() < uint32_t(top.delay)) return;", true},
        {"        if (morale_timer.Due()) update_morale();", true},
        {"        t->attackers_timer.Reset( );", true},
        {"    GameTimer ammo_timer;", true},
        {"    GameTimer spotting{0};", true},
        {"    GameTimer influence_decay{90000};", true},
        {"    GameTimer budget(0);", true},
        {"    ammo_timer.Reset(battle_game_time());", false},
        {"        if (morale_timer.Due(battle_game_time())) update_morale();", false},
        {"    GameTimer ammo_timer{0, battle_game_time()};", false},
        {"    GameTimer influence_decay{90000, battle_game_time()};", false},
        {"void Timer(Visitor& v, const char* name, const GameTimer& t) {", false},
        {"    s.reset();  // Reset() on the session's clock", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadsTheSessionsGameTime(c.line), c.session) << c.line;
}

TEST(SourceText, TheRulesTellTheLinesApart) {
    struct Case {
        const char* line;
        bool step;
        bool reserved;
    };
    const Case cases[] = {
        {"    // 1.", true, false},
        {"// 4.2", true, false},
        {"  // 4.2.", true, false},
        {"    // 3)", true, false},
        {"    // 3, 4.", true, false},
        {"    // 2.-4.", true, false},
        {"    // 14., 15.", true, false},
        {"    // 1. The weapon must bear on the target.", false, false},
        {"    // 0.15 square across z = 0.", false, false},
        {"    // The next waypoint, if any is left.", false, false},
        {"    close_audio();  // 1", false, false},
        {"class _ScenarioOptions : public Object {", false, true},
        {"HG_DEFINE_CLASS(ScenarioOptions, Object, \"_ScenarioOptions\")", false, false},
        {"    kMipFiles = 0x40,  // from <name>_MIP2.bmp", false, false},
        {"int x = _Helper(2);", false, true},
        {"int snake_Case = 0;", false, false},
        {"extern \"C\" const char* __asan_default_options();", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OnlyAStepNumber(c.line), c.step) << c.line;
        EXPECT_EQ(NamesAReservedIdentifier(c.line), c.reserved) << c.line;
    }
}

}  // namespace
