// A hostile peer against the host: raw ENet clients and a raw UDP sender
// that do what no client of ours does. Each bound the host keeps is shown.
#include <cstring>

#include "platform/transport_wire.h"
#include "transport_support.h"

namespace {

using namespace platform;
using namespace transporttest;

class Hostile : public testing::Test {
protected:
    void SetUp() override {
        folder = TestFolder();
        host = Started(folder, "host", &clock);
        ASSERT_TRUE(HostOnAFreePort(*host, "Bocage", reports.Callback()));
        host->dp_update();
        port = host->HostPort();
    }
    // A raw peer that named itself and was announced.
    void Named(RawPeer& raw, const std::string& name) {
        ASSERT_TRUE(raw.Connect(port, *host));
        raw.Send(wire::WriteHello(kApplicationGuid, name));
        const int joined = reports.Count(kNetClientJoined);
        ASSERT_TRUE(Within(10000, [&] { return reports.Count(kNetClientJoined) == joined + 1; }, [&] {
            host->dp_update();
            raw.Pump();
        }));
    }
    std::vector<std::string> Log() const { return ReadLines(folder + "/host.log"); }

    std::string folder;
    FakeClock clock;
    std::unique_ptr<DpTransport> host;
    Reports reports;
    int port = 0;
};

TEST_F(Hostile, APeerThatDoesNotNameItselfIsSentAwayAfterFiveSeconds) {
    RawPeer raw;
    ASSERT_TRUE(raw.Connect(port, *host));
    raw.Settle(*host);
    clock.AdvanceMs(4999);
    raw.Settle(*host);
    EXPECT_FALSE(raw.disconnected_);
    clock.AdvanceMs(1);
    EXPECT_TRUE(raw.SentAway(*host));
    EXPECT_TRUE(reports.players.empty());
}

TEST_F(Hostile, AnythingButAHelloFirstSendsThePeerAway) {
    std::vector<uint8_t> hello = wire::WriteHello(kApplicationGuid, "Monty");
    std::vector<uint8_t> lying = hello;
    lying[21] = 31;  // a name longer than the bytes
    const std::vector<uint8_t> cases[] = {
        {9, 0, 0, 0, 'H', 'o', 's', 't', 'F', 'r', 'a', 'm', 'e', 0, 0, 0, 0},  // a game message
        wire::WriteAccept(kApplicationGuid),                                      // the host's own word
        {'H', 'G', 'N', 0xFF, 9, 0, 0, 0},                                        // an unknown kind
        lying,
        {'H', 'G', 'N', 0xFF},
    };
    for (const auto& bytes : cases) {
        RawPeer raw;
        ASSERT_TRUE(raw.Connect(port, *host));
        raw.Send(bytes);
        EXPECT_TRUE(raw.SentAway(*host));
    }
    EXPECT_TRUE(reports.players.empty());
}

TEST_F(Hostile, AHelloOfAnotherApplicationIsRefused) {
    RawPeer raw;
    ASSERT_TRUE(raw.Connect(port, *host));
    raw.Send(wire::WriteHello(NetGuid::FromText("{00000000-1111-2222-3333-444444444444}"), "Monty"));
    ASSERT_TRUE(raw.SentAway(*host));
    ASSERT_EQ(raw.received_.size(), 1u);
    int32_t reason = 0;
    ASSERT_TRUE(wire::ReadRefusal(raw.received_[0].data(), raw.received_[0].size(), &reason));
    EXPECT_NE(reason, kNetErrorSessionFull);
    EXPECT_EQ(reports.Count(kNetClientJoined), 0);
}

TEST_F(Hostile, AnInternalMessageAfterTheNameSendsTheClientAway) {
    RawPeer raw;
    Named(raw, "Monty");
    raw.Send(wire::WriteHello(kApplicationGuid, "Again"));
    ASSERT_TRUE(raw.SentAway(*host));
    ASSERT_TRUE(Within(5000, [&] { return reports.Count(kNetPlayerLeft) == 1; }, [&] { host->dp_update(); }));
    EXPECT_EQ(reports.players.back().name, "Monty");
}

// An empty message is nothing our client sends (sends are padded to 8
// bytes); it reaches the session as it is, read no further than it goes.
TEST_F(Hostile, AnEmptyMessageIsTakenAsItIs) {
    RawPeer raw;
    Named(raw, "Monty");
    raw.Send({});
    ReceivedMessage m;
    ASSERT_TRUE(Within(5000, [&] { return host->server_receive(0, m); }, [&] {
        host->dp_update();
        raw.Pump();
    }));
    EXPECT_TRUE(m.bytes.empty());
    EXPECT_EQ(m.first_byte, 0);
    RawPeer unnamed;
    ASSERT_TRUE(unnamed.Connect(port, *host));
    unnamed.Send({});
    EXPECT_TRUE(unnamed.SentAway(*host));
}

// No received message is dropped silently: past the 32 that may wait, the
// host reports the connection lost and sends the peer away.
TEST_F(Hostile, AFloodPastTheQueueEndsTheConnection) {
    RawPeer raw;
    Named(raw, "Monty");
    for (int i = 0; i < 40; ++i) raw.Send(std::vector<uint8_t>(12, uint8_t(i)));
    ASSERT_TRUE(raw.SentAway(*host));
    EXPECT_EQ(reports.Count(kNetConnectionLost), 1);
    ReceivedMessage m;
    for (int i = 0; i < 32; ++i) {
        ASSERT_TRUE(host->server_receive(0, m));
        EXPECT_EQ(m.bytes[0], i);
    }
    EXPECT_FALSE(host->server_receive(0, m));
}

TEST_F(Hostile, TheEnumerationAnswersNoMoreThanItIsAskedAtMostTenTimesASecond) {
    RawSocket udp;
    std::vector<uint8_t> query = wire::WriteEnumQuery({kApplicationGuid, 99});
    struct Case {
        size_t size;
        bool answered;
    } cases[] = {{wire::kQuerySize, true}, {60, true}, {50, true}, {49, false}, {24, false}, {23, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        udp.SendTo(port, std::vector<uint8_t>(query.begin(), query.begin() + long(c.size)));
        auto got = udp.Collect(*host, 100);
        ASSERT_EQ(got.size(), c.answered ? 1u : 0u);
        if (!c.answered) continue;
        EXPECT_LE(got[0].size(), c.size);
        wire::EnumAnswer a;
        ASSERT_TRUE(wire::ReadEnumAnswer(got[0].data(), got[0].size(), &a));
        EXPECT_EQ(a.nonce, 99u);
        EXPECT_EQ(a.session_name, std::string("Bocage").substr(0, c.size - 50));
        clock.AdvanceMs(1000);
    }
    // Another program's query has no answer.
    udp.SendTo(port, wire::WriteEnumQuery({NetGuid::FromText("{00000000-1111-2222-3333-444444444444}"), 1}));
    EXPECT_TRUE(udp.Collect(*host, 100).empty());
    // A burst: ten answers in the second, then again in the next.
    for (int i = 0; i < 25; ++i) udp.SendTo(port, query);
    EXPECT_EQ(udp.Collect(*host, 200).size(), 10u);
    clock.AdvanceMs(1000);
    for (int i = 0; i < 3; ++i) udp.SendTo(port, query);
    EXPECT_EQ(udp.Collect(*host, 200).size(), 3u);
}

// A few peers may be naming themselves at once; the rest wait, and a real
// client joins once they are sent away.
TEST_F(Hostile, APeerCountOfSixHoldsBackTheSeventh) {
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < 6; ++i) {
        peers.push_back(std::make_unique<RawPeer>());
        ASSERT_TRUE(peers.back()->Connect(port, *host)) << i;
    }
    RawPeer seventh;
    EXPECT_FALSE(seventh.Connect(port, *host, 1500));
    for (auto& p : peers) p->Settle(*host);
    clock.AdvanceMs(5000);
    for (auto& p : peers) EXPECT_TRUE(p->SentAway(*host));
    std::unique_ptr<DpTransport> client = Started(folder, "client", nullptr);
    EXPECT_TRUE(JoinServiced(*client, *host, "Monty", port));
}

// A client that leaves before the host announced it is not counted: its
// departure names no player.
TEST_F(Hostile, ADepartureBeforeTheAnnouncementFindsNoPlayer) {
    RawPeer raw;
    ASSERT_TRUE(raw.Connect(port, *host));
    raw.Send(wire::WriteHello(kApplicationGuid, "Ghost"));
    // Wait until the host has the name, without letting it report.
    ASSERT_TRUE(Within(5000, [&] { return !raw.received_.empty(); }, [&] {
        host->Service();
        raw.Pump();
    }));
    enet_peer_disconnect(raw.peer_, 0);
    ASSERT_TRUE(Within(5000, [&] { return raw.disconnected_; }, [&] {
        host->Service();
        raw.Pump();
    }));
    host->dp_update();
    EXPECT_EQ(reports.Count(kNetClientJoined), 0);
    EXPECT_EQ(reports.Count(kNetPlayerLeft), 0);
    EXPECT_EQ(Log().back(), "DP: server_destroy_player : player not found");
}

// A failed send completion frees its record and logs it; the player's
// departure that follows is reported (no longer silently dropped).
TEST_F(Hostile, FailedSendsAreFreedAndTheDepartureReported) {
    RawPeer raw;
    Named(raw, "Monty");
    const uint8_t m[8] = {1};
    ASSERT_TRUE(host->server_send_all(m, 8));
    ASSERT_TRUE(host->server_send_all(m, 8));
    EXPECT_EQ(host->PendingSends(), 2);
    enet_peer_disconnect_now(raw.peer_, 0);  // gone without acknowledging
    ASSERT_TRUE(Within(10000, [&] { return reports.Count(kNetPlayerLeft) == 1; }, [&] { host->dp_update(); }));
    EXPECT_EQ(host->PendingSends(), 0);
    EXPECT_EQ(reports.Count(kNetSendCompleted), 0);
    std::vector<std::string> log = Log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{"DP: send_complete : failed", "DP: send_complete : failed", "DP: Monty left"}));
}

// A frame with a 1 MiB scenario file fits; a packet past 1.25 MiB never
// reaches the session.
TEST_F(Hostile, PacketsPastTheLimitAreNotTaken) {
    RawPeer raw;
    Named(raw, "Monty");
    raw.host_->maximumPacketSize = 4 << 20;
    raw.Send(std::vector<uint8_t>(1200 * 1024, 5));
    ReceivedMessage m;
    ASSERT_TRUE(Within(20000, [&] { return host->server_receive(0, m); }, [&] {
        host->dp_update();
        raw.Pump();
    }));
    EXPECT_EQ(m.bytes.size(), 1200 * 1024u);
    raw.Send(std::vector<uint8_t>(1300 * 1024, 6));
    EXPECT_FALSE(Within(1500, [&] { return host->server_receive(0, m); }, [&] {
        host->dp_update();
        raw.Pump();
    }));
}

}  // namespace
