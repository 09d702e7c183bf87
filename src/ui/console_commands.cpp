// console_commands.cpp -- the command table and its handlers.
#include "ui/console_commands.h"

#include <algorithm>
#include <cstring>

#include "battle/battle_view.h"
#include "battle/companion_lines.h"
#include "battle/scenario_files.h"
#include "net/net.h"
#include "net/session_manager.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "ui/console.h"
#include "ui/interface_controller.h"
#include "util/numtext.h"
#include "world/environment.h"
#include "world/scenery_switches.h"
#include "world/sound_system.h"

namespace {

// Turns text lines into actions: a line is split into a command word and an optional argument, the
// word is looked up in kCommands, and the handler found there gets the argument, or null when
// there is none. Handlers answer through ConsolePrint. Single lines enter through
// ExecuteConsoleCommand; batches go through RunConsoleLines, which first drops lines that this
// machine must not run. The network commands share g_tcpip_open, so opentcpip has to succeed
// before createsession or closeconnection does anything.
int32_t g_statistics_fallback = 0;
// Points at the fallback until SetConsoleStatisticsSwitch supplies a flag, so fps can dereference
// it without a null check.
int32_t* g_statistics = &g_statistics_fallback;

// The network layer started by opentcpip (the transport's dp_startup), not
// a connection to a peer: createsession hosts on it.
bool g_tcpip_open = false;

constexpr int kMaxFileName = 259;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// The range from newline to carriage return also covers vertical tab and form feed; with blank and
// tab these are the white space of the C locale.
void SkipBlanks(const char*& p) {
    while (*p && (IsBlank(*p) || (*p >= '\n' && *p <= '\r'))) ++p;
}


// scanf's "%s".
std::string ScanWord(const char*& p) {
    SkipBlanks(p);
    const char* start = p;
    while (*p && !IsBlank(*p) && !(*p >= '\n' && *p <= '\r')) ++p;
    // The caller's pointer is left just behind the word, and the result is empty when only white
    // space remained.
    return std::string(start, p);
}

bool InBattleScreen() { return ScreenType == kScreenTypeBattle; }

// Settings are loaded anew on each call, so a changed value counts from the next command on. A
// missing entry reads as 0, which refuses.
bool NetworkCommandsAllowed() {
    platform::Settings settings;
    settings.Load();
    return settings.GetInt(kConsoleNetworkSetting).value_or(0) != 0;
}

// "word: on" / "word: off", as fps prints its state.
void PrintSwitch(const char* word, bool on) { ConsolePrint("%s: %s\n", word, on ? "on" : "off"); }
// The match is exact: "ON", or "on" with a trailing blank, counts as off.
bool IsOn(const char* arg) { return std::strcmp(arg, "on") == 0; }

// Declared ahead because the table refers to Help while Help itself walks the table.
int Help(const char* arg);

int Fps(const char* arg) {
    // No argument asks for the state; an argument sets it and prints nothing. skirt and rocks
    // follow the same pattern.
    if (!arg) PrintSwitch("fps", *g_statistics != 0);
    else *g_statistics = IsOn(arg) ? 1 : 0;
    return 1;
}

int SaveScenario(const char* arg) {
    if (!arg) return 1;
    std::string name = ScanWord(arg);
    if (name.size() > size_t(kMaxFileName)) name.resize(size_t(kMaxFileName));
    // An argument of blanks alone scans to an empty name, and then no file is written.
    if (!name.empty()) battle_view().Read([&] { write_custom_battle_file(HG_Util::String(name)); });
    return 1;
}

HG_Net::SessionManager* Session() { return HG_Net::g_session_manager; }

// Typed here, addjoe changes this machine's battle alone, so never in a
// network game; the companion's addjoe lines run in the battle's load.
int AddJoe(const char* arg) {
    if (const HG_Net::SessionManager* session = Session(); session && session->PlayersNetworked()) {
        ConsolePrint("Not in a network game \n");
        return 1;
    }
    const std::string refused = add_test_soldiers_here(arg);
    // An empty text means nothing was refused. The message goes through "%s" so that a percent
    // sign in it is not read as a format.
    if (!refused.empty()) ConsolePrint("%s", refused.c_str());
    return 1;
}


// Replay files are named by scenario lines: they stay inside the save folder.
int LoadReplay(const char* arg) {
    if (!InBattleScreen()) return 1;
    const std::string path = arg ? ScanWord(arg) : std::string();
    // The order of the tests matters: the session is checked before GetReplay is reached, and a
    // missing file name ends in the failure message without a load attempt.
    const bool ok = Session() && !path.empty() && Session()->GetReplay().Load(path.c_str(), platform::PathScope::Save);
    ConsolePrint(ok ? "Replay loaded.\n" : "Failed to load replay.\n");
    return 1;
}

int SaveReplay(const char* arg) {
    if (!InBattleScreen()) return 1;
    const std::string path = arg ? ScanWord(arg) : std::string();
    const bool ok = Session() && !path.empty() && Session()->GetReplay().Save(path.c_str(), platform::PathScope::Save);
    ConsolePrint(ok ? "Replay saved.\n" : "Failed to save replay.\n");
    return 1;
}

int RunReplay(const char*) {
    if (!InBattleScreen() || !Session()) return 1;
    // In a network game the turn reset would split the two machines.
    if (Session()->RunReplay()) ConsolePrint("Replay running.\n");
    else ConsolePrint("A replay cannot run in a network game.\n");
    return 1;
}

int SoundTest(const char* arg) {
    if (!InBattleScreen()) return 1;
    int which = -1;
    const char* p = arg ? arg : "";
    // A missing or unreadable number becomes -1, which the range test below rejects with the usage
    // message.
    if (!HG_Util::ScanNumber(p, &which)) which = -1;
    if (which < 0 || which > 1) {
        ConsolePrint("arg needs to be 0 to 1\n");
        return 1;
    }
    EnvironmentHandles handles;
    GetEnvironmentHandles(&handles);
    if (which == 1 && handles.sound) {
        for (int slot = 1; slot <= 23; ++slot) handles.sound->StopSound(slot);
    }
    return 1;
}

bool StartTcpip() { return HG_Net::dp_startup(); }

int OpenTcpip(const char*) {
    if (g_tcpip_open) {
        ConsolePrint("A connection was already open. Try closeconnection.\n");
        return 1;
    }
    // When the setting forbids network commands the flag stays false, and the player sees the same
    // message as for a failed start.
    if (NetworkCommandsAllowed() && Session()) g_tcpip_open = StartTcpip();
    ConsolePrint(g_tcpip_open ? "TCPIP connection open.\n" : "Failed to open TCPIP connection.\n");
    return 1;
}

int CloseConnection(const char*) {
    if (!g_tcpip_open || !Session()) {
        ConsolePrint("There was no open connection.\n");
        return 1;
    }
    Session()->Disconnect();
    // Clearing the flag lets opentcpip start the layer again and makes createsession refuse until
    // then.
    g_tcpip_open = false;
    ConsolePrint("Connection closed.\n");
    return 1;
}

int CreateSession(const char*) {
    if (!g_tcpip_open || !Session()) {
        ConsolePrint("There is no open connection. Try opentcpip or openipx.\n");
        return 1;
    }
    // The setting is checked again here, so switching it off after opentcpip still prevents
    // hosting.
    const bool ok = NetworkCommandsAllowed() && Session()->HostSession();
    ConsolePrint(ok ? "Session created.\n" : "Failed to create session.\n");
    return 1;
}

int TreeFloor(const char* arg) {
    float value = 0.1f;
    const char* p = arg ? arg : "";
    // The fallback lies inside the accepted range, so treet without a number sets 0.1 instead of
    // reporting an error.
    if (!HG_Util::ScanNumber(p, &value)) value = 0.1f;
    if (value >= 0.001f && value <= 1.0f) g_tree_detail_floor = value;
    else ConsolePrint("Value entered not in 0.001 to 1.0 range\n");
    return 1;
}

int TreeDistance(const char* arg) {
    float value = 0.0f;
    const char* p = arg ? arg : "";
    // The global holds the square of the typed distance: 50 is stored as 2500. A rejected value
    // leaves the previous one in place.
    if (HG_Util::ScanNumber(p, &value) && value >= 1.0f && value <= 200.0f) g_tree_detail_distance = value * value;
    else ConsolePrint("Value enter not in 1.0f to 100.0f range\n");
    return 1;
}

int Skirt(const char* arg) {
    // The environment stores "hidden" while the command speaks of "shown", hence the negation. The
    // setter is called just when the state really changes.
    const bool shown = !EnvironmentSkirtHidden();
    if (!arg) PrintSwitch("skirt", shown);
    else if (IsOn(arg) && !shown) SetEnvironmentSkirtHidden(false);  // SkirtClass::Show
    else if (!IsOn(arg) && shown) SetEnvironmentSkirtHidden(true);   // SkirtClass::Hide
    return 1;
}

int Rocks(const char* arg) {
    if (!arg) PrintSwitch("rocks", g_explosion_debris);
    else g_explosion_debris = IsOn(arg);
    return 1;
}

struct Command {
    const char* word;
    int (*handler)(const char* arg);
    // The command changes the battle being played and nothing else (its
    // units, how its world is drawn), alike on every machine that runs the
    // line: the other machine's lines may run it. The others reach this
    // machine's files, its session and connection, or its player's own
    // switches.
    bool changes_battle;
};

// The loops over this table stop at the null handler, so the empty entry must stay last and new
// commands go before it.
const Command kCommands[] = {
    {"help", Help, false},
    {"fps", Fps, false},
    {"save_scen", SaveScenario, false},
    {"addjoe", AddJoe, true},
    {"loadreplay", LoadReplay, false},
    {"savereplay", SaveReplay, false},
    {"runreplay", RunReplay, false},
    {"soundtest", SoundTest, false},
    {"opentcpip", OpenTcpip, false},
    {"closeconnection", CloseConnection, false},
    {"createsession", CreateSession, false},
    {"treet", TreeFloor, true},
    {"treed", TreeDistance, true},
    {"skirt", Skirt, true},
    {"rocks", Rocks, true},
    {"", nullptr, false},
};

int Help(const char*) {
    size_t longest = 0;
    for (const Command* c = kCommands; c->handler; ++c) longest = std::max(longest, std::strlen(c->word));
    // Rounds up to a multiple of 4 that leaves at least one blank after the longest word:
    // closeconnection has 15 letters, and (15 + 4) / 4 * 4 gives 16.
    const int column = int(longest + 4) / 4 * 4;
    // Help may run without a window; the prints then do nothing, and 80 merely keeps the
    // arithmetic valid.
    const int console_width = g_console ? g_console->width : 80;
    int running = 0;
    for (const Command* c = kCommands; c->handler; ++c) {
        ConsolePrint("%-*s", column, c->word);
        running += column;
        // Breaks before a further word would come within two cells of the edge. At width 80 and
        // column 16, four words make 64, and 64 + 16 reaches the limit of 78.
        if (running + column >= console_width - 2) {
            ConsolePrint("\n");
            running = 0;
        }
    }
    ConsolePrint("\n");
    return 1;
}

// The line's command word and its argument (none when nothing follows the
// blank after the word).
std::string SplitLine(const char* line, const char** arg) {
    // "  fps on" gives the word "fps" and the argument "on"; "fps " gives a null argument. The
    // argument points into the caller's line, so that text must outlive its use.
    const char* p = line;
    while (IsBlank(*p)) ++p;
    const char* word_end = p;
    while (*word_end && !IsBlank(*word_end)) ++word_end;
    *arg = *word_end && word_end[1] ? word_end + 1 : nullptr;
    return std::string(p, word_end);
}

// The comparison is exact, including case; null means the word is unknown.
const Command* FindCommand(const std::string& word) {
    for (const Command* c = kCommands; c->handler; ++c)
        if (word == c->word) return c;
    return nullptr;
}

}  // namespace

