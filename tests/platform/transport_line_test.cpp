// Joins through a lossy, late line (a UdpRelay between the two machines on
// 127.0.0.1), with the game's own waits: every step of the join (the query
// and its answer, the connection, the hello, the host's acceptance) and the
// first message the host sends after it must come through what the line
// loses, delays and reorders. Twenty seeds a share of loss, side by side.
#include "transport_support.h"

#include <cstdio>
#include <mutex>

#include "platform/testing/udp_relay.h"
#include "platform/transport_local.h"

namespace {

using namespace platform;
using namespace transporttest;

struct Outcome {
    bool joined = false;     // the first try joined
    bool answered = false;   // the address answered the query
    bool heard = false;      // the host's first message arrived
    uint64_t join_ms = 0;
};

// One host, one client joining through the relay at its first try, then
// the host's first message to it, each machine with the game's waits.
Outcome JoinThroughTheLine(const std::string& folder, uint32_t seed, double drop, uint32_t max_delay_ms) {
    Outcome out;
    const std::string tag = std::to_string(seed) + "-" + std::to_string(int(drop * 100));
    DpTransport::Config config;
    config.bind_address = "127.0.0.1";
    config.shutdown_wait_ms = 300;
    config.log_path = folder + "/host" + tag + ".log";
    DpTransport host(config);
    config.log_path = folder + "/client" + tag + ".log";
    DpTransport client(config);
    uint8_t result = 0;
    if (!host.dp_startup(&result) || !client.dp_startup(&result)) return out;
    Reports reports;
    if (!HostOnAFreePort(host, "", reports.Callback())) return out;
    UdpRelay::Faults faults;
    faults.seed = seed;
    faults.drop = drop;
    faults.duplicate = 0.0;
    faults.max_delay_ms = max_delay_ms;
    UdpRelay relay(host.HostPort(), faults);
    if (relay.Port() == 0) return out;
    // The host's own service thread answers and accepts while this one blocks.
    const uint64_t start = ElapsedMs();
    out.joined = client.client_join("Monty", "127.0.0.1", relay.Port());
    out.join_ms = ElapsedMs() - start;
    out.answered = client.client_join_answered();
    if (!out.joined) return out;
    if (!Within(20000, [&] { return reports.Count(kNetClientJoined) == 1; }, [&] { host.dp_update(); })) return out;
    const uint8_t hello[12] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    if (!host.server_send_all(hello, sizeof(hello))) return out;
    ReceivedMessage got;
    out.heard = Within(20000, [&] { return got.bytes.size() == sizeof(hello); }, [&] {
        host.dp_update();
        client.dp_update();
        client.client_receive(0, got);
    });
    return out;
}

class LossyJoins : public testing::TestWithParam<double> {};

TEST_P(LossyJoins, TwentySeedsJoinAtTheFirstTry) {
    const double drop = GetParam();
    const std::string folder = TestFolder();
    constexpr uint32_t kFirstSeed = 101, kSeeds = 20, kMaxDelayMs = 150;
    std::vector<Outcome> outcomes(kSeeds);
    std::vector<std::thread> joins;
    for (uint32_t i = 0; i < kSeeds; ++i)
        joins.emplace_back([&, i] { outcomes[i] = JoinThroughTheLine(folder, kFirstSeed + i, drop, kMaxDelayMs); });
    for (std::thread& t : joins) t.join();
    int joined = 0, heard = 0;
    uint64_t slowest = 0;
    for (uint32_t i = 0; i < kSeeds; ++i) {
        const Outcome& o = outcomes[i];
        joined += o.joined;
        heard += o.heard;
        if (o.joined) slowest = std::max(slowest, o.join_ms);
        if (!o.joined)
            std::printf("seed %u: the first try failed after %llu ms (%s)\n", kFirstSeed + i,
                        static_cast<unsigned long long>(o.join_ms), o.answered ? "answered" : "no answer");
    }
    std::printf("%.0f %% loss, up to %u ms late: %d of %u joined at the first try, %d heard the host; slowest "
                "join %llu ms\n",
                drop * 100, kMaxDelayMs, joined, kSeeds, heard, static_cast<unsigned long long>(slowest));
    if (drop == 0.0) {
        EXPECT_EQ(joined, int(kSeeds));
    } else {
        EXPECT_GE(joined, 17);
    }
    EXPECT_EQ(heard, joined) << "a joined client missed the host's first message";
}

INSTANTIATE_TEST_SUITE_P(Loss, LossyJoins, testing::Values(0.0, 0.05),
                         [](const testing::TestParamInfo<double>& info) {
                             return info.param == 0.0 ? std::string("NoLoss") : std::string("FivePercent");
                         });

}  // namespace

