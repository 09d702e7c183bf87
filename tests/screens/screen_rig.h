// screen_rig.h -- what the front-end screen tests share: the generated data
// set as the data folder with a save folder of the case, the databases, the
// options and both players, a session on a transport the test controls,
// the screens drawn for real, and a small battle to debrief.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "battle/options.h"
#include "../battle/game_battle_bound.h"
#include "battle/records.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "net/checksums.h"
#include "net/session_manager.h"
#include "net/transport.h"
#include "platform/kit/image.h"
#include "ui/game_window.h"
#include "ui_support.h"

namespace screentest {

// A transport whose hosting and joining answer as the test says.
class FakeTransport final : public HG_Net::Transport {
public:
    bool Startup(uint8_t* result) override {
        ++startups;
        if (result) *result = 0;
        return true;
    }
    void Update() override {}
    bool IsHost() const override { return hosting; }
    bool IsConnected() const override { return hosting || joined; }
    void Shutdown() override {
        hosting = joined = false;
        ++shutdowns;
    }
    bool Host(const std::string& name, const HG_Net::ConnectionSettings&, int, HG_Net::TransportListener*) override {
        host_names.push_back(name);
        hosting = host_ok;
        return host_ok;
    }
    bool Join(const std::string& name, const std::string& address, int, HG_Net::TransportListener*) override {
        joins.push_back(name + "@" + address);
        const bool ok = !join_results.empty() && join_results.front();
        if (!join_results.empty()) join_results.pop_front();
        joined = ok;
        if (!ok) last_error = join_error;
        return ok;
    }
    int32_t GetLastError() const override { return last_error; }
    int HostPortInUse() const override { return host_ok ? 0 : port_in_use; }
    int SessionPort() const override { return session_port; }
    bool Send(const std::vector<uint8_t>&) override { return hosting || joined; }
    bool Receive(HG_Net::ReceivedMessage&) override { return false; }

    bool host_ok = true;
    int port_in_use = 0;  // a failed host's port another program holds
    int session_port = HG_Net::kSessionPort;  // as the install settings may move it
    std::deque<bool> join_results;  // each join takes the next; none left: it fails
    int32_t join_error = HG_Net::kErrorNoConnection;
    int32_t last_error = 0;
    bool hosting = false, joined = false;
    int startups = 0, shutdowns = 0;
    std::vector<std::string> host_names, joins;
};

// A screen of the front end the tested screens lead to, standing in for the
// real one: where a path ends is all these tests look at.
class StandIn final : public GameWindowClass {
public:
    StandIn() : GameWindowClass(false) { window_flags = kFlagOpaque; }
};

// The screens are shown the game's battle, bound by name for the test's own
// reads; the screens themselves run with nothing bound, as in the program.
class ScreenTest : public ::testing::Test, protected battletest::GameBattleBound {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A group of the type for the side with its men, as the scenario reader
    // builds one; its index.
    static int AddGroup(int type_id, int side);
    // An empty current scenario (with the generated victory texts).
    static void NewBattle();

    // A tick of the screens, then the session's step, as the main loop runs them.
    void Tick(float seconds = 0.067f) {
        const AsTheProgram program(*this);
        rig_.Tick(seconds);
        if (session_) session_->Step();
    }
    void Frame(const std::string& name, bool tick = true) {
        const AsTheProgram program(*this);
        if (tick && session_) session_->Step();
        rig_.Frame(name, tick);
    }
    void Ticks(int n, float seconds = 0.067f) {
        for (int i = 0; i < n; ++i) Tick(seconds);
    }
    // Pressed in one tick, let go in the next.
    void Click(int x, int y);
    void Hover(int x, int y) {
        rig_.Device().MoveTo(x, y);
        Tick();
    }
    void Press(int key);
    void Type(const std::string& text);
    uint32_t At(int x, int y) const { return rig_.At(x, y); }
    // A generated picture's pixel (0xRRGGBB), read from the data set.
    uint32_t PicturePixel(const std::string& menus_name, int x, int y);
    // A picture of the data set drawn with its top left at (left, top) shows
    // at the point (x, y) of the picture.
    ::testing::AssertionResult Shows(const std::string& menus_name, int left, int top, int x, int y, int tolerance = 12);
    // Pixels of a colour (within 40 per channel) in a rectangle.
    int Count(int x0, int y0, int x1, int y1, uint32_t colour, int tolerance = 40) const;
    // Pixels of text ink (every channel below 100) in a rectangle.
    int Dark(int x0, int y0, int x1, int y1) const;
    GameWindowClass* Top() const;

    // The main menu, force purchase and battle setup in the screens' registry.
    StandIn main_menu_, force_purchase_, battle_setup_;
    std::string SaveDir() const { return save_dir_; }

    FakeTransport transport_;
    HG_Net::DataFileChecksums checksums_;
    HG_Net::SessionManager* session_ = nullptr;
    AIOptionsC options_;
    AIOptionsC* saved_options_ = nullptr;
    std::string save_dir_;
    std::map<std::string, kit::Image> pictures_;
    uitest::RenderRig rig_;  // last: it empties the stack before the rest goes
};

}  // namespace screentest
