// Helpers of the session tests: a machine of its own for each session (its
// roster, ping clock, seeds, group owners), links that record what the
// sessions ask of the screens, the computer player and the sound, an order
// sink that records executed orders, and byte helpers.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/options.h"
#include "battle/roster.h"
#include "battle_support.h"
#include "net/checksums.h"
#include "net/net.h"
#include "net/orders.h"
#include "net/session_manager.h"
#include "platform/clock.h"

namespace nettest {

// The bytes of a string literal with embedded zeros.
template <size_t N>
std::vector<uint8_t> Bytes(const char (&text)[N]) {
    return std::vector<uint8_t>(text, text + N - 1);
}

inline std::vector<uint8_t> Serialize(HG_Net::Event* event) {
    HG_Net::Packet packet(event);
    return packet.Serialize();
}

// The next message an endpoint received, parsed; nullptr when none waits.
inline RefPtr<HG_Net::Event> TakeMessage(HG_Net::Transport& endpoint) {
    HG_Net::ReceivedMessage message;
    if (!endpoint.Receive(message)) return nullptr;
    HG_Net::Packet packet;
    EXPECT_TRUE(packet.Parse(message.bytes.data(), message.bytes.size()));
    return packet.GetObject();
}

// What a session asked of the layers above and of the battle, in order.
class Recorder : public HG_Net::SessionScreenLink,
                 public HG_Net::ComputerPlayerLink,
                 public HG_Net::SessionAudioLink,
                 public HG_Net::BattleOrderLink {
public:
    void ShowMessageBox(const std::string& text, int style, HG_Net::BoxAction ok, HG_Net::BoxAction cancel) override {
        box_text = text;
        box_style = style;
        box_ok = ok;
        box_cancel = cancel;
        box_showing = true;
        calls.push_back("ShowMessageBox " + text);
    }
    void CloseMessageBox() override {
        box_showing = false;
        calls.push_back("CloseMessageBox");
    }
    // Only a wait shown on top is seen to go; one kept under a box is not recorded.
    void EndMessageBoxWait() override {
        if (box_style & HG_Net::kBoxWait) box_showing = false;
        calls.push_back("EndMessageBoxWait");
    }
    void AbortNetworkGame() override { calls.push_back("AbortNetworkGame"); }
    void OnSurrender() override { calls.push_back("OnSurrender"); }
    void StartInGameFade() override { calls.push_back("StartInGameFade"); }
    void OnEndBattle() override { calls.push_back("OnEndBattle"); }
    void SetRemoteTaskForce(const HG_Battle::GroupList& available, const HG_Battle::GroupList& purchased,
                            int points) override {
        remote_available = available;
        remote_purchased = purchased;
        calls.push_back("SetRemoteTaskForce " + std::to_string(available.GetSize()) + " " +
                        std::to_string(purchased.GetSize()) + " " + std::to_string(points));
    }
    void OnTaskForcesExchanged() override { calls.push_back("OnTaskForcesExchanged"); }
    void OnAllWorldsLoaded() override { calls.push_back("OnAllWorldsLoaded"); }
    void OnContinueOp() override { calls.push_back("OnContinueOp"); }
    void OnProceedToTaskForce() override { calls.push_back("OnProceedToTaskForce"); }
    void StartComputerPlayers(uint32_t) override { calls.push_back("StartComputerPlayers"); }
    void HideControlAreas() override { calls.push_back("HideControlAreas"); }
    void StopMusic() override { calls.push_back("StopMusic"); }
    void StopAllSounds() override { calls.push_back("StopAllSounds"); }
    bool IsMusicPlaying() override { return music_playing; }
    void PlayMusic(const std::string& file) override { calls.push_back("PlayMusic " + file); }
    bool ApplyOrder(HG_Net::Order& order, const BattleTurn&) override {
        orders.push_back(&order);
        executed.push_back(Describe(order));
        return true;
    }

    // An executed order with the turn and phase it executed in.
    std::string Describe(const HG_Net::Order& o) const {
        std::string text = std::string(o.GetClassInfo()->name) + " p" + std::to_string(o.player) + " g" +
                           std::to_string(o.group) + " a" + std::to_string(o.append);
        if (session)
            text += " @" + std::to_string(session->CurrentTurn()) + "/" + std::to_string(session->CurrentPhase());
        return text;
    }

    std::string Joined() const {
        std::string out;
        for (const auto& c : calls) out += (out.empty() ? "" : "; ") + c;
        return out;
    }

    std::vector<std::string> calls;
    std::vector<RefPtr<HG_Net::Order>> orders;
    std::string box_text;
    int box_style = -1;
    HG_Net::BoxAction box_ok = HG_Net::BoxAction::None;
    HG_Net::BoxAction box_cancel = HG_Net::BoxAction::None;
    bool box_showing = false;
    bool music_playing = false;
    HG_Battle::GroupList remote_available, remote_purchased;
    std::vector<std::string> executed;  // orders and seeds, as they executed
    const HG_Net::SessionManager* session = nullptr;
};

// One machine: its own roster, clock, seeds and group owners. Its session's
// ping clock is its own fake clock, which each step moves by the tick length,
// unless another is given: a machine on a real line, whose delays are real
// time, reads real time there.
struct TestMachine {
    explicit TestMachine(HG_Net::Transport* transport = nullptr, int32_t first_seed = 1000,
                         platform::Clock* ping_clock = nullptr)
        : next_seed(first_seed) {
        players.CreatePlayers();
        players.SetSinglePlayerMode();
        machine.players = &players;
        machine.options = &options;
        machine.transport = transport;
        machine.ping_clock = ping_clock ? ping_clock : &clock;
        machine.draw_seed = [this] { return next_seed++; };
        machine.reseed = [this](int32_t seed) {
            seeds.push_back(seed);
            recorder.executed.push_back("seed " + std::to_string(seed) + " @" + std::to_string(session->CurrentTurn()));
        };
        machine.owns_group = [this](int32_t player, int32_t group) {
            auto it = owners.find(group);
            return it != owners.end() && it->second == player;
        };
        machine.executing = [this](const HG_Net::Event& e) {
            if (on_executing) on_executing(e);
        };
        machine.orders = &recorder;
        machine.screens = &recorder;
        machine.computer = &recorder;
        machine.audio = &recorder;
        machine.checksums = &checksums;
        // The data folder's, or zeros where it lacks the databases: the
        // session then joins with these bytes instead of computing them.
        if (!checksums.Compute()) {
            const uint8_t zeros[DataFileCount] = {};
            checksums.Assume(zeros);
        }
        session = std::make_unique<HG_Net::SessionManager>(machine);
        recorder.session = session.get();
    }