namespace {

// The stepped join: a silent address is never answered, a host's is; a
// Cancel ends the join at once and leaves the client shut down.
TEST(SteppedJoin, SaysWhetherTheAddressAnsweredAndCancelsAtOnce) {
    const std::string folder = TestFolder();
    auto host = Started(folder, "host", nullptr);
    auto client = Started(folder, "client", nullptr);
    Reports reports;
    ASSERT_TRUE(HostOnAFreePort(*host, "", reports.Callback()));

    RawSocket silent;
    ENetAddress bound{};
    enet_socket_get_address(silent.socket_, &bound);
    ASSERT_TRUE(client->client_join_begin("Monty", "127.0.0.1", bound.port));
    DpTransport::JoinStep step = DpTransport::JoinStep::Pending;
    Within(10000, [&] { return step != DpTransport::JoinStep::Pending; },
           [&] { step = client->client_join_step(); });
    EXPECT_EQ(step, DpTransport::JoinStep::Failed);
    EXPECT_FALSE(client->client_join_answered());
    // It asked more than once within its wait.
    const auto queries = silent.Collect(*host, 50);
    EXPECT_GE(queries.size(), 3u) << "the query goes again within its wait";

    ASSERT_TRUE(client->client_join_begin("Monty", "127.0.0.1", host->HostPort()));
    step = DpTransport::JoinStep::Pending;
    Within(10000, [&] { return step != DpTransport::JoinStep::Pending; },
           [&] { step = client->client_join_step(); });
    EXPECT_EQ(step, DpTransport::JoinStep::Joined);
    EXPECT_TRUE(client->client_join_answered());
    EXPECT_TRUE(client->client_is_connected());
    client->client_shutdown();

    // A Cancel while the silent address is asked: the join is over at once.
    ASSERT_TRUE(client->client_join_begin("Monty", "127.0.0.1", bound.port));
    EXPECT_EQ(client->client_join_step(), DpTransport::JoinStep::Pending);
    const uint64_t start = ElapsedMs();
    client->client_join_cancel();
    EXPECT_LT(ElapsedMs() - start, 1500u);
    EXPECT_EQ(client->client_join_step(), DpTransport::JoinStep::Failed);
    EXPECT_FALSE(client->client_is_initialized());
    EXPECT_FALSE(client->client_is_connected());
}

}  // namespace

namespace {

// A client seated through the relay, then a newcomer knocking after the
// seat's silence rule could apply. A client whose program ended while its
// line lost everything (its quit among it) holds the seat until the
// 30 s time-out: the newcomer takes it long before, and the host hears the
// old one leave first. A live client keeps its seat: "full" then.
struct SeatCase {
    const char* name;
    bool client_gone;
    bool newcomer_seated;
};

class SilentSeat : public testing::TestWithParam<SeatCase> {};

TEST_P(SilentSeat, GoesToTheNewcomerOnlyWhenItsClientIsGone) {
    const SeatCase& c = GetParam();
    const std::string folder = TestFolder();
    auto host = Started(folder, "host", nullptr);
    auto client = Started(folder, "client", nullptr);
    Reports reports;
    ASSERT_TRUE(HostOnAFreePort(*host, "", reports.Callback()));
    UdpRelay::Faults faults;
    faults.drop = 0.0;
    faults.duplicate = 0.0;
    faults.max_delay_ms = 0;
    UdpRelay relay(host->HostPort(), faults);
    ASSERT_NE(relay.Port(), 0);
    ASSERT_TRUE(JoinServiced(*client, *host, "Monty", relay.Port()));
    ASSERT_TRUE(Within(10000, [&] { return reports.Count(kNetClientJoined) == 1; }, [&] { host->dp_update(); }));
    const uint64_t seated = ElapsedMs();
    if (c.client_gone) {
        // BACK on a line that loses everything: the quit never arrives.
        relay.BlackHole(true);
        client->client_shutdown();
        client.reset();
    }
    auto third = Started(folder, "third", nullptr);
    bool joined = false;
    if (c.newcomer_seated) {
        // Knocks every two seconds (each refusal holds a peer of the host's
        // a while) until the seat is freed, well inside the line's time-out.
        uint64_t knocked = 0;
        Within(20000, [&] { return joined; }, [&] {
            if (knocked && ElapsedMs() - knocked < 2000) {
                host->dp_update();
                SleepMs(10);
                return;
            }
            knocked = ElapsedMs();
            joined = JoinServiced(*third, *host, "Patton", host->HostPort());
        });
        ASSERT_TRUE(joined) << "error " << third->client_get_last_error();
        EXPECT_LT(ElapsedMs() - seated, 25000u) << "freed by the line's time-out, not for the newcomer";
        ASSERT_TRUE(Within(10000, [&] { return reports.Count(kNetClientJoined) == 2; }, [&] { host->dp_update(); }));
        ASSERT_EQ(reports.players.size(), 3u);
        EXPECT_EQ(reports.players[1].name, "Monty");  // left before the newcomer came in
        EXPECT_EQ(reports.players[2].name, "Patton");
        EXPECT_EQ(reports.codes.back(), kNetClientJoined);
        EXPECT_EQ(reports.Count(kNetPlayerLeft), 1);
        EXPECT_EQ(host->ServerPlayers().size(), 2u);
    } else {
        // The live client answers ENet's pings all along: after the silence
        // the rule needs has passed, its seat is still its own.
        std::this_thread::sleep_for(std::chrono::milliseconds(kStaleSeatMs + 1000));
        EXPECT_FALSE(JoinServiced(*third, *host, "Patton", host->HostPort()));
        EXPECT_EQ(third->client_get_last_error(), kNetErrorSessionFull);
        host->dp_update();
        EXPECT_EQ(reports.Count(kNetPlayerLeft), 0);
        EXPECT_EQ(reports.Count(kNetClientJoined), 1);
        EXPECT_TRUE(client->client_is_connected());
    }
}

INSTANTIATE_TEST_SUITE_P(Seat, SilentSeat,
                         testing::Values(SeatCase{"ClientGoneSilently", true, true},
                                         SeatCase{"ClientLive", false, false}),
                         [](const testing::TestParamInfo<SeatCase>& info) { return std::string(info.param.name); });

}  // namespace
