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
    // One record row of an animation file.
    static std::string Clip(int id) { return std::to_string(id) + "\t1\t2\t0.5\t-1\t-1\t8\t0\t0\t-1\n"; }
    // The thirteen database files of a data folder below dir, file i holding
    // the byte i + 1 and digits whose XOR is 0, unless `change` names it,
    // which gets an "x" more or, with `swap`, two of its digits swapped.
    std::string DataSet(const std::string& folder, int change = -1, bool swap = false) {
        for (int i = 0; i < DataFileCount; ++i)
            Write(folder + "/Data/Base/" + DataFileNames[i],
                  std::string(1, char(i + 1)) + (i == change && swap ? "1212" : "1221") +
                      (i == change && !swap ? "x" : ""));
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

// The digest sees what the byte cannot: bytes moved, or changed so that the
// XOR stays (one change in 256 does).
TEST_F(Checksums, AFileAlsoReducesToADigestThatSeesBytesMoved) {
    // FNV-1a 64 of "" and "a".
    EXPECT_EQ(DigestBytes("", 0), 0xcbf29ce484222325ull);
    EXPECT_EQ(DigestBytes("a", 1), 0xaf63dc4c8601ec8cull);
    struct Case {
        std::string a, b;
    } cases[] = {
        {"abc", "bac"},
        {"12 34", "12 43"},
        {std::string("\x01\x02", 2), std::string("\x03\x00", 2)},  // the same XOR, other bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(ChecksumBytes(c.a.data(), c.a.size()), ChecksumBytes(c.b.data(), c.b.size()));
        EXPECT_NE(DigestBytes(c.a), DigestBytes(c.b));
        EXPECT_NE(SumBytes(c.a), SumBytes(c.b));
        Write("f.bin", c.a);
        FileSums sums;
        ASSERT_TRUE(SumFile("f.bin", &sums));
        EXPECT_EQ(sums, SumBytes(c.a));
    }
    FileSums untouched{7, 7};
    EXPECT_FALSE(SumFile("nothere.bin", &untouched));
    EXPECT_EQ(untouched, (FileSums{7, 7}));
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
    for (int i = 0; i < DataFileCount; ++i) {
        const char byte = char(i + 1);
        EXPECT_EQ(sums.GetDigests()[i], DigestBytes(&byte, 1)) << i;
    }
    expected[12] ^= 1;
    EXPECT_FALSE(sums.Match(expected));
}

// The first file whose byte or digest differs, or that a list does not reach.
TEST_F(Checksums, TheFirstDifferingFileIsFoundByByteOrDigest) {
    const std::string set = DataSet("own");
    platform::SetDataFolder(set);
    DataFileChecksums own;
    ASSERT_TRUE(own.Compute());
    const std::vector<uint8_t> bytes(own.GetBytes(), own.GetBytes() + DataFileCount);
    const std::vector<uint64_t> digests(own.GetDigests(), own.GetDigests() + DataFileCount);
    auto with = [](auto list, size_t i, auto value) {
        list[i] = value;
        return list;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<uint64_t> digests;
        int first;
    } cases[] = {
        {"equal", bytes, digests, -1},
        {"a byte", with(bytes, 7, uint8_t(bytes[7] ^ 1)), digests, 7},
        {"a digest", bytes, with(digests, 5, digests[5] + 1), 5},
        {"two digests: the first named", bytes, with(with(digests, 9, 0ull), 4, 0ull), 4},
        {"no digests", bytes, {}, 0},
        {"twelve bytes", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1), digests, 12},
        {"fourteen digests", bytes, [&] { auto d = digests; d.resize(d.size() + 1); return d; }(), DataFileCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(own.FirstDiffering(c.bytes, c.digests), c.first);
        const std::vector<std::string> names = own.Differing(c.bytes, c.digests);
        if (c.first >= 0 && c.first < DataFileCount) {
            ASSERT_FALSE(names.empty());
            EXPECT_EQ(names[0], DataFileNames[c.first]);
        } else {
            EXPECT_TRUE(names.empty());
        }
    }
    EXPECT_EQ(DataFilePath(5), "Data\\Base\\GE_Weapons.txt");
}

// The databases read every animation file of the folder, not only the
// table's: those beyond it are compared by name and digest.
TEST_F(Checksums, AnimationFilesBeyondTheTableAreComparedByNameAndDigest) {
    const std::string set = DataSet("own");
    const std::string walk = Clip(4001), run = Clip(4002);
    Write("own/Data/Base/walk.azz", walk);
    Write("own/Data/Base/Run.AZZ", run);
    Write("own/Data/Base/Notes.azz", "Clips still to come\nnone yet\n");
    platform::SetDataFolder(set);
    DataFileChecksums own;
    ASSERT_TRUE(own.Compute());
    // In name order, the table's own animation file left to the table, and
    // one of head lines alone, from which the databases take nothing, left out.
    ASSERT_EQ(own.GetExtras(), (std::vector<NamedDigest>{{"Run.AZZ", DigestBytes(run)}, {"walk.azz", DigestBytes(walk)}}));
    struct Case {
        const char* name;
        std::vector<NamedDigest> theirs;
        std::string first;
    } cases[] = {
        {"the same, in another order", {{"walk.azz", DigestBytes(walk)}, {"Run.AZZ", DigestBytes(run)}}, ""},
        {"the same, named in another case", {{"run.azz", DigestBytes(run)}, {"WALK.azz", DigestBytes(walk)}}, ""},
        {"one lacking", {{"Run.AZZ", DigestBytes(run)}}, "Data\\Base\\walk.azz"},
        {"one more", {{"Run.AZZ", DigestBytes(run)}, {"jump.azz", 1}, {"walk.azz", DigestBytes(walk)}},
         "Data\\Base\\jump.azz"},
        {"one other", {{"Run.AZZ", DigestBytes("nur")}, {"walk.azz", DigestBytes(walk)}}, "Data\\Base\\Run.AZZ"},
        {"one other, named in another case", {{"run.azz", DigestBytes(walk)}, {"walk.azz", DigestBytes(walk)}},
         "Data\\Base\\Run.AZZ"},
        {"none", {}, "Data\\Base\\Run.AZZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(own.FirstDifferingExtra(c.theirs), c.first);
    }
}

// The host compares a joining client's checksums and digests with its own
// and names the first file that differs.
TEST_F(Checksums, DifferingChecksumsEndTheSessionThroughTheMismatchEvent) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<uint64_t> digests;
        std::string named;  // "": no mismatch
    } cases[] = {
        {"equal", std::vector<uint8_t>(DataFileCount, 0), std::vector<uint64_t>(DataFileCount, 0), ""},
        {"one differs", [] { std::vector<uint8_t> v(DataFileCount, 0); v[5] = 1; return v; }(),
         std::vector<uint64_t>(DataFileCount, 0), "Data\\Base\\GE_Weapons.txt"},
        {"one digest differs", std::vector<uint8_t>(DataFileCount, 0),
         [] { std::vector<uint64_t> v(DataFileCount, 0); v[10] = 1; return v; }(), "Data\\Base\\US_Weapons.txt"},
        {"twelve", std::vector<uint8_t>(DataFileCount - 1, 0), std::vector<uint64_t>(DataFileCount - 1, 0),
         "Data\\Base\\USNames.txt"},
        {"bytes without digests", std::vector<uint8_t>(DataFileCount, 0), {}, "Data\\Base\\3D_Elements.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMachine host;
        const uint8_t zeros[DataFileCount] = {};
        const uint64_t no_digests[DataFileCount] = {};
        host.checksums.Assume(zeros, no_digests);
        RefPtr<DataChecksum> sent = new DataChecksum(c.bytes.data(), int(c.bytes.size()));
        sent->digests = c.digests;
        sent->Execute(*host.session);
        const Event* queued = host.session->Queue(host.session->CurrentPhase()).Front();
        ASSERT_EQ(queued && queued->Is<EventFileMismatch>(), !c.named.empty());
        if (queued) {
            EXPECT_EQ(queued->player, -1);
            EXPECT_EQ(static_cast<const EventFileMismatch*>(queued)->fileName.str(), c.named);
        }
    }
}

// End to end: the client's data differ in one database, by a byte more or
// by two digits swapped (the same XOR); the join runs, and both machines end
// the session with the box naming the file.
TEST_F(Checksums, AChangedDatabaseOnOneMachineEndsTheJoinNamedOnBoth) {
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "two digits swapped" : "a byte more");
        MemoryLine line;
        const std::string host_set = DataSet("host");
        platform::SetDataFolder(host_set);
        TestMachine host(&line.First());
        const std::string client_set = DataSet(swapped ? "swapped" : "client", 3, swapped);
        platform::SetDataFolder(client_set);
        TestMachine client(&line.Second());
        EXPECT_EQ(host.checksums.Match(client.checksums.GetBytes()), swapped) << "the byte alone sees no swap";

        utiltest::DebugCapture out;
        // Each machine reads its own files as it hosts or joins.
        platform::SetDataFolder(host_set);
        ASSERT_TRUE(host.session->HostSession());
        platform::SetDataFolder(client_set);
        ASSERT_TRUE(client.session->JoinSession("127.0.0.1"));
        const std::string box = "ShowMessageBox Data files do not match.  The game will abort. Data\\Base\\GE_Units.txt";
        auto shown = [&](const Recorder& r) { return std::find(r.calls.begin(), r.calls.end(), box) != r.calls.end(); };
        for (int i = 0; i < 200 && !(shown(host.recorder) && shown(client.recorder)); ++i) {
            host.Run(1);
            client.Run(1);
        }
        EXPECT_TRUE(shown(host.recorder)) << host.recorder.Joined();
        EXPECT_TRUE(shown(client.recorder)) << client.recorder.Joined();
        EXPECT_FALSE(host.session->Networked() || client.session->Networked());
        EXPECT_NE(out.Get().find("DataChecksum::Execute() - The client's GE_Units.txt differs from the host's."),
                  std::string::npos)
            << out.Get();
        EXPECT_EQ(out.Get().find("GE_Groups.txt differs"), std::string::npos);
    }
}