    // Runs n steps, advancing the ping clock by the tick length each step.
    void Run(int n) {
        for (int i = 0; i < n; ++i) {
            session->Step();
            clock.AdvanceMs(uint32_t(session->MsPerTurn()));
        }
    }

    HG_Battle::CPlayerManager players;
    AIOptionsC options;
    platform::FakeClock clock;
    int32_t next_seed;
    std::vector<int32_t> seeds;
    std::map<int32_t, int32_t> owners;  // group -> owning player
    // Told of every event of a frame just before it executes, as the
    // machine's own record is.
    std::function<void(const HG_Net::Event&)> on_executing;
    HG_Net::DataFileChecksums checksums;
    Recorder recorder;
    HG_Net::Machine machine;
    std::unique_ptr<HG_Net::SessionManager> session;
};

// A defend order of the player's group at the point, stamped for the
// session's next frame.
inline HG_Net::OrderDefend* DefendAt(const HG_Net::SessionManager& session, int32_t player, int32_t group,
                                     const HG_Net::Point3& at) {
    auto* d = new HG_Net::OrderDefend(HG_Net::kPhaseBattle, 0, player, group, false);
    d->StampTurn(session);
    d->position = at;
    return d;
}

// Whether the session's game clock runs: a turn of the session, running as
// the battle screen runs it, moves the game time on (what that screen's
// clock shows). Only for a session that is not waiting for a frame.
inline bool ClockRuns(HG_Net::SessionManager& s) {
    const uint32_t before = s.GameTimeMs();
    const int64_t turn = s.CurrentTurn();
    const bool running = s.Running();
    s.SetRunning(true);
    s.Step();
    s.SetRunning(running);
    EXPECT_NE(s.CurrentTurn(), turn) << "the session waited: its clock cannot be seen";
    return s.GameTimeMs() != before;
}

// Registers the classes once per test binary.
class NetTest : public testing::Test {
protected:
    static void SetUpTestSuite() { HG_Net::RegisterClasses(); }
};

// Every class registered and the generated databases loaded (group lists
// check their types against them).
class DataTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        HG_Util::RegisterClasses();
        RegisterBattleClasses();
        HG_Net::RegisterClasses();
        battletest::LoadDataFrom(battletest::DataDir());
    }
};

}  // namespace nettest
