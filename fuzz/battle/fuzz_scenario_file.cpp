// Any bytes as a scenario file and its companion (cut at the first zero
// byte; without one the battles folder's default companion is read): the
// players' groups, the battle load's reading, the map screen's and the
// completeness test take it without harm, on a small database of both sides.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/game_battle_bound.h"
#include "battle/options.h"
#include "battle/records.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "battle/scenario_files.h"
#include "battle/strategic_link.h"
#include "scratch_files.h"
#include "util/refptr.h"

namespace {

using fuzzcheck::Check;

// The computer player's side of the load: takes what the file gives.
class Link final : public StrategicLink {
public:
    void MapInit() override {}
    void SetMapSize(int, int) override {}
    bool SetCellControl(int, int, int, int side, int) override {
        Check(side == 0 || side == 1);
        return true;
    }
    int GetCellOwner(int, int) override { return 0; }
    void AddVictoryLocation(int, int, int, int) override {}
    void ComputeCellBounds() override {}
    void BuildRegions() override {}
    void MapShutdown() override {}
    void PlayerManagerInit() override {}
    void PlayerManagerShutdown() override {}
    void PurchaseComputerGroups() override {}
    void SetPlayerManagerInput(int) override {}
    std::unique_ptr<HG_Battle::PlayerMind> CreatePlayerMind(HG_Battle::CPlayer&) override {
        return std::make_unique<HG_Battle::PlayerMind>();
    }
};

// A table file: the title, the version, the column heads, then the rows,
// each padded with zeros to `columns` fields.
std::string Table(int columns, const std::vector<std::vector<std::string>>& rows) {
    std::string text = "table\n0\nheads\n";
    for (std::vector<std::string> r : rows) {
        r.resize(size_t(columns), "0");
        for (size_t i = 0; i < r.size(); ++i) text += (i ? "\t" : "") + r[i];
        text += "\n";
    }
    return text;
}

// Two classes and two group types a side: a rifle group of two teams and a
// group with a member no table holds.
void WriteDatabases(const fuzzcheck::ScratchFolder& scratch) {
    scratch.Write("Data/Base/US_Units.txt", Table(49, {{"Rifleman", "1000", "1000"}, {"Sergeant", "1000", "1001"}}));
    scratch.Write("Data/Base/GE_Units.txt", Table(49, {{"Schuetze", "12000", "12000"}, {"Feldwebel", "12000", "12001"}}));
    auto group = [](const char* name, const char* code, const char* key, std::vector<std::string> members) {
        std::vector<std::string> row = {name, name, code, key, "100"};
        row.resize(13, "0");
        row.insert(row.end(), members.begin(), members.end());
        return row;
    };
    scratch.Write("Data/Base/US_Groups.txt",
                  Table(30, {group("Rifles", "1000", "101", {"1001", "1000", "101000", "101000"}),
                             group("Odd", "1000", "102", {"1000", "4242", "1000"})}));
    scratch.Write("Data/Base/GE_Groups.txt",
                  Table(30, {group("Gruppe", "12000", "1201", {"12001", "12000", "112000"}),
                             group("Seltsam", "12000", "1202", {"912000", "12000"})}));
    scratch.Write("Data/Base/USNames.txt", "3\nAbel\nBaker\nCharlie\n");
    scratch.Write("Data/Base/GENames.txt", "2\nAdler\nBerger\n");
    load_game_databases();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzcheck::ScratchFolder scratch("scenario_file", true);
    static AIOptionsC options;
    static Link link;
    static const bool ready = [] {
        RegisterBattleClasses();
        WriteDatabases(scratch);
        options.scenario_name = "Fuzz";
        g_options = &options;
        SetStrategicLink(&link);
        HG_Battle::g_player_manager->CreatePlayers();
        return true;
    }();
    (void)ready;
    // The harness sets the game's battle up outside any door.
    static battletest::TEST_ONLY_GameBind game;

    const auto parts = fuzzcheck::SplitAtZeros(data, size, 2);
    scratch.Write("game/battles/Fuzz.scn", parts[0]);
    if (parts.size() > 1) scratch.Write("game/battles/Fuzz.ext", parts[1]);
    else scratch.Remove("game/battles/Fuzz.ext");

    HG_Battle::g_player_manager->CreatePlayers();
    HG_Battle::g_player_manager->LoadScenario("game\\battles\\Fuzz.scn");
    RefPtr<scenario> s = new scenario;
    g_scenario = s.Get();
    Check(read_scenario_file(*s, "Fuzz"));
    Check(s->group_count >= 0 && s->group_count <= kBattleRecords);
    Check(s->unit_count >= 0 && s->unit_count <= kBattleRecords);
    Check(s->console_lines.size() <= size_t(scenario::kMaxConsoleLines));
    for (const std::string& line : s->console_lines) Check(line.size() <= size_t(scenario::kConsoleLineLength));
    for (int i = 15; i < 17; ++i) Check(s->texts[i].Length() <= scenario::kBriefingLength);
    free_battle_records();

    RefPtr<scenario> map = new scenario;
    read_scenario_environment(*map);
    scenario_file_is_complete();
    g_scenario = nullptr;
    return 0;
}