// Animation files beyond the table on both machines: one the databases read
// with a record of its own on one machine alone, or changed on one, ends the
// join, named on both; a stray file of head lines alone, or the same file
// named in another case, joins.
TEST_F(Checksums, OnlyTheAnimationFilesTheDatabasesReadDecideAJoin) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> host_files, client_files;
        std::string named;  // "": the join goes on
    } cases[] = {
        {"a clip file on one machine alone", {}, {{"Extra.azz", Clip(4001)}}, "Data\\Base\\Extra.azz"},
        {"a changed clip file", {{"Walk.azz", Clip(4001)}}, {{"Walk.azz", Clip(4001) + Clip(4002)}},
         "Data\\Base\\Walk.azz"},
        {"a stray file of head lines", {}, {{"Unused.azz", "Unused clips\nnone\n"}}, ""},
        {"the same file in another case", {{"Walk.azz", Clip(4001)}}, {{"WALK.AZZ", Clip(4001)}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryLine line;
        const std::string host_set = DataSet(std::string("host ") + c.name);
        for (const auto& [file, bytes] : c.host_files) Write(std::string("host ") + c.name + "/Data/Base/" + file, bytes);
        platform::SetDataFolder(host_set);
        TestMachine host(&line.First());
        const std::string client_set = DataSet(std::string("client ") + c.name);
        for (const auto& [file, bytes] : c.client_files)
            Write(std::string("client ") + c.name + "/Data/Base/" + file, bytes);
        platform::SetDataFolder(client_set);
        TestMachine client(&line.Second());
        platform::SetDataFolder(host_set);
        ASSERT_TRUE(host.session->HostSession());
        platform::SetDataFolder(client_set);
        ASSERT_TRUE(client.session->JoinSession("127.0.0.1"));
        const std::string box = c.named.empty() ? "" : "Data files do not match.  The game will abort. " + c.named;
        for (int i = 0; i < 200; ++i) {
            host.Run(1);
            client.Run(1);
        }
        EXPECT_EQ(host.recorder.box_text, box);
        EXPECT_EQ(client.recorder.box_text, box);
        EXPECT_EQ(host.session->Networked() && client.session->Networked(), c.named.empty());
    }
}

// The same data on both machines: the join goes on, nothing ends it.
TEST_F(Checksums, TheSameDataOnBothMachinesJoin) {
    MemoryLine line;
    const std::string host_set = DataSet("host");
    platform::SetDataFolder(host_set);
    TestMachine host(&line.First());
    platform::SetDataFolder(DataSet("client"));
    TestMachine client(&line.Second());
    platform::SetDataFolder(host_set);
    ASSERT_TRUE(host.session->HostSession());
    platform::SetDataFolder(DataSet("client"));
    ASSERT_TRUE(client.session->JoinSession("127.0.0.1"));
    for (int i = 0; i < 100; ++i) {
        host.Run(1);
        client.Run(1);
    }
    EXPECT_TRUE(host.session->Networked() && client.session->Networked());
    EXPECT_EQ(host.recorder.box_text, "");
    EXPECT_EQ(client.recorder.box_text, "");
}

// Hosting and joining compute the checksums first; a file that cannot be
// read is named in the box and stops them. Each session reads the files
// anew: a file changed or put right while the program runs counts at the
// next one, and one gone since stops it.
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
        const uint64_t digest = missing.GetDigests()[4];
        // A file changed since: the next session has its new sums.
        DataSet("later", 4);
        EXPECT_TRUE(start(missing));
        EXPECT_EQ(missing.GetBytes()[4], 5 ^ 'x');
        EXPECT_NE(missing.GetDigests()[4], digest);
        // Put back: the next session has the old ones again.
        DataSet("later");
        EXPECT_TRUE(start(missing));
        EXPECT_EQ(missing.GetBytes()[4], 5);
        EXPECT_EQ(missing.GetDigests()[4], digest);
        // Gone since: the next session is stopped and says which.
        screens.box_text.clear();
        platform::SetDataFolder(dir + "/nothing");
        EXPECT_FALSE(start(missing));
        EXPECT_EQ(screens.box_text, "Error! Unable to open or locate file: 3D_Elements.txt");
    }
}

}  // namespace
