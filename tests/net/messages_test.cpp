// The messages of the battle setup, the scenario transfer, force purchase,
// the end of a battle and the debriefing: their bytes, and what they do when
// two sessions execute them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle_support.h"
#include "net/checksums.h"
#include "net/messages.h"
#include "net/session_events.h"
#include "net_support.h"
#include "unit_fixture.h"

namespace {

using namespace HG_Net;
using nettest::Bytes;
using nettest::Serialize;
using nettest::TestMachine;

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<uint8_t> Le32(int32_t v) {
    uint32_t u = uint32_t(v);
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

std::vector<uint8_t> Le64(uint64_t v) { return Cat({Le32(int32_t(uint32_t(v))), Le32(int32_t(uint32_t(v >> 32)))}); }

// The object and event parts of an event of the class.
std::vector<uint8_t> Head(const std::string& name, int32_t queue, int64_t turn, int32_t player) {
    std::vector<uint8_t> out = Le32(int32_t(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    out = Cat({out, Le32(0), Le32(queue), Le32(int32_t(turn)), Le32(int32_t(turn >> 32)), Le32(player)});
    return out;
}

RefPtr<Event> Parse(const std::vector<uint8_t>& bytes) {
    Packet packet;
    if (!packet.Parse(bytes.data(), bytes.size())) return nullptr;
    return packet.GetObject();
}

using MessageTest = nettest::DataTest;

class Messages : public MessageTest {};

TEST_F(Messages, WireFormats) {
    RefPtr<ScenarioData> setup = new ScenarioData;
    setup->queue = 1;
    setup->turn = -1;
    setup->player = -1;
    setup->missionType = 0;
    setup->timeLimitIndex = 1;
    setup->speedIndex = 2;
    setup->experience0 = 1;
    setup->experience1 = 2;
    const uint8_t aids[4] = {1, 0, 1, 0};
    std::copy(aids, aids + 4, setup->aidFlags);
    setup->side = 1;
    setup->level = 5;
    setup->savedGames = 1;
    setup->companionChecksum = 0x21;
    setup->fileFlags = ScenarioData::kHasCompanion | ScenarioData::kHasWorld;
    setup->worldChecksum = 0x7E;
    setup->scenarioName = "Hills";
    setup->scenarioChecksum = 0x5A;
    setup->scenarioDigest = 0x0102030405060708ull;
    setup->companionDigest = 0x1112131415161718ull;
    setup->worldDigest = 0xF1F2F3F4F5F6F7F8ull;

    const uint8_t sums[2] = {0x33, 0x44};
    const uint64_t digests[2] = {0xA1A2A3A4A5A6A7A8ull, 0x0000000000000001ull};
    RefPtr<DataChecksum> checksums = new DataChecksum(sums, 2, digests);
    checksums->extras = {{"more.azz", 9}};

    RefPtr<EventFileMismatch> mismatch = new EventFileMismatch(1, 20, 1, "models\\a.wld");

    RefPtr<FileXfer> file = new FileXfer;
    file->queue = 0;
    file->turn = -1;
    file->player = -1;
    file->fileName = "a.scn";
    file->data = {'x', 'y', 'z'};

    HG_Battle::GroupList available, purchased;
    ASSERT_TRUE(purchased.Add(2));
    ASSERT_TRUE(purchased.Add(2));
    RefPtr<TaskForceData> force = new TaskForceData(available, purchased, 350, 1);

    RefPtr<MedalData> medal = new MedalData(1, 17, 3);

    const std::vector<uint8_t> empty_list = Cat({Bytes("\x09\0\0\0GroupList\0\0\0\0"), Le32(0)});
    struct Case {
        const char* name;
        Event* event;
        std::vector<uint8_t> bytes;
    } cases[] = {
        // The setup's fields as ever, the three digests after them.
        {"scenario data", setup.Get(),
         Cat({Head("ScenarioData", 1, -1, -1), Le32(0), Le32(1), Le32(2), Le32(1), Le32(2), Bytes("\x01\0\x01\0"),
              Le32(1), Le32(5), Bytes("\x01\x21\x03\x7E"), Le32(5), Bytes("Hills\x5A"),
              Le64(0x0102030405060708ull), Le64(0x1112131415161718ull), Le64(0xF1F2F3F4F5F6F7F8ull)})},
        // The count and the bytes as ever, the digests after them, then the
        // animation files beyond the table by name.
        {"data checksums", checksums.Get(),
         Cat({Head("DataChecksum", 0, -1, -1), Le32(2), Bytes("\x33\x44"), Le32(2), Le64(0xA1A2A3A4A5A6A7A8ull),
              Le64(1), Le32(1), Le32(8), Bytes("more.azz"), Le64(9)})},
        {"file mismatch", mismatch.Get(), Cat({Head("EventFileMismatch", 1, 20, 1), Le32(12), Bytes("models\\a.wld")})},
        {"file transfer", file.Get(), Cat({Head("FileXfer", 0, -1, -1), Le32(5), Bytes("a.scn"), Le32(3), Bytes("xyz")})},
        // The purchased groups come first.
        {"force", force.Get(),
         Cat({Head("TaskForceData", 1, -1, -1), Bytes("\x09\0\0\0GroupList\0\0\0\0"), Le32(1), Le32(2), Le32(2),
              Le32(0), empty_list, Le32(350), Le32(1)})},
        {"medal", medal.Get(), Cat({Head("MedalData", 5, -1, 1), Le32(17), Le32(3)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Serialize(c.event), c.bytes);
        EXPECT_EQ(c.event->StreamSize(), int(c.bytes.size()));
        RefPtr<Event> back = Parse(c.bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetClassInfo(), c.event->GetClassInfo());
        EXPECT_EQ(Serialize(back.Get()), c.bytes);
    }
    // A five-letter scenario name: the event part and 46 bytes, then 24 of digests.
    EXPECT_EQ(setup->StreamSize(), Head("ScenarioData", 0, 0, 0).size() + 46 + 24);
    RefPtr<Event> held = Parse(cases[4].bytes);
    auto* read = static_cast<TaskForceData*>(held.Get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->purchased.GetCount(2), 2);
    EXPECT_TRUE(read->available.IsEmpty());
    EXPECT_EQ(read->points, 350);
}

TEST_F(Messages, FinalUnitStatesTravelAsBytes) {
    RefPtr<DataSync> sync = new DataSync;  // no battle: every slot empty
    EXPECT_EQ(sync->queue, 4);
    EXPECT_EQ(sync->turn, -1);
    EXPECT_EQ(sync->player, 0);
    sync->soldierKills[3] = 44;
    sync->officerKills[3] = 1;
    sync->vehicleKills1[3] = 2;
    sync->vehicleKills2[3] = 3;
    sync->vehicleKills3[3] = 4;
    sync->state[3] = 2;
    sync->lost[3] = 1;
    sync->state[279] = 4;
    std::vector<uint8_t> records(7 * kBattleRecords, 0);
    const uint8_t unit3[7] = {44, 1, 2, 3, 4, 2, 1};
    std::copy(unit3, unit3 + 7, records.begin() + 21);
    records[7 * 279 + 5] = 4;
    const std::vector<uint8_t> expected = Cat({Head("DataSync", 4, -1, 0), records});
    EXPECT_EQ(Serialize(sync.Get()), expected);
    EXPECT_EQ(sync->StreamSize(), int(Head("DataSync", 0, 0, 0).size() + 1960));
    RefPtr<Event> held = Parse(expected);
    auto* back = static_cast<DataSync*>(held.Get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->soldierKills[3], 44);
    EXPECT_EQ(back->lost[3], 1);
    EXPECT_EQ(back->state[279], 4);
}

// Bytes no peer of ours sends: each makes the message unreadable.
TEST_F(Messages, UnreadableMessages) {
    const std::vector<uint8_t> empty_list = Cat({Bytes("\x09\0\0\0GroupList\0\0\0\0"), Le32(0)});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a list of another class",
         Cat({Head("TaskForceData", 1, -1, -1), Bytes("\x07\0\0\0CPlayer\0\0\0\0"), Le32(0), empty_list, Le32(0),
              Le32(1)})},
        {"a list named otherwise",
         Cat({Head("TaskForceData", 1, -1, -1), Bytes("\x09\0\0\0Grouplist\0\0\0\0"), Le32(0), empty_list, Le32(0),
              Le32(1)})},
        {"a group type outside the table",
         Cat({Head("TaskForceData", 1, -1, -1), Bytes("\x09\0\0\0GroupList\0\0\0\0"), Le32(1), Le32(100000),
              Le32(1), Le32(0), empty_list, Le32(0), Le32(1)})},
        {"a file longer than the message",
         Cat({Head("FileXfer", 0, -1, -1), Le32(1), Bytes("a"), Le32(4), Bytes("xyz")})},
        {"a file of negative size", Cat({Head("FileXfer", 0, -1, -1), Le32(1), Bytes("a"), Le32(-1)})},
        {"a name longer than the message",
         Cat({Head("ScenarioData", 1, -1, -1), std::vector<uint8_t>(36, 0), Le32(1000), Bytes("abc")})},
        {"a setup without its digests",
         Cat({Head("ScenarioData", 1, -1, -1), std::vector<uint8_t>(36, 0), Le32(1), Bytes("a\x01"), Le64(1), Le64(2)})},
        {"more digests than the message holds",
         Cat({Head("DataChecksum", 0, -1, -1), Le32(1), Bytes("\x01"), Le32(2), Le64(1)})},
        {"checksums without the digests' count", Cat({Head("DataChecksum", 0, -1, -1), Le32(1), Bytes("\x01")})},
        {"more named digests than the message holds",
         Cat({Head("DataChecksum", 0, -1, -1), Le32(0), Le32(0), Le32(2), Le32(1), Bytes("a"), Le64(1)})},
        {"a mismatch's name longer than the message",
         Cat({Head("EventFileMismatch", 1, 20, 1), Le32(13), Bytes("models\\a.wld")})},
        {"final states cut short", Cat({Head("DataSync", 4, -1, 0), std::vector<uint8_t>(1959, 0)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Packet packet;
        EXPECT_FALSE(packet.Parse(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(packet.GetObject(), nullptr);
    }
}

// The packet fuzzer's seeds are whole messages of the current wire: each
// reads whole and writes back to its own bytes, so that the fuzzer starts
// from the fields of every message, the digests after the bytes among them.
TEST_F(Messages, ThePacketFuzzersSeedsAreWholeMessages) {
    const std::filesystem::path corpus = std::filesystem::path(HG_SOURCE_DIR) / "fuzz/corpus/packet";
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::string bytes;
        ASSERT_TRUE(platform::ReadWholeFile(entry.path().string(), &bytes));
        const std::vector<uint8_t> wire(bytes.begin(), bytes.end());
        RefPtr<Event> event = Parse(wire);
        EXPECT_TRUE(event);
        if (event) {
            EXPECT_EQ(Serialize(event.Get()), wire);
        }
        ++seeds;
    }
    EXPECT_GE(seeds, 15);
}

// Two machines joined over the in-memory line, each with its own scratch
// data folder (the folder is the process's, so each step sets its own).
class TwoMachines : public MessageTest {
protected:
    MemoryLine line;
    TestMachine host{&line.First(), 1000};
    TestMachine client{&line.Second(), 5000};
    std::string host_dir, client_dir;

    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        const std::string root =
            std::string(HG_BINARY_DIR) + "/test-output/net/" + info->test_suite_name() + "." + info->name();
        std::filesystem::remove_all(root);
        host_dir = root + "/host";
        client_dir = root + "/client";
        for (const std::string& d : {host_dir, client_dir}) {
            std::filesystem::create_directories(d + "/game/battles");
            std::filesystem::create_directories(d + "/save");
        }
        host.players.SetFirstPlayer("Ike", 0);
        ASSERT_TRUE(Join());
    }
    void TearDown() override {
        platform::SetDataFolder(battletest::DataDir());
        platform::SetSaveFolder(battletest::DataDir());
    }

    // The machine's own data and save folders (the folders are the process's).
    void On(const TestMachine& m) {
        platform::SetDataFolder(&m == &host ? host_dir : client_dir);
        platform::SetSaveFolder((&m == &host ? host_dir : client_dir) + "/save");
    }
    void Tick() {
        On(host);
        host.Run(1);
        On(client);
        client.Run(1);
    }
    bool Join() {
        // The databases the join compares are the data set's: the scratch
        // folders hold only the battles.
        platform::SetDataFolder(battletest::DataDir());
        if (!host.session->HostSession() || !client.session->JoinSession("127.0.0.1")) return false;
        for (int i = 0; i < 200; ++i) {
            Tick();
            if (host.session->CurrentPhase() == kPhaseSetup && client.session->CurrentPhase() == kPhaseSetup)
                return true;
        }
        return false;
    }
    // Ticks until the condition holds; false after 300 ticks.
    template <class F>
    bool TickUntil(F done) {
        for (int i = 0; i < 300; ++i) {
            if (done()) return true;
            Tick();
        }
        return done();
    }
    // Executes the event on the machine right away, in its data folder.
    void ExecuteOn(TestMachine& m, Event* event) {
        RefPtr<Event> held(event);
        On(m);
        event->Execute(*m.session);
    }
    static void Write(const std::string& path, const std::string& bytes) { battletest::WriteFile(path, bytes); }
    static std::string Read(const std::string& path) {
        std::string out;
        return platform::ReadWholeFile(path, &out) ? out : "<none>";
    }
    // The host's setup for a scenario of the battles folder, with the
    // checksums of the companion and world the host reads.
    ScenarioData* HostSetup(const std::string& name, uint8_t checksum) {
        host.options.scenario_name = name;
        host.options.mission_type = 0;
        host.options.saved_game = 0;
        On(host);
        return new ScenarioData(host.options, checksum);
    }
    // The host's setup of the scenario its battles folder holds.
    ScenarioData* SetupOf(const std::string& name) {
        const std::string bytes = Read(host_dir + "/game/battles/" + name + ".scn");
        return HostSetup(name, ChecksumBytes(bytes.data(), bytes.size()));
    }
    std::string Received(const std::string& file) const { return Read(client_dir + "/save/game/save/received/" + file); }
};

TEST_F(TwoMachines, TheSetupActsOnBothAndTheClientPlaysTheOtherSide) {
    Write(host_dir + "/game/battles/Ridge.scn", "ridge");
    Write(client_dir + "/game/battles/Ridge.scn", "ridge");
    host.options.local_side = 0;
    host.options.time_limit = 2;
    host.options.game_speed = 0;
    host.options.SetExperience(0, 2);
    host.options.SetExperience(1, 0);
    host.options.show_all_units = 1;
    host.options.combat_level = 7;
    host.session->Enqueue(HostSetup("Ridge", ChecksumBytes("ridge", 5)));
    ASSERT_TRUE(TickUntil([&] { return client.session->ScenarioFileReady(); }));
    for (TestMachine* m : {&host, &client}) {
        SCOPED_TRACE(m == &host ? "host" : "client");
        EXPECT_TRUE(m->session->ScenarioFileReady());
        EXPECT_EQ(m->session->TimeLimit(), 2700000);
        EXPECT_EQ(m->session->MsPerTurn(), 50);
        EXPECT_EQ(m->options.time_limit, 2);
        EXPECT_EQ(m->options.game_speed, 0);
        EXPECT_EQ(m->options.GetExperience(0), 2);
        EXPECT_EQ(m->options.GetExperience(1), 0);
        EXPECT_EQ(m->options.show_all_units, 1);
        EXPECT_EQ(m->options.combat_level, 7);
        EXPECT_EQ(m->options.scenario_name.str(), "Ridge");
    }
    // Each machine's side is its own options' (this_machine_side).
    EXPECT_EQ(host.options.local_side, 0);
    EXPECT_EQ(client.options.local_side, 1);
    EXPECT_EQ(host.session->Queue(kPhaseSetup).Count() + client.session->Queue(kPhaseSetup).Count(), 0);
}

// Values out of range are stored as the nearest setting, and leave the
// session's time limit and tick length as they were.
TEST_F(TwoMachines, SettingsOutOfRange) {
    struct Case {
        int32_t time_index, speed, mission, level;
        int32_t stored_time, stored_speed, stored_mission, stored_level;
        int32_t time_limit, ms_per_turn;
    } cases[] = {
        {0, 1, 3, 0, 0, 1, 3, 0, 900000, 67},
        {1, 2, 2, 9, 1, 2, 2, 9, 1800000, 100},
        {3, 0, 1, 4, 3, 0, 1, 4, -1, 50},
        {7, -1, 5, -3, 3, 0, 0, 0, 1234, 75},
        {-1, 3, -1, 12, 3, 2, 0, 9, 1234, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time_index);
        host.session->SetTimeLimit(1234);
        host.session->SetMsPerTurn(75);
        RefPtr<ScenarioData> setup = HostSetup("Ridge", 0);
        setup->timeLimitIndex = c.time_index;
        setup->speedIndex = c.speed;
        setup->missionType = c.mission;
        setup->level = c.level;
        setup->experience0 = 3;
        ExecuteOn(host, setup.Get());
        EXPECT_EQ(host.options.time_limit, c.stored_time);
        EXPECT_EQ(host.options.game_speed, c.stored_speed);
        EXPECT_EQ(host.options.mission_type, c.stored_mission);
        EXPECT_EQ(host.options.combat_level, c.stored_level);
        EXPECT_EQ(host.options.GetExperience(0), 1) << "an unknown level is ignored";
        EXPECT_EQ(host.session->TimeLimit(), c.time_limit);
        EXPECT_EQ(host.session->MsPerTurn(), c.ms_per_turn);
    }
}

TEST_F(TwoMachines, AMissingOrDifferentScenarioComesFromTheHost) {
    const std::string scenario(5000, 'q');
    for (const char* name : {"Ridge", "Hill"}) {
        const bool missing = std::string(name) == "Ridge";
        SCOPED_TRACE(missing ? "missing" : "different");
        Write(host_dir + "/game/battles/" + name + ".scn", scenario);
        const std::string client_file = client_dir + "/game/battles/" + name + ".scn";
        if (!missing) Write(client_file, "an older hill");
        client.session->SetScenarioFileReady(false);
        host.session->Enqueue(SetupOf(name));
        ASSERT_TRUE(TickUntil([&] { return client.session->ScenarioFileReady(); }));
        // Kept apart: the client's own file is as it was, and this game reads the host's.
        EXPECT_TRUE(Received(name + std::string(".scn")) == scenario);
        EXPECT_EQ(Read(client_file), missing ? "<none>" : "an older hill");
        EXPECT_EQ(client.options.GetScenarioFileName().str(), "game\\save\\received\\" + std::string(name) + ".scn");
        EXPECT_FALSE(std::filesystem::exists(client_dir + "/save/game/save/received/" + name + ".scn.part"));
        EXPECT_TRUE(client.session->AwaitedScenarioFile().empty());
    }
}

// A companion may be empty: it comes empty and is taken. One larger than a
// transfer takes comes empty too, and the client, whose setup named it,
// ends the game with the file named instead of waiting for it.
TEST_F(TwoMachines, AnEmptyCompanionComesEmptyOneTooLargeEndsTheGame) {
    struct Case {
        const char* name;
        std::string companion;
        bool taken;
    } cases[] = {{"Ridge", "", true}, {"Hill", std::string(kMaxScenarioFileBytes + 1, 'c'), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(host_dir + "/game/battles/" + c.name + ".scn", std::string(5000, 'q'));
        Write(host_dir + "/game/battles/" + c.name + ".ext", c.companion);
        client.session->SetScenarioFileReady(false);
        host.session->Enqueue(SetupOf(c.name));
        ASSERT_TRUE(TickUntil([&] {
            return client.session->ScenarioFileReady() || client.recorder.box_ok == BoxAction::AbortNetworkGame;
        })) << "the client waits for ever";
        EXPECT_EQ(client.session->ScenarioFileReady(), c.taken);
        if (c.taken) {
            EXPECT_EQ(Received(c.name + std::string(".ext")), "");
            EXPECT_EQ(client.recorder.box_text, "");
            EXPECT_TRUE(client.session->Networked());
        } else {
            EXPECT_EQ(client.recorder.box_text, "Data files do not match.  The game will abort. game\\battles\\Hill.ext");
            EXPECT_EQ(client.recorder.box_ok, BoxAction::AbortNetworkGame);
            EXPECT_FALSE(client.session->Networked());
        }
    }
}

// The peer names a file to write: only the awaited one is written, whole,
// into the received folder; the client's own file never changes.
TEST_F(TwoMachines, TheClientWritesOnlyTheFileItAwaits) {
    const std::string own = "the client's own ridge";
    const std::string wanted = "the host's ridge";
    const std::string file = client_dir + "/game/battles/Ridge.scn";
    auto xfer = [](const std::string& name, const std::string& bytes) {
        auto* x = new FileXfer;
        x->queue = 0;
        x->turn = -1;
        x->player = -1;
        x->fileName = name;
        x->data.assign(bytes.begin(), bytes.end());
        return x;
    };
    // The awaited file, unusable, will not come again: the game ends, said.
    struct Case {
        const char* name;
        bool awaited;
        std::string file_name, bytes;
        bool written;
        bool ends = false;
    } cases[] = {
        {"awaited, under its folder", true, "game\\battles\\Ridge.scn", wanted, true},
        {"awaited, the name's case aside", true, "RIDGE.SCN", wanted, true},
        {"a path up and out keeps only its file name", true, "..\\..\\Ridge.scn", wanted, true},
        {"nothing awaited", false, "Ridge.scn", wanted, false},
        {"another file", true, "Other.scn", wanted, false},
        {"no extension", true, "Ridge", wanted, false},
        {"a name ending in a separator", true, "game\\battles\\", wanted, false},
        {"two dots", true, "..", wanted, false},
        {"empty: the client's file stays", true, "Ridge.scn", "", false, true},
        {"another checksum", true, "Ridge.scn", "the host's ridgf", false, true},
        {"more than 1 MiB", true, "Ridge.scn", std::string(kMaxScenarioFileBytes + 16, 'a'), false, true},
    };
    const std::string received = client_dir + "/save/game/save/received";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(file, own);
        std::filesystem::remove_all(received);
        client.session->SetScenarioFileReady(false);
        client.session->AwaitScenarioFile("", 0);
        if (c.awaited) {
            // The host's file is the one it sends, but for the case where they differ.
            const std::string& summed = c.bytes.size() == wanted.size() ? wanted : c.bytes;
            Write(host_dir + "/game/battles/Ridge.scn", summed);
            ExecuteOn(client, HostSetup("Ridge", ChecksumBytes(summed.data(), summed.size())));
            ASSERT_EQ(client.session->AwaitedScenarioFile(), "Ridge");
        }
        ExecuteOn(client, xfer(c.file_name, c.bytes));
        // The game ends on both machines with the file named, a frame later.
        if (c.ends) {
            ASSERT_TRUE(TickUntil([&] { return client.recorder.box_ok == BoxAction::AbortNetworkGame; }));
        }
        EXPECT_EQ(Read(file), own);
        EXPECT_EQ(Received("Ridge.scn"), c.written ? c.bytes : "<none>");
        // The host read no companion: an empty one stands for it.
        EXPECT_EQ(Received("Ridge.ext"), c.written ? "" : "<none>");
        EXPECT_EQ(client.session->ScenarioFileReady(), c.written);
        int files = 0;
        for (const auto& e : std::filesystem::directory_iterator(client_dir + "/game/battles")) {
            EXPECT_EQ(e.path().filename(), "Ridge.scn") << "no other file appears";
            ++files;
        }
        EXPECT_EQ(files, 1);
        EXPECT_EQ(client.recorder.box_text,
                  c.ends ? "Data files do not match.  The game will abort. game\\battles\\Ridge.scn" : "");
        EXPECT_EQ(client.session->Networked(), !c.ends);
        if (c.ends) {
            client.recorder.box_text.clear();
            client.recorder.box_ok = BoxAction::None;
            host.session->Disconnect();
            ASSERT_TRUE(Join());
        }
    }
    // Once written, a second transfer is not awaited.
    Write(host_dir + "/game/battles/Ridge.scn", wanted);
    ExecuteOn(client, xfer("Ridge.scn", "later"));
    EXPECT_EQ(Received("Ridge.scn"), "<none>");
    ExecuteOn(client, HostSetup("Ridge", ChecksumBytes(wanted.data(), wanted.size())));
    ExecuteOn(client, xfer("Ridge.scn", wanted));
    ExecuteOn(client, xfer("Ridge.scn", "later"));
    EXPECT_EQ(Received("Ridge.scn"), wanted);
    EXPECT_EQ(Read(file), own);
}

TEST_F(TwoMachines, AScenarioNameThatIsNoPlainNameEntersNoPath) {
    Write(client_dir + "/game/Evil.scn", "x");
    for (const char* name : {"..\\Evil", "../Evil", "sub\\Evil", "c:Evil", "..", ""}) {
        SCOPED_TRACE(name);
        RefPtr<ScenarioData> setup = HostSetup(name, ChecksumBytes("x", 1));
        ExecuteOn(client, setup.Get());
        EXPECT_FALSE(client.session->ScenarioFileReady());
        EXPECT_TRUE(client.session->AwaitedScenarioFile().empty());
        EXPECT_EQ(client.options.scenario_name.str(), "");
    }
}

// The host's handler of a missing file sends the options' scenario file and
// the companion its battle load reads, once a game however often it is
// asked; a file it cannot read, or too large for a client, goes empty.
TEST_F(TwoMachines, TheHostSendsItsScenarioFileOnce) {
    Write(host_dir + "/game/battles/Ridge.scn", "ridge");
    Write(host_dir + "/game/battles/default.ext", "[GENERAL]\n");
    host.options.scenario_name = "Ridge";
    auto sent = [&] {
        std::vector<std::string> files;
        while (Event* e = host.session->Queue(0).Front()) {
            EXPECT_TRUE(e->Is<FileXfer>());
            const auto* x = static_cast<FileXfer*>(e);
            files.push_back(x->fileName.str() + " " + std::string(x->data.begin(), x->data.end()));
            host.session->Queue(0).PopFront();
        }
        return files;
    };
    ExecuteOn(host, new EventFileMissing(kPhaseSetup, 0, -1));
    // The default companion goes under the scenario's name: it is what the host's battle reads.
    EXPECT_EQ(sent(), (std::vector<std::string>{"game\\battles\\Ridge.scn ridge", "Ridge.ext [GENERAL]\n"}));
    for (int i = 0; i < 3; ++i) ExecuteOn(host, new EventFileMissing(kPhaseSetup, 0, -1));
    EXPECT_TRUE(sent().empty()) << "a request is answered once a game";
    Write(host_dir + "/game/battles/Hill.scn", "hill");
    Write(host_dir + "/game/battles/Hill.ext", "own");
    host.options.scenario_name = "Hill";
    ExecuteOn(host, new EventFileMissing(kPhaseSetup, 0, -1));
    EXPECT_EQ(sent(), (std::vector<std::string>{"game\\battles\\Hill.scn hill", "Hill.ext own"}));

    Write(host_dir + "/game/battles/Ridge.scn", std::string(kMaxScenarioFileBytes + 1, 'r'));
    RefPtr<FileXfer> big = new FileXfer(*host.session, "game\\battles\\Ridge.scn");
    EXPECT_TRUE(big->data.empty());
    RefPtr<FileXfer> none = new FileXfer(*host.session, "game\\battles\\Absent.scn");
    EXPECT_TRUE(none->data.empty());
    // The client does not answer a missing file.
    ExecuteOn(client, new EventFileMissing(kPhaseSetup, 0, -1));
    EXPECT_EQ(client.session->Queue(0).Count(), 0);
}

// The battle the client's options read: loaded in its folders, as its
// battle screen would, and what the test wants of it.
struct LoadedBattle {
    int32_t weather = -1;
    std::vector<std::string> console_lines;
};

class StockBattles : public TwoMachines {
protected:
    void SetUp() override {
        TwoMachines::SetUp();
        for (const std::string& dir : {host_dir, client_dir})
            for (const char* file : {"Duel.scn", "Duel.ext", "default.ext"})
                std::filesystem::copy_file(battletest::DataDir() + "/game/battles/" + file,
                                           dir + "/game/battles/" + file);
        client.options.scenario_name = "Duel";  // before the host's setup names it
    }
    LoadedBattle LoadOnClient() {
        // The client's battle is the game's.
        On(client);
        AIOptionsC* saved = g_options;
        g_options = &client.options;
        HG_Battle::g_player_manager->CreatePlayers();
        LoadedBattle out;
        testing::internal::CaptureStderr();  // no world in the scratch folder: the load says so and goes on
        if (HG_Battle::g_player_manager->LoadScenario(client.options.GetScenarioFileName()))
            start_game_battle().Load("Duel", nullptr, {});
        testing::internal::GetCapturedStderr();
        battletest::ReadGameBattle([&] {
            if (g_scenario) out = {g_scenario->weather, g_scenario->console_lines};
        });
        game_battle().End({});
        HG_Battle::g_player_manager->DropPlayers();
        g_options = saved;
        return out;
    }
    // The host's setup of Duel, played until the client has its files.
    void Agree() {
        host.session->Enqueue(SetupOf("Duel"));
        ASSERT_TRUE(TickUntil([&] { return client.session->ScenarioFileReady(); }));
    }
    std::string Own(const std::string& file) const { return Read(client_dir + "/game/battles/" + file); }
};

// A client whose stock battle differs from the host's plays the host's from
// the received folder; its own file is unchanged, and once the network game
// is over its own is the battle again.
TEST_F(StockBattles, AClientWhoseBattleDiffersPlaysTheHostsAndKeepsItsOwn) {
    std::string own = Own("Duel.scn");
    const size_t at = own.find("WEATHER = 0");
    ASSERT_NE(at, std::string::npos);
    own.replace(at, 11, "WEATHER = 3");
    Write(client_dir + "/game/battles/Duel.scn", own);
    Agree();
    EXPECT_EQ(Received("Duel.scn"), Read(host_dir + "/game/battles/Duel.scn"));
    EXPECT_EQ(Own("Duel.scn"), own);
    EXPECT_EQ(LoadOnClient().weather, 0);

    client.session->Disconnect();
    EXPECT_EQ(Own("Duel.scn"), own);
    EXPECT_EQ(client.options.GetScenarioFileName().str(), "game\\battles\\Duel.scn");
    EXPECT_EQ(LoadOnClient().weather, 3) << "single player loads the player's own file";
}

// The companion's console lines run at the battle load (a line may add a man
// to a team): it travels with the scenario, so the client plays the host's.
TEST_F(StockBattles, AClientWhoseCompanionAddsAManPlaysTheHostsCompanion) {
    std::string own = Own("Duel.ext");
    const size_t end = own.find("[END]");
    ASSERT_NE(end, std::string::npos);
    own.insert(end, "CONSOLE0 = \"addjoe 0 1\"\n\n");
    Write(client_dir + "/game/battles/Duel.ext", own);
    ASSERT_EQ(LoadOnClient().console_lines, std::vector<std::string>{"addjoe 0 1"});
    Agree();
    EXPECT_EQ(Received("Duel.scn"), Read(host_dir + "/game/battles/Duel.scn"));
    EXPECT_EQ(Received("Duel.ext"), Read(host_dir + "/game/battles/Duel.ext"));
    EXPECT_EQ(Own("Duel.ext"), own);
    EXPECT_TRUE(LoadOnClient().console_lines.empty());

    client.session->Disconnect();
    EXPECT_EQ(LoadOnClient().console_lines, std::vector<std::string>{"addjoe 0 1"});
}

// With the same files on both machines nothing travels and each reads its own.
TEST_F(StockBattles, TheSameFilesStayWhereTheyAre) {
    Agree();
    EXPECT_EQ(Received("Duel.scn"), "<none>");
    EXPECT_EQ(client.options.GetScenarioFileName().str(), "game\\battles\\Duel.scn");
    // No world in the scratch folders: the host read none to sum.
    EXPECT_EQ(client.session->AwaitedHostFiles().flags, ScenarioData::kHasCompanion);
}

// The world is too large to send: one that is not the host's ends the game
// before the battle, with the world's name in the box.
TEST_F(StockBattles, AWorldThatDiffersEndsTheGameNamed) {
    for (const std::string& dir : {host_dir, client_dir}) std::filesystem::create_directories(dir + "/models");
    Write(host_dir + "/models/crossroads.wld", "the host's world");
    Write(client_dir + "/models/crossroads.wld", "another world");
    host.session->Enqueue(SetupOf("Duel"));
    ASSERT_TRUE(TickUntil([&] { return !client.session->Networked(); }));
    EXPECT_FALSE(client.session->ScenarioFileReady());
    EXPECT_EQ(client.recorder.box_text, "Data files do not match.  The game will abort. models\\crossroads.wld");
    EXPECT_EQ(client.recorder.box_ok, BoxAction::AbortNetworkGame);
}

// Two bytes swapped keep a file's XOR: the digests beside the bytes see it.
std::string SwapTwoBytes(std::string bytes, size_t at) {
    EXPECT_LT(at + 1, bytes.size());
    EXPECT_NE(bytes[at], bytes[at + 1]);
    std::swap(bytes[at], bytes[at + 1]);
    return bytes;
}

// A client whose scenario or companion differs from the host's by two bytes
// swapped plays the host's, which travels; its own stays as it was.
TEST_F(StockBattles, AScenarioOrCompanionWithTwoBytesSwappedIsTheHostsOnTheClient) {
    for (const char* file : {"Duel.scn", "Duel.ext"}) {
        SCOPED_TRACE(file);
        const std::string host_file = Read(host_dir + "/game/battles/" + file);
        const std::string swapped = SwapTwoBytes(host_file, host_file.find("= ") + 1);
        ASSERT_EQ(ChecksumBytes(swapped.data(), swapped.size()), ChecksumBytes(host_file.data(), host_file.size()));
        Write(client_dir + "/game/battles/" + file, swapped);
        std::filesystem::remove_all(client_dir + "/save/game/save/received");
        client.session->SetScenarioFileReady(false);
        Agree();
        EXPECT_EQ(Received("Duel.scn"), Read(host_dir + "/game/battles/Duel.scn"));
        EXPECT_EQ(Received("Duel.ext"), Read(host_dir + "/game/battles/Duel.ext"));
        EXPECT_EQ(Own(file), swapped);
        EXPECT_EQ(client.options.GetScenarioFileName().str(), "game\\save\\received\\Duel.scn");
        Write(client_dir + "/game/battles/" + file, host_file);
        // A new game asks again.
        client.session->Disconnect();
        host.session->Disconnect();
        ASSERT_TRUE(Join());
    }
}

// Files the game cannot do without, other than the host's by two bytes
// swapped, end it on both machines, and both boxes name the file: a world
// (too large to send) or a file that came other than the host's setup said.
TEST_F(StockBattles, AWorldOrATransferWithTwoBytesSwappedEndsTheGameNamedOnBoth) {
    struct Case {
        const char* name;
        std::function<void()> change;  // after the host's setup is made
        std::string named;
    } cases[] = {
        {"the world",
         [&] {
             for (const std::string& dir : {host_dir, client_dir}) std::filesystem::create_directories(dir + "/models");
             Write(host_dir + "/models/crossroads.wld", "the host's world");
             Write(client_dir + "/models/crossroads.wld", SwapTwoBytes("the host's world", 4));
         },
         "models\\crossroads.wld"},
        {"the companion in transfer",
         [&] {
             // The client lacks it; what the host sends is not what its setup summed.
             std::filesystem::remove(client_dir + "/game/battles/Duel.ext");
             std::filesystem::remove(client_dir + "/game/battles/default.ext");
             const std::string own = Read(host_dir + "/game/battles/Duel.ext");
             Write(host_dir + "/game/battles/Duel.ext", SwapTwoBytes(own, own.find("= ") + 1));
         },
         "game\\battles\\Duel.ext"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "the world") c.change();
        RefPtr<ScenarioData> setup = SetupOf("Duel");
        if (std::string(c.name) != "the world") c.change();
        host.session->Enqueue(setup.Get());
        ASSERT_TRUE(TickUntil([&] { return !client.session->Networked() && !host.session->Networked(); }));
        EXPECT_FALSE(client.session->ScenarioFileReady());
        const std::string box = "Data files do not match.  The game will abort. " + c.named;
        EXPECT_EQ(client.recorder.box_text, box);
        EXPECT_EQ(host.recorder.box_text, box);
        EXPECT_EQ(client.recorder.box_ok, BoxAction::AbortNetworkGame);
        EXPECT_EQ(host.recorder.box_ok, BoxAction::AbortNetworkGame);
        EXPECT_EQ(Received("Duel.ext"), "<none>");
        host.recorder.box_text = client.recorder.box_text = "";
        ASSERT_TRUE(Join());
    }
}

TEST_F(TwoMachines, ForcesAreExchangedOnce) {
    HG_Battle::GroupList mine, theirs;
    ASSERT_TRUE(mine.Add(1));
    ASSERT_TRUE(theirs.Add(3));
    ASSERT_TRUE(theirs.Add(4));
    host.session->Enqueue(new TaskForceData(mine, mine, 100, 0));
    client.session->Enqueue(new TaskForceData(theirs, mine, 250, 1));
    ASSERT_TRUE(TickUntil([&] {
        return host.recorder.Joined().find("OnTaskForcesExchanged") != std::string::npos &&
               client.recorder.Joined().find("OnTaskForcesExchanged") != std::string::npos;
    }));
    for (int i = 0; i < 30; ++i) Tick();
    EXPECT_EQ(host.recorder.Joined(), "SetRemoteTaskForce 2 1 250; OnTaskForcesExchanged");
    EXPECT_EQ(client.recorder.Joined(), "SetRemoteTaskForce 1 1 100; OnTaskForcesExchanged");
    EXPECT_EQ(host.recorder.remote_available.GetCount(4), 1);
    EXPECT_FALSE(host.session->RemoteTaskForceReceived());
    // Both marks cleared: the other's half alone completes nothing.
    EXPECT_FALSE(host.session->MarkTaskForceExchanged(false));

    // Local first, remote second: one call, after the second.
    client.recorder.calls.clear();
    ExecuteOn(client, new TaskForceData(theirs, mine, 1, 1));
    EXPECT_EQ(client.recorder.Joined(), "");
    ExecuteOn(client, new TaskForceData(mine, mine, 1, 0));
    EXPECT_EQ(client.recorder.Joined(), "SetRemoteTaskForce 1 1 1; OnTaskForcesExchanged");
}

// What a client may send of these messages reaches the host's frame; the
// rest is the host's alone.
TEST_F(TwoMachines, TheHostTakesTheClientsForceAndMedalsOnly) {
    HG_Battle::GroupList list;
    struct Case {
        Event* event;
        bool taken;
    } cases[] = {
        {new TaskForceData(list, list, 1, 1), true},
        {new TaskForceData(list, list, 1, 0), false},
        {[&] {
             auto* t = new TaskForceData(list, list, 1, 1);
             t->player = 1;
             return t;
         }(),
         false},
        {new MedalData(1, 3, 4), true},
        {new MedalData(0, 3, 4), false},
        {new MedalData(-1, 3, 4), false},
        {new ScenarioData(client.options, 0), false},
        {new FileXfer, false},
        {new DataSync, false},
    };
    RefPtr<ClientFrame> frame = new ClientFrame;
    int taken = 0;
    for (const Case& c : cases) {
        c.event->queue = 1;
        frame->AddEvent(c.event);
        taken += c.taken;
    }
    // What the host's frames carry of these classes, as the client reads them.
    while (nettest::TakeMessage(line.Second())) {
    }
    line.Second().Send(Serialize(frame.Get()));
    int carried = 0;
    for (int i = 0; i < 30; ++i) {
        platform::SetDataFolder(host_dir);
        host.Run(1);
        while (RefPtr<Event> sent = nettest::TakeMessage(line.Second())) {
            if (!sent->Is<HostFrame>()) continue;
            const Frame& f = static_cast<const Frame&>(*sent);
            for (int k = 0; k < f.Count(); ++k) {
                const Event& e = *f.GetAt(k);
                carried += e.Is<TaskForceData>() || e.Is<MedalData>() || e.Is<ScenarioData>() || e.Is<FileXfer>() ||
                           e.Is<DataSync>();
            }
        }
    }
    EXPECT_EQ(carried, taken);
}

// A battle's units for the end-of-battle and medal messages.
class BattleMessages : public battletest::UnitTables {
protected:
    static void SetUpTestSuite() {
        battletest::UnitTables::SetUpTestSuite();
        RegisterClasses();
    }
    void SetUp() override {
        battletest::UnitTables::SetUp();
        host.players.SetFirstPlayer("Ike", 0);
        ASSERT_TRUE(host.session->HostSession());
        ASSERT_TRUE(client.session->JoinSession("127.0.0.1"));
        for (int i = 0; i < 200 && client.session->CurrentPhase() != kPhaseSetup; ++i) {
            host.Run(1);
            client.Run(1);
        }
        ASSERT_EQ(client.session->CurrentPhase(), kPhaseSetup);
    }
    MemoryLine line;
    TestMachine host{&line.First(), 1000};
    TestMachine client{&line.Second(), 5000};
};

TEST_F(BattleMessages, TheClientTakesTheHostsFinalStates) {
    std::vector<soldier*> men;
    battletest::InGameBattle([&] { Group(101, 0).for_each_unit([&](soldier& u) { men.push_back(&u); }); });
    ASSERT_GE(men.size(), 4u);
    soldier& a = *men[0];
    soldier& b = *men[1];
    soldier& c = *men[2];
    a.facts.counters[3] = 300;  // soldier kills
    a.facts.counters[4] = 2;
    a.facts.counters[0] = 7;
    a.state = kWounded;
    a.out_of_play = 1;
    b.state = kDead;
    RefPtr<DataSync> sync = new DataSync(game_battle());
    EXPECT_EQ(sync->soldierKills[a.index], 44) << "counters go modulo 256";
    EXPECT_EQ(sync->officerKills[a.index], 2);
    EXPECT_EQ(sync->vehicleKills1[a.index], 7);
    EXPECT_EQ(sync->state[b.index], kDead);
    sync->state[c.index] = 9;  // names no state
    sync->lost[b.index] = 7;

    // What the client computed itself differs; the host's states win.
    for (soldier* s : men) {
        s->facts.counters[3] = 1;
        s->state = kDown;
        s->out_of_play = 0;
    }
    const int empty = 250;
    ASSERT_EQ(battle_view().Unit(empty), nullptr);
    sync->state[empty] = 2;

    sync->Execute(*host.session);  // the host has nothing to take
    EXPECT_EQ(a.state, kDown);
    EXPECT_EQ(host.recorder.Joined(), "");

    // Nothing is taken while the client's battle plays on.
    sync->Execute(*client.session);
    EXPECT_EQ(a.state, kDown);
    EXPECT_EQ(client.recorder.Joined(), "");

    game_battle().state().play_ended = true;  // as its step ends play
    sync->Execute(*client.session);
    EXPECT_EQ(client.recorder.Joined(), "OnEndBattle");
    EXPECT_EQ(a.facts.counters[3], 44);
    EXPECT_EQ(a.facts.counters[4], 2);
    EXPECT_EQ(a.facts.counters[0], 7);
    EXPECT_EQ(a.state, kWounded);
    EXPECT_EQ(a.out_of_play, 1);
    EXPECT_EQ(b.state, kDead);
    EXPECT_EQ(b.out_of_play, 1) << "any lost byte but 0 reads as lost";
    EXPECT_EQ(c.state, kDown) << "a state outside 1..4 keeps the unit's own";
    EXPECT_EQ(battle_view().Unit(empty), nullptr);
}

// Medals count by side: the receiver looks up the sender's side, here a host
// on side 1 and a client on side 0.
TEST_F(BattleMessages, AMedalGoesToTheSendersSideWithinItsQuota) {
    for (TestMachine* m : {&host, &client}) {
        m->players.SetPlayerSide(0, 1);
        m->players.SetPlayerSide(1, 0);
    }
    std::vector<soldier*> ours, theirs;
    battletest::InGameBattle([&] {
        Group(101, 0).for_each_unit([&](soldier& u) { ours.push_back(&u); });
        Group(1201, 1).for_each_unit([&](soldier& u) { theirs.push_back(&u); });
        g_scenario->set_medal(0, -1, 4, true);  // side 0: two of kind 4
        g_scenario->set_medal(1, -1, 4, true);
    });
    const auto left = [](int side) {
        return battletest::ReadGameBattle([side] { return g_scenario->get_medals_left(side, 4); });
    };

    struct Case {
        const char* name;
        int32_t player, unit, medal;
        bool given;
    } cases[] = {
        {"the client's man", 1, ours[0]->index, 4, true},
        {"a kind without quota", 1, ours[1]->index, 2, false},
        {"a man of the other side", 1, theirs[0]->index, 4, false},
        {"an index past the table", 1, kBattleRecords, 4, false},
        {"a negative index", 1, -1, 4, false},
        {"a kind past 5", 1, ours[1]->index, 6, false},
        {"the host's own award", 0, theirs[1]->index, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int side = host.players.GetPlayerSide(c.player);
        const int before = left(side);
        RefPtr<MedalData> medal = new MedalData(c.player, c.unit, c.medal);
        medal->Execute(*host.session);
        const soldier* s = battle_view().Unit(c.unit);
        if (c.given) {
            EXPECT_EQ(s->facts.awards[c.medal], 1);
            EXPECT_EQ(left(side), before - 1);
        } else {
            if (s && c.medal >= 0 && c.medal < kAwardKinds) {
                EXPECT_EQ(s->facts.awards[c.medal], 0);
            }
            EXPECT_EQ(left(side), before);
        }
    }
    // On the client the same award from the client itself is the sender's own.
    RefPtr<MedalData> own = new MedalData(1, ours[2]->index, 4);
    own->Execute(*client.session);
    EXPECT_EQ(ours[2]->facts.awards[4], 0);
    EXPECT_EQ(left(0), 1);
}

}  // namespace
