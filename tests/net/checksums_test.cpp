// Data-file and scenario checksums.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "net/checksums.h"
#include "net/messages.h"
#include "net/session_events.h"
#include "net_support.h"
#include "test_support.h"

namespace {

using namespace HG_Net;
using nettest::NetTest;
using nettest::Recorder;
using nettest::TestMachine;

class Checksums : public NetTest {
protected:
    std::string dir = utiltest::ScratchDir();
    void SetUp() override {
        previous_ = platform::CurrentFolder();
        previous_data_ = platform::DataFolder();
        ASSERT_TRUE(platform::ChangeFolder(dir));
        platform::SetDataFolder(dir);
    }
    void TearDown() override {
        platform::ChangeFolder(previous_);
        platform::SetDataFolder(previous_data_);
    }
    void Write(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
        utiltest::WriteFile(dir + "/" + name, bytes);
    }
    // The thirteen database files of a data folder below dir, file i holding
    // the byte i + 1 unless `change` names it.
    std::string DataSet(const std::string& folder, int change = -1) {
        for (int i = 0; i < DataFileCount; ++i)
            Write(folder + "/Data/Base/" + DataFileNames[i], std::string(1, char(i + 1)) + (i == change ? "x" : ""));
        return dir + "/" + folder;
    }

private:
    std::string previous_, previous_data_;
};

TEST_F(Checksums, AFileReducesToTheXorOfItsBytes) {
    struct Case {
        std::string bytes;
        uint8_t sum;
    } cases[] = {{"abc", 0x60}, {"", 0}, {"bac", 0x60}, {std::string("\xFF\x0F", 2), 0xF0}};
    for (const Case& c : cases) {
        Write("f.bin", c.bytes);
        uint8_t sum = 0xAA;
        ASSERT_TRUE(ChecksumFile("f.bin", &sum));
        EXPECT_EQ(sum, c.sum) << c.bytes;
    }
    uint8_t untouched = 0x11;
    DataFileChecksums sums;
    EXPECT_FALSE(sums.ComputeFile("battles\\nothere.scn", &untouched));
    EXPECT_EQ(untouched, 0x11);
    EXPECT_EQ(sums.GetErrorText(), "battles\\nothere.scn");
}

TEST_F(Checksums, TheThirteenDatabaseFilesAndTheFirstMissingOneNamed) {
    DataFileChecksums sums;
    EXPECT_EQ(sums.GetErrorText(), "No Error");
    EXPECT_FALSE(sums.IsComputed());
    for (int i = 0; i < DataFileCount; ++i)
        if (i != 3) Write(std::string("Data/Base/") + DataFileNames[i], std::string(1, char(i + 1)));
    EXPECT_FALSE(sums.Compute());
    // Bytes with a file missing are no checksums: nobody may send or compare them.
    EXPECT_FALSE(sums.IsComputed());
    EXPECT_EQ(sums.GetErrorText(), "GE_Units.txt");
    EXPECT_EQ(sums.GetBytes()[2], 3);
    EXPECT_EQ(sums.GetBytes()[4], 0);  // not reached
    Write("Data/Base/GE_Units.txt", "\x04");
    EXPECT_TRUE(sums.Compute());
    uint8_t expected[DataFileCount];
    for (int i = 0; i < DataFileCount; ++i) expected[i] = uint8_t(i + 1);
    EXPECT_TRUE(sums.Match(expected));
    expected[12] ^= 1;
    EXPECT_FALSE(sums.Match(expected));
}

// The host compares a joining client's checksums with its own.
TEST_F(Checksums, DifferingChecksumsEndTheSessionThroughTheMismatchEvent) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool mismatch;
    } cases[] = {
        {"equal", std::vector<uint8_t>(DataFileCount, 0), false},
        {"one differs", [] { std::vector<uint8_t> v(DataFileCount, 0); v[5] = 1; return v; }(), true},
        {"twelve", std::vector<uint8_t>(DataFileCount - 1, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMachine host;
        RefPtr<DataChecksum> sent = new DataChecksum(c.bytes.data(), int(c.bytes.size()));
        sent->Execute(*host.session);
        const Event* queued = host.session->queues[host.session->phase].Front();
        EXPECT_EQ(queued && queued->Is<EventFileMismatch>(), c.mismatch);
        if (queued) {
            EXPECT_EQ(queued->player, -1);
        }
    }
}

// End to end: the client's data differ in one database; the join runs, the
// host names the file, and both machines end the session with the box.
TEST_F(Checksums, AChangedDatabaseOnOneMachineEndsTheJoinAndTheHostNamesTheFile) {
    MemoryLine line;
    platform::SetDataFolder(DataSet("host"));
    TestMachine host(&line.First());
    platform::SetDataFolder(DataSet("client", 3));
    TestMachine client(&line.Second());
    ASSERT_FALSE(host.checksums.Match(client.checksums.GetBytes()));

    utiltest::DebugCapture out;
    ASSERT_TRUE(host.session->HostSession());
    ASSERT_TRUE(client.session->JoinSession("127.0.0.1"));
    const std::string box = "ShowMessageBox Data files do not match.  The game will abort.";
    auto shown = [&](const Recorder& r) { return std::find(r.calls.begin(), r.calls.end(), box) != r.calls.end(); };
    for (int i = 0; i < 200 && !(shown(host.recorder) && shown(client.recorder)); ++i) {
        host.Run(1);
        client.Run(1);
    }
    EXPECT_TRUE(shown(host.recorder));
    EXPECT_TRUE(shown(client.recorder));
    EXPECT_FALSE(host.session->networked || client.session->networked);
    EXPECT_NE(out.Get().find("DataChecksum::Execute() - The client's GE_Units.txt differs from the host's."),
              std::string::npos)
        << out.Get();
    EXPECT_EQ(out.Get().find("GE_Groups.txt differs"), std::string::npos);
}

// With nothing computed yet, hosting and joining compute the checksums
// first; a file that cannot be read is named in the box and stops them. The
// checksums are computed once per run, and only a computation that read every
// file counts: a later attempt takes them as they are.
TEST_F(Checksums, HostingAndJoiningComputeTheChecksumsFirst) {
    for (bool hosting : {true, false}) {
        SCOPED_TRACE(hosting ? "host" : "join");
        Recorder screens;
        // A session of its own over a new line, with these checksums.
        auto start = [&](DataFileChecksums& sums) {
            MemoryLine line;
            Machine machine;
            machine.transport = &line.First();
            machine.checksums = &sums;
            machine.screens = &screens;
            SessionManager session(machine);
            if (hosting) return session.HostSession();
            line.Second().Host("Host", ConnectionSettings(), 2, nullptr);
            return session.JoinSession("127.0.0.1");
        };

        DataFileChecksums missing;
        platform::SetDataFolder(dir + "/nothing");
        EXPECT_FALSE(start(missing));
        EXPECT_FALSE(missing.IsComputed());
        EXPECT_EQ(screens.box_text, "Error! Unable to open or locate file: 3D_Elements.txt");
        EXPECT_EQ(screens.box_ok, BoxAction::AbortNetworkGame);
        // The second try refuses again while the file is missing: a failed
        // computation never counts as done.
        screens.box_text.clear();
        EXPECT_FALSE(start(missing));
        EXPECT_EQ(screens.box_text, "Error! Unable to open or locate file: 3D_Elements.txt");

        // Once the files are there, the next try computes them all.
        platform::SetDataFolder(DataSet("later"));
        EXPECT_TRUE(start(missing));
        EXPECT_TRUE(missing.IsComputed());
        EXPECT_EQ(missing.GetBytes()[12], 13);
        // Computed once, they are kept for the run.
        platform::SetDataFolder(dir + "/nothing");
        EXPECT_TRUE(start(missing));
    }
}

}  // namespace
