// Any bytes as a message from the peer: the packet reader fails cleanly or
// reads events that write back to the same bytes, and a host and a client
// session take the message without harm: first with no battle and a
// stand-in owner rule, then with a battle loaded from the generated data
// (both players' groups) and the battle's own owner rule, so that forged
// orders, supports, medals and forces reach the battle code. The battle is
// loaded afresh every few hundred inputs, so that what earlier inputs did
// to it does not pile up, and every other load is started as the game
// starts it (support is called only in a started battle). The screens' hook
// takes the peer's force into the check force purchase makes of it.
#include <cstdint>
#include <cstdlib>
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
#include "net/checksums.h"
#include "net/net.h"
#include "net/transport.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "scratch_files.h"
#include "screens/force_lists.h"
#include "util/constants.h"

namespace {

using fuzzcheck::Check;

struct Quiet : HG_Net::TransportListener {
    void OnServerMessage(int, const HG_Net::PlayerEntry*) override {}
    void OnClientMessage(int, const HG_Net::PlayerEntry*) override {}
};

// The screens as far as the session reaches them from a peer's message: the
// other player's force goes through force purchase's check against what the
// scenario gave that player.
struct Screens : HG_Net::SessionScreenLink {
    HG_Battle::CPlayerManager* players = nullptr;
    int forces_checked = 0;
    void ShowMessageBox(const std::string&, int, HG_Net::BoxAction, HG_Net::BoxAction) override {}
    void CloseMessageBox() override {}
    void EndMessageBoxWait() override {}
    void AbortNetworkGame() override {}
    void OnSurrender() override {}
    void StartInGameFade() override {}
    void OnEndBattle() override {}
    void SetRemoteTaskForce(const HG_Battle::GroupList& available, const HG_Battle::GroupList& purchased,
                            int points) override {
        if (!players) return;
        const int remote = players->GetRemotePlayerIndex();
        const HG_Battle::GroupList* given = players->GetPlayerGroups(remote);
        const HG_Battle::GroupList* reserve = players->GetPlayerReserve(remote);
        if (!given || !reserve) return;
        ++forces_checked;
        front::ForceIsPossible(*given, *reserve, players->GetPurchasePoints(remote), available, purchased, points);
    }
    void OnTaskForcesExchanged() override {}
    void OnAllWorldsLoaded() override {}
    void OnContinueOp() override {}
    void OnProceedToTaskForce() override {}
};

// The process's scratch folder: its save folder, so that what a session
// writes never lands in the data set.
fuzzcheck::ScratchFolder& Scratch() {
    static fuzzcheck::ScratchFolder folder("packet", true);
    return folder;
}

// The generated battle the second round of every input plays on; false
// when the build names no complete data set.
constexpr int kInputsPerBattle = 300;
bool BattleReady() {
    static int inputs = 0;
    static const bool data = [] {
#ifdef HG_DATA_DIR
        // Read from the data set; what a session writes goes to the scratch save folder.
        platform::SetDataFolder(HG_DATA_DIR);
        if (!platform::PathExists(".complete", platform::PathScope::Data)) return false;
        RegisterBattleClasses();
        g_options = new AIOptionsC;
        g_options->AddRef();
        load_game_databases();
        return true;
#else
        return false;
#endif
    }();
    if (!data) return false;
    // The harness sets the game's battle up and reads it outside any door.
    static battletest::TEST_ONLY_GameBind game;
    if (g_scenario && ++inputs < kInputsPerBattle) return true;
    inputs = 0;
    static int loads = 0;
    game_battle().End(BattleTurn{});
    HG_Battle::g_player_manager->CreatePlayers();
    g_options->scenario_name = "Duel";
    if (!HG_Battle::g_player_manager->LoadScenario(g_options->GetScenarioFileName())) return false;
    start_game_battle().Load("Duel", nullptr, BattleTurn{});
    if (!g_scenario || g_scenario->group_count <= 0) return false;
    // Deployment on the even loads, the battle itself on the odd ones.
    if (++loads % 2 == 0) g_scenario->start_battle();
    return true;
}

// One session waiting for the peer's frame, given the message. In the battle
// the players are the battle's and a client's order needs a group of its own.
void Deliver(bool as_host, const std::vector<uint8_t>& bytes, bool in_battle) {
    static HG_Battle::CPlayerManager own_players;
    static platform::FakeClock clock;
    HG_Battle::CPlayerManager& players = in_battle ? *HG_Battle::g_player_manager : own_players;
    if (!in_battle) players.CreatePlayers();
    players.SetSinglePlayerMode();
    HG_Net::MemoryLine line;
    Quiet quiet;
    HG_Net::Machine machine;
    machine.players = &players;
    machine.ping_clock = &clock;
    machine.draw_seed = [] { return 7; };
    machine.reseed = [](int32_t) {};
    if (!in_battle) machine.owns_group = [](int32_t player, int32_t group) { return group % 2 == player; };
    machine.transport = as_host ? &line.First() : &line.Second();
    static Screens screens;
    screens.players = &players;
    machine.screens = &screens;
    static HG_Net::DataFileChecksums checksums;
    if (!checksums.IsComputed()) {
        // Whatever the folder holds: the session hosts and joins on these bytes.
        const uint8_t zeros[DataFileCount] = {};
        checksums.Assume(zeros);
    }
    machine.checksums = &checksums;
    HG_Net::SessionManager session(machine);
    HG_Net::Transport& peer = as_host ? line.Second() : line.First();
    if (as_host) {
        Check(session.HostSession());
        Check(peer.Join("peer", "127.0.0.1", HG_Net::kSessionPort, &quiet));
    } else {
        Check(peer.Host("peer", HG_Net::ConnectionSettings(), 2, &quiet));
        Check(session.JoinSession("127.0.0.1"));
    }
    session.Step();
    session.SetFrameReady(false);  // waiting for the peer
    peer.Send(bytes);
    session.Step();
    session.SetCurrentTurn(session.NextFrameTurn());
    session.Step();  // executes what it took
    players.SetSinglePlayerMode();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool registered = [] {
        HG_Net::RegisterClasses();
        platform::SetDebugHook([](const char*) {});  // the boxes' texts, many times over
        Scratch();
        return true;
    }();
    (void)registered;
    std::vector<uint8_t> bytes(data, data + size);  // exact size, for the sanitizer

    HG_Net::Packet packet;
    bool whole = packet.Parse(bytes.data(), bytes.size());
    if (whole) {
        if (HG_Net::Event* event = packet.GetObject()) {
            HG_Net::Packet again(event);
            std::vector<uint8_t> written = again.Serialize();
            Check(written.size() == size_t(event->StreamSize()));
            HG_Net::Packet reread;
            Check(reread.Parse(written.data(), written.size()));
            Check(reread.GetObject() && reread.GetObject()->GetClassInfo() == event->GetClassInfo());
            Check(HG_Net::Packet(reread.GetObject()).Serialize() == written);
        }
    }
    Deliver(true, bytes, false);
    Deliver(false, bytes, false);
    if (BattleReady()) {
        Deliver(true, bytes, true);
        Deliver(false, bytes, true);
    }
    return 0;
}
