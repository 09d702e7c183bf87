// A fake battle for the computer player's tests: a few groups with sides,
// classes, values and centres, the world 362 units wide (10 units a cell),
// fake influence owners and cover scores, a steppable game time handed to
// every call (and a session clock far from it, which nothing may read), a real
// session whose queues and replay the tests read, and the two players of a
// single player game with their minds.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/battle_object.h"
#include "battle/databases.h"
#include "battle/roster.h"
#include "battle/strategic_link.h"
#include "net/orders.h"
#include "net/session_manager.h"
#include "sai/battle_access.h"
#include "sai/computer_player.h"
#include "sai/map_link.h"
#include "sai/map_manager.h"
#include "sai/player_mind.h"
#include "util/object.h"
#include "util/session_link.h"
#include "util/util.h"
#include "world/lines.h"

namespace saitest {

struct FakeGroup {
    int side = 0;
    int player = 0;
    int cls = 0;
    bool out = false;
    int value = 100;
    int full = 100;
    float centre[3] = {0.0f, 0.0f, 0.0f};
    // A point toward a target: none when false.
    bool has_point = true;
};

class FakeBattle final : public SAI::BattleAccess {
public:
    void BeginUpdate() override { update_bound = &bound_or_game_battle(); }
    float WorldExtentX() const override { return extent; }
    float WorldExtentZ() const override { return extent; }
    float GroundHeight(float, float) const override { return 0.0f; }
    int InfluenceOwner(int x, int y) const override {
        auto it = influence.find({x, y});
        return it == influence.end() ? -1 : it->second;
    }
    int CoverScore(int x, int y) const override {
        auto it = cover.find({x, y});
        return it == cover.end() ? 0 : it->second;
    }
    int LocalSide() const override { return local_side; }
    LineClass* Lines() const override { return lines; }
    int GroupCount() const override { return int(groups.size()); }
    bool GroupExists(int g) const override { return g >= 0 && g < int(groups.size()); }
    int GroupSide(int g) const override { return GroupExists(g) ? groups[size_t(g)].side : -1; }
    int GroupPlayer(int g) const override { return GroupExists(g) ? groups[size_t(g)].player : -1; }
    int GroupClass(int g) const override { return GroupExists(g) ? groups[size_t(g)].cls : 0; }
    bool GroupOut(int g) const override { return !GroupExists(g) || groups[size_t(g)].out; }
    int GroupValue(int g) const override { return GroupExists(g) ? groups[size_t(g)].value : 0; }
    int GroupFullValue(int g) const override { return GroupExists(g) ? groups[size_t(g)].full : 0; }
    void GroupCentre(int g, float out[3]) override {
        ++centre_updates;
        for (int i = 0; i < 3; ++i) out[i] = GroupExists(g) ? groups[size_t(g)].centre[i] : 0.0f;
    }
    bool PointToward(int g, int target, float out[3]) override {
        if (!GroupExists(g) || !GroupExists(target) || !groups[size_t(g)].has_point) return false;
        for (int i = 0; i < 3; ++i)
            out[i] = groups[size_t(g)].centre[i] + (groups[size_t(target)].centre[i] - groups[size_t(g)].centre[i]) / 2;
        return true;
    }
    bool ScenarioLoaded() const override { return loaded; }
    bool HasSupport(int player, int kind) const override { return support.count({player, kind}) > 0; }
    uint32_t HandedGameTime() const override { return handed_time; }

