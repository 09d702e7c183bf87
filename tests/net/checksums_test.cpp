// Data-file and scenario checksums.
#include <gtest/gtest.h>

#include <filesystem>

#include "net/checksums.h"
#include "net/messages.h"
#include "net/session_events.h"
#include "net_support.h"
#include "test_support.h"

namespace {

using namespace HG_Net;
using nettest::NetTest;
using nettest::TestMachine;

class Checksums : public NetTest {
protected:
    std::string dir = utiltest::ScratchDir();
    void SetUp() override {
        previous_ = platform::CurrentFolder();
        ASSERT_TRUE(platform::ChangeFolder(dir));
    }
    void TearDown() override { platform::ChangeFolder(previous_); }
    void Write(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
        utiltest::WriteFile(dir + "/" + name, bytes);
    }

private:
    std::string previous_;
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
    EXPECT_TRUE(sums.IsComputed());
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

}  // namespace