// Returns the handler's result, which is 1 throughout the table, and 0 for a null, blank or
// unknown line.
int ExecuteConsoleCommand(const char* line) {
    if (!line) return 0;
    const char* arg = nullptr;
    const std::string word = SplitLine(line, &arg);
    if (word.empty()) return 0;
    if (const Command* c = FindCommand(word)) return c->handler(arg);
    ConsolePrint("Unknown: <%s>\n", word.c_str());
    return 0;
}

// A client treats the scenario's lines as the other machine's. A host, or a game without a
// session, treats them as its own.
ConsoleLineSource ScenarioLineSource() {
    const HG_Net::SessionManager* session = Session();
    return session && session->IsClient() ? ConsoleLineSource::OtherMachine : ConsoleLineSource::Own;
}

void RunConsoleLines(const std::vector<std::string>& lines, ConsoleLineSource source) {
    std::vector<std::string> skipped;
    std::string arg;
    for (const std::string& line : lines) {
        // The battle's load has run these on both machines.
        if (test_soldiers_line(line, &arg)) continue;
        if (source == ConsoleLineSource::OtherMachine) {
            const char* arg = nullptr;
            const std::string word = SplitLine(line.c_str(), &arg);
            const Command* c = FindCommand(word);
            // Only known commands are held back. An unknown word falls through to
            // ExecuteConsoleCommand, which just prints that it is unknown.
            if (c && !c->changes_battle) {
                // Each skipped word is logged once per call, however many lines use it.
                if (std::find(skipped.begin(), skipped.end(), word) == skipped.end()) {
                    skipped.push_back(word);
                    platform::DebugPrintf("RunConsoleLines() - %s skipped: the line came from the other machine.\n",
                                          word.c_str());
                }
                continue;
            }
        }
        ExecuteConsoleCommand(line.c_str());
    }
}

// The flag is borrowed: fps reads and writes it later, so its owner must pass null here before the
// flag goes away.
void SetConsoleStatisticsSwitch(int32_t* flag) { g_statistics = flag ? flag : &g_statistics_fallback; }

std::vector<std::string> ConsoleCommandWords() {
    std::vector<std::string> words;
    for (const Command* c = kCommands; c->handler; ++c) words.push_back(c->word);
    return words;
}

// Taken from the same changes_battle mark that RunConsoleLines tests, so this list and the lines
// accepted from the other machine cannot drift apart.
std::vector<std::string> BattleCommandWords() {
    std::vector<std::string> words;
    for (const Command* c = kCommands; c->handler; ++c)
        if (c->changes_battle) words.push_back(c->word);
    return words;
}