    float extent = 362.0f;
    std::map<std::pair<int, int>, int> influence, cover;
    int local_side = 0;
    LineClass* lines = nullptr;
    std::vector<FakeGroup> groups;
    int centre_updates = 0;
    bool loaded = true;
    std::map<std::pair<int, int>, bool> support;
    // The battle's own handed game time (its load, its unload).
    uint32_t handed_time = 0;
    // The battle bound when the computer player's update began.
    const ::Battle* update_bound = nullptr;
};

// The game time the tests hand the computer player.
struct Clock {
    uint32_t time = 0;
};

// The session's clock, registered and far from any handed game time: a
// computer player that read it would time everything wrong.
class FarSessionClock final : public SessionLink {
public:
    int32_t MsPerTurn() const override { return 67; }
    bool Stalled() const override { return false; }
    bool Paused() const override { return false; }
    uint32_t GameTimeMs() const override { return 0x40000000u; }
    uint32_t GetFrameTimeDelta() override { return 0; }
    bool Update() override { return true; }
};

// Side 0 owns the 4 x 4 block at x 0..3, side 1 the one at x 6..9 (both at
// y 0..3); the rest is neutral. The closest pair is (3, 0) and (6, 0).
class SaiTest : public ::testing::Test {
protected:
    void SetUp() override {
        HG_Util::RegisterClasses();
        RegisterBattleClasses();
        SAI::SetBattleAccess(&battle);
        SetSessionLink(&far_session);
        machine.players = HG_Battle::g_player_manager;
        session = std::make_unique<HG_Net::SessionManager>(machine);
        HG_Net::g_session_manager = session.get();
        session->EnterPhase(HG_Net::kPhaseDeployment);
        SetStrategicLink(&SAI::GetMapLink());
        HG_Battle::g_player_manager->CreatePlayers();
        HG_Battle::g_player_manager->SetSinglePlayerMode();
        SAI::g_map_manager->Init(clock.time);
        SAI::g_map_manager->SetMapSize(36, 36);
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y) {
                SAI::g_map_manager->SetCellControl({x, y, 1, 0}, 0);
                SAI::g_map_manager->SetCellControl({x + 6, y, 1, 1}, 0);
            }
    }
    void TearDown() override {
        SAI::TheComputerPlayer().Shutdown(clock.time);
        SAI::TheComputerPlayer().SetComputerPlaysAll(false);
        HG_Battle::g_player_manager->DropPlayers();
        SAI::g_map_manager->Init(clock.time);
        SetStrategicLink(nullptr);
        HG_Net::g_session_manager = nullptr;
        session.reset();
        SetSessionLink(nullptr);
        SAI::SetBattleAccess(nullptr);
    }

    // The load's end: cell rectangles, borders, the player manager.
    void Load() {
        SAI::g_map_manager->ComputeCellBounds();
        SAI::g_map_manager->BuildRegions();
        SAI::TheComputerPlayer().Init(clock.time);
    }
    int AddGroup(int side, int cls, float x = 0.0f, float z = 0.0f) {
        FakeGroup g;
        g.side = side;
        g.player = side;
        g.cls = cls;
        g.centre[0] = x;
        g.centre[2] = z;
        battle.groups.push_back(g);
        return int(battle.groups.size()) - 1;
    }
    // One game update that advances time: the manager's update, then the
    // clock moves when it runs.
    void Tick(uint32_t advance = 67) {
        SAI::g_map_manager->Update(clock.time);
        SAI::TheComputerPlayer().Update(game_battle(), clock.time);
        clock.time += advance;
    }
    // The battle screen opens (input 5) and both set-ups run.
    void OpenBattleScreen() {
        SAI::TheComputerPlayer().SetInput(5);
        Tick(0);
        Tick(0);
    }
    void StartBattle() {
        session->EnterPhase(HG_Net::kPhaseBattle);
        SAI::TheComputerPlayer().StartComputerPlayers(clock.time);
    }
    static SAI::CPlayerMind& Mind(int i) { return *SAI::MindOf(i); }
    std::vector<HG_Net::Order*> Queue(int phase) const {
        std::vector<HG_Net::Order*> out;
        for (int i = 0; i < session->Queue(phase).Count(); ++i)
            out.push_back(static_cast<HG_Net::Order*>(session->Queue(phase).GetAt(i)));
        return out;
    }

    FakeBattle battle;
    Clock clock;
    FarSessionClock far_session;
    HG_Net::Machine machine;
    std::unique_ptr<HG_Net::SessionManager> session;
};

}  // namespace saitest
