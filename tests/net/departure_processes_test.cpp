// Two programs play a network game on 127.0.0.1 up to a stage; one is
// killed with SIGKILL there, and the other must know: where the game cannot
// go on, its box says the connection is lost, or, in a load and the
// operation's deployment it leads into, names who left; where it goes on alone (the
// host's lobby, a single battle's deployment and battle, a debriefing), its
// chat says that the other player left, its turns run on, and its player
// keeps his own seat and side.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "battle_support.h"
#include "platform/testing/child_process.h"
#include "steady_ms.h"

namespace {

namespace fs = std::filesystem;

using nettest::NowMs;

constexpr const char* kLostLine = "box Connection lost. Press OK to abort.";

struct Program {
    std::string folder;
    platform::ChildProcess process;
    std::vector<std::string> lines;

    bool Start(bool host, int port, int mission, const std::string& stage, bool dies) {
        return process.Start(HG_LEAVE_PEER, {host ? "host" : "join", "--port", std::to_string(port), "--data",
                                             battletest::DataDir(), "--folder", folder, "--mission",
                                             std::to_string(mission), "--stage", stage, "--dies", dies ? "1" : "0"});
    }
    void Take() {
        std::string line;
        while (process.ReadLine(&line, 1)) lines.push_back(line);
    }
    bool Has(const std::string& line) const {
        for (const std::string& l : lines)
            if (l == line) return true;
        return false;
    }
    bool HasPrefix(const std::string& prefix) const {
        for (const std::string& l : lines)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // Waits until the line (a prefix) was printed, or the time is up.
    bool WaitFor(const std::string& prefix, uint32_t ms) {
        const uint64_t end = NowMs() + ms;
        for (;;) {
            Take();
            if (HasPrefix(prefix)) return true;
            if (NowMs() >= end || process.Ended()) {
                Take();
                return HasPrefix(prefix);
            }
        }
    }
    // The boxes shown after the line (the client's wait on the way is not counted).
    int BoxesAfter(const std::string& line) const {
        int n = 0;
        bool after = false;
        for (const std::string& l : lines) {
            if (l == line) after = true;
            else if (after && l.rfind("box ", 0) == 0) ++n;
        }
        return n;
    }
    std::string All() const {
        std::string out;
        for (const std::string& l : lines) out += l + "\n";
        return out;
    }
};

struct Stage {
    const char* stage;
    int mission;
    bool host_dies;
    bool goes_on;  // the survivor plays on alone (else: the box)
};

std::string NameOf(const testing::TestParamInfo<Stage>& info) {
    return std::string(info.param.host_dies ? "HostKilledIn" : "ClientKilledIn") + info.param.stage +
           (info.param.mission == 0 ? "OfASingleBattle" : "OfAnOperation");
}

bool LoadStep(const std::string& stage) { return stage == "purchase" || stage == "load" || stage == "loaded"; }

// Whether `line` was printed after `first`.
bool After(const Program& p, const std::string& first, const std::string& line) {
    bool seen = false;
    for (const std::string& l : p.lines) {
        if (l == first) seen = true;
        else if (seen && l == line) return true;
    }
    return false;
}

class PeerKilled : public testing::TestWithParam<Stage> {
protected:
    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info->name();
        for (char& ch : name)
            if (ch == '/') ch = '.';
        root = std::string(HG_BINARY_DIR) + "/test-output/net/PeerKilled." + name;
        fs::remove_all(root);
        host.folder = root + "/host";
        client.folder = root + "/client";
        fs::create_directories(host.folder);
        fs::create_directories(client.folder);
    }
    void TearDown() override {
        std::ofstream(host.folder + "/output.txt") << host.All();
        std::ofstream(client.folder + "/output.txt") << client.All();
    }
    std::string root;
    Program host, client;
};

TEST_P(PeerKilled, TheOtherKnows) {
    const Stage& k = GetParam();
    ASSERT_TRUE(host.Start(true, 0, k.mission, k.stage, k.host_dies));
    ASSERT_TRUE(host.WaitFor("port ", 30000)) << host.All();
    int port = 0;
    for (const std::string& l : host.lines)
        if (l.rfind("port ", 0) == 0) port = std::atoi(l.c_str() + 5);
    ASSERT_NE(port, 0);
    ASSERT_TRUE(client.Start(false, port, k.mission, k.stage, !k.host_dies));
    const std::string at = std::string("at ") + k.stage;
    ASSERT_TRUE(host.WaitFor(at, 60000)) << host.All();
    ASSERT_TRUE(client.WaitFor(at, 60000)) << client.All();

    Program& dead = k.host_dies ? host : client;
    Program& survivor = k.host_dies ? client : host;
    // A wait of no time ends it with SIGKILL: no goodbye reaches the other.
    dead.process.Wait(0);
    const uint64_t killed = NowMs();
    const std::string departed = std::string("chat ") + (k.host_dies ? "Ike" : "Monty") + " has left the game.";
    if (k.goes_on || (std::string(k.stage) == "lobby" && !k.host_dies)) {
        // The host's lobby and the games that go on: no box, the line, the turns.
        ASSERT_TRUE(survivor.WaitFor(departed, 35000)) << survivor.All();
        EXPECT_LT(NowMs() - killed, 35000u);
        ASSERT_TRUE(survivor.WaitFor("turns", 20000)) << survivor.All();
        EXPECT_EQ(survivor.BoxesAfter(at), 0) << survivor.All();
        EXPECT_TRUE(survivor.Has(std::string("seat ") + (k.host_dies ? "1" : "0"))) << survivor.All();
        EXPECT_TRUE(survivor.Has(std::string("side ") + (k.host_dies ? "1" : "0"))) << survivor.All();
        // A load left alone ends in deployment, the line said there.
        if (LoadStep(k.stage)) {
            EXPECT_TRUE(survivor.WaitFor("phase 3", 20000)) << survivor.All();
            EXPECT_TRUE(After(survivor, "deploying", departed)) << survivor.All();
        }
    } else {
        // Once the forces are exchanged, and in the deployment the load
        // leads into, the box names who left.
        const bool named = std::string(k.stage) == "load" || std::string(k.stage) == "loaded" ||
                           std::string(k.stage) == "deployment";
        const std::string box =
            named ? std::string("box ") + (k.host_dies ? "Ike" : "Monty") + " has left the game." : kLostLine;
        ASSERT_TRUE(survivor.WaitFor(box, 35000)) << survivor.All();
        EXPECT_LT(NowMs() - killed, 35000u);
        survivor.WaitFor("never", 1500);
        EXPECT_EQ(survivor.BoxesAfter(at), 1) << survivor.All();
        // The box ends the game: its load goes no further, and the battle
        // screen does not open behind it.
        if (LoadStep(k.stage)) {
            EXPECT_FALSE(After(survivor, box, "worlds loaded")) << survivor.All();
            EXPECT_FALSE(survivor.Has("deploying")) << survivor.All();
        }
    }
    EXPECT_EQ(survivor.process.Wait(30000), 0) << survivor.All();
}

// Either killed: the other's network reports it within a few seconds (the
// peers' time-out is short here). The load's steps: before the other's
// force came (force purchase: the box), after it and before the other's
// load is done, and after both loads before the other's phase change (a
// single battle's load leads into deployment, alone; an operation's, the box).
INSTANTIATE_TEST_SUITE_P(Stages, PeerKilled,
                         testing::Values(Stage{"lobby", 0, false, false}, Stage{"setup", 0, false, false},
                                         Stage{"deployment", 0, false, true},
                                         Stage{"battle", 0, false, true}, Stage{"debriefing", 0, false, true},
                                         Stage{"setup", 1, false, false},
                                         Stage{"deployment", 1, false, false}, Stage{"battle", 1, false, false},
                                         Stage{"debriefing", 1, false, true}, Stage{"lobby", 0, true, false},
                                         Stage{"setup", 0, true, false},
                                         Stage{"deployment", 0, true, true}, Stage{"battle", 0, true, true},
                                         Stage{"debriefing", 0, true, true}, Stage{"setup", 1, true, false},
                                         Stage{"deployment", 1, true, false}, Stage{"battle", 1, true, false}, Stage{"debriefing", 1, true, true},
                                         Stage{"purchase", 0, false, false}, Stage{"purchase", 0, true, false},
                                         Stage{"purchase", 1, false, false}, Stage{"purchase", 1, true, false},
                                         Stage{"load", 0, false, true}, Stage{"load", 0, true, true},
                                         Stage{"load", 1, false, false}, Stage{"load", 1, true, false},
                                         Stage{"loaded", 0, false, true}, Stage{"loaded", 0, true, true},
                                         Stage{"loaded", 1, false, false}, Stage{"loaded", 1, true, false}),
                         NameOf);

}  // namespace
