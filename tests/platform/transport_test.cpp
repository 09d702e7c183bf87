// The transport on loopback: start-up and its log, providers and addresses,
// hosting, the host enumeration, joining, names, messages both ways, every
// callback code, pending sends, departures and shutdowns.
#include "transport_support.h"

#include <cstring>
#include <regex>

#include "platform/transport_local.h"
#include "platform/transport_wire.h"

namespace {

using namespace platform;
using namespace transporttest;

class Transport : public testing::Test {
protected:
    void SetUp() override {
        folder = TestFolder();
        host = Started(folder, "host", &host_clock);
        client = Started(folder, "client", &client_clock);
    }
    // Hosts on a free port; its own player made (code 1).
    void Host(const std::string& session_name = "") {
        ASSERT_TRUE(HostOnAFreePort(*host, session_name, host_reports.Callback()));
        host->dp_update();
        ASSERT_EQ(host_reports.codes, std::vector<int>{kNetHostPlayerMade});
    }
    // Joins as "Monty" and lets the host announce it.
    void Join() {
        ASSERT_TRUE(JoinServiced(*client, *host, "Monty", host->HostPort()));
        client->client_set_callback(client_reports.Callback());
        ASSERT_TRUE(Within(10000, [&] { return host_reports.Count(kNetClientJoined) == 1; }, [&] { host->dp_update(); }));
    }
    // Both update until the host (or the client) holds n messages; they come
    // out oldest first.
    std::vector<ReceivedMessage> Takes(bool at_host, size_t n) {
        std::vector<ReceivedMessage> got;
        Within(10000, [&] { return got.size() >= n; }, [&] {
            host->dp_update();
            client->dp_update();
            ReceivedMessage m;
            while (at_host ? host->server_receive(0, m) : client->client_receive(0, m)) got.push_back(m);
        });
        return got;
    }
    std::vector<std::string> HostLog() const { return ReadLines(folder + "/host.log"); }

    std::string folder;
    FakeClock host_clock, client_clock;
    std::unique_ptr<DpTransport> host, client;
    Reports host_reports, client_reports;
};

TEST_F(Transport, StartUpWritesTheLogAfreshAndFindsOneTcpIpProvider) {
    const std::vector<std::string> log = HostLog();
    ASSERT_EQ(log.size(), 2u);
    // The program's build date and time.
    const std::regex built("DP: startup [A-Z][a-z]{2} [ 0-9]{2} [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}");
    EXPECT_TRUE(std::regex_match(log[0], built)) << log[0];
    EXPECT_EQ(log[1], "DP: found TCP/IP Service Provider");
    ASSERT_EQ(host->Providers().size(), 1u);
    EXPECT_EQ(host->Providers()[0].kind, kProviderTcpIp);
    EXPECT_EQ(host->Providers()[0].adapters.size(), 1u);
    for (int code : {1, 2, 3, 6}) EXPECT_TRUE(host->dp_has_provider(code)) << code;
    for (int code : {0, 4, 5, 7, -1}) EXPECT_FALSE(host->dp_has_provider(code)) << code;
    for (int code : {1, 2, 3}) EXPECT_NE(host->dp_find_provider(code), nullptr) << code;
    EXPECT_EQ(host->dp_find_provider(6), nullptr);
    EXPECT_TRUE(host->dp_is_started());

    uint8_t result = 9;
    ASSERT_TRUE(host->dp_startup(&result));  // afresh: the old lines go
    EXPECT_EQ(HostLog().size(), 2u);
    EXPECT_EQ(host->Providers().size(), 2u) << "a second start-up adds the providers again";
    host->dp_shutdown();
    EXPECT_FALSE(host->dp_is_started());
    EXPECT_FALSE(host->dp_has_provider(2));
    EXPECT_EQ(HostLog().back(), "DP: shutdown " + log[0].substr(12));
}

TEST_F(Transport, AStartUpWithoutAProviderOrADeviceFails) {
    struct Case {
        const char* name;
        DpTransport::ProviderEnumerator enumerate;
        std::vector<std::string> log_tail;
    } cases[] = {
        {"the enumeration fails", [](std::vector<NetProvider>&) { return false; }, {"DP: startup failed"}},
        {"no provider", [](std::vector<NetProvider>&) { return true; }, {"DP: startup failed"}},
        {"a provider without devices",
         [](std::vector<NetProvider>& found) {
             found.push_back({kProviderNone, "Modem", NetGuid::FromText("{6D4A3650-628D-11D2-AE0F-006097B01411}"), {}});
             return true;
         },
         {"DP: found Modem", "DP: startup failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DpTransport::Config config = TestConfig(folder, "failing", nullptr);
        config.enumerate_providers = c.enumerate;
        DpTransport t(config);
        uint8_t result = 9;
        EXPECT_FALSE(t.dp_startup(&result));
        EXPECT_EQ(result, 9);
        EXPECT_FALSE(t.dp_is_started());
        EXPECT_TRUE(t.Providers().empty());
        std::vector<std::string> log = ReadLines(folder + "/failing.log");
        ASSERT_GE(log.size(), 1 + c.log_tail.size());
        EXPECT_EQ(std::vector<std::string>(log.end() - long(c.log_tail.size()), log.end()), c.log_tail);
    }
}

// Providers and adapters as DirectPlay would list them: the adapter list in
// the reverse of the enumeration, a WAN adapter preferred for code 2.
TEST_F(Transport, AddressesAreBuiltFromTheSettingsOverTheProviderList) {
    const NetGuid tcp = kTcpIpProviderGuid;
    const NetGuid lan = NetGuid::FromText("{00000000-0000-0000-0000-0000000000AA}");
    const NetGuid wan = NetGuid::FromText("{00000000-0000-0000-0000-0000000000BB}");
    const NetGuid serial_guid = NetGuid::FromText("{743B5D60-628D-11D2-AE0F-006097B01411}");
    const NetGuid com1 = NetGuid::FromText("{00000000-0000-0000-0000-0000000000CC}");
    DpTransport::Config config = TestConfig(folder, "lists", nullptr);
    config.enumerate_providers = [&](std::vector<NetProvider>& found) {
        found.push_back({0, "TCP/IP", tcp, {{"WAN link", wan}, {"Local network", lan}}});
        found.push_back({0, "Serial", serial_guid, {{"COM1", com1}}});
        found.push_back({0, "Unknown", NetGuid::FromText("{11111111-0000-0000-0000-000000000000}"), {{"X", lan}}});
        return true;
    };
    DpTransport t(config);
    uint8_t result;
    ASSERT_TRUE(t.dp_startup(&result));
    ASSERT_EQ(t.Providers().size(), 3u);
    EXPECT_EQ(t.Providers()[0].kind, kProviderNone);  // newest first
    EXPECT_EQ(t.Providers()[2].adapters[0].name, "Local network");
    ASSERT_TRUE(t.dp_has_provider(kProviderSerial));

    struct Case {
        const char* name;
        int32_t provider, adapter;
        const char* ip;
        int32_t port;
        bool with_host;
        bool ok;
        NetGuid device;
        std::string components;  // of the host address when built, else of the device address
    } cases[] = {
        {"code 2 prefers the WAN adapter", 2, 1, "10.0.0.5", 1944, true, true, wan, "hostname=10.0.0.5 port=1944"},
        {"adapter 0 is the first", 3, 0, "10.0.0.5", 1944, true, true, lan, "port=1944"},
        {"code 3 takes the adapter named", 3, 2, "", 1944, false, true, wan, "port=1944"},
        {"an empty address: only the port", 2, 1, "", 1944, true, true, wan, "port=1944"},
        {"no port", 2, 1, "1.2.3.4", 0, true, true, wan, "hostname=1.2.3.4"},
        {"a device address only", 2, 1, "1.2.3.4", 1944, false, true, wan, "port=1944"},
        {"an adapter past the list", 3, 3, "", 1944, false, false, NetGuid(), ""},
        {"a negative adapter", 3, -1, "", 1944, false, false, NetGuid(), ""},
        {"serial", 4, 1, "", 1, true, true, com1, "baud=0 flowcontrol=NONE parity=NONE stopbits=1 port=1"},
        {"code 6 finds no provider", 6, 1, "", 1944, true, false, NetGuid(), ""},
        {"IPX is not there", 0, 1, "", 1944, true, false, NetGuid(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionSettings s;
        s.provider = c.provider;
        s.adapter = c.adapter;
        s.ipAddress = c.ip;
        s.port = c.port;
        NetAddress device, host_address;
        device.has_device = true;
        EXPECT_EQ(t.dp_build_addresses(s, &device, c.with_host ? &host_address : nullptr), c.ok);
        if (!c.ok) {
            EXPECT_FALSE(device.has_device);
            EXPECT_EQ(t.SelectedProvider(), nullptr);
            continue;
        }
        EXPECT_EQ(device.device, c.device);
        std::string components;
        for (const auto& comp : (c.with_host ? host_address : device).components)
            components += (components.empty() ? "" : " ") + comp.key + "=" + (comp.is_number ? std::to_string(comp.number) : comp.text);
        EXPECT_EQ(components, c.components);
        EXPECT_EQ(device.has_provider, c.provider != 1);
        ASSERT_NE(t.SelectedProvider(), nullptr);
    }
}

TEST_F(Transport, HostingJoiningAndTheEnumerationsAnswer) {
    Host("Bocage");
    EXPECT_TRUE(host->dp_is_host());
    EXPECT_TRUE(host->dp_is_connected());
    EXPECT_EQ(host->ServerPlayers().size(), 1u);
    EXPECT_EQ(host->ServerPlayers()[0].name, "Ike");
    Join();
    EXPECT_TRUE(client->client_is_connected());
    EXPECT_TRUE(client->dp_is_connected());
    EXPECT_FALSE(client->dp_is_host());
    ASSERT_EQ(host_reports.players.size(), 1u);
    EXPECT_EQ(host_reports.players[0].name, "Monty");
    EXPECT_EQ(host_reports.players[0].address, "127.0.0.1");
    EXPECT_EQ(HostLog().back(), "DP: Monty joined");
    ASSERT_EQ(client->HostList().size(), 1u);
    const HostRecord& found = client->HostList()[0];
    EXPECT_EQ(found.session_name, "Bocage");
    EXPECT_EQ(found.host_address, "127.0.0.1");
    EXPECT_EQ(found.port, host->HostPort());
    EXPECT_EQ(found.players, 1u);
    EXPECT_EQ(found.max_players, 2u);
    EXPECT_EQ(found.application, kApplicationGuid);
}

TEST_F(Transport, MessagesGoBothWaysInOrderPaddedToEightBytes) {
    Host();
    Join();
    const uint8_t five[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(client->client_send(five, 5));
    for (int i = 0; i < 20; ++i) {
        std::vector<uint8_t> m(20 + i, uint8_t(i));
        ASSERT_TRUE(client->client_send(m.data(), m.size()));
    }
    std::vector<ReceivedMessage> got = Takes(true, 21);
    ASSERT_EQ(got.size(), 21u);
    EXPECT_EQ(got[0].bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5, 0, 0, 0}));
    EXPECT_EQ(got[0].first_byte, 1);
    EXPECT_EQ(got[0].sender, host_reports.players[0].id);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(got[size_t(i) + 1].bytes, std::vector<uint8_t>(20 + size_t(i), uint8_t(i)));

    const uint8_t big[3] = {0xF0, 9, 9};
    ASSERT_TRUE(host->server_send_all(big, 3));
    got = Takes(false, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, (std::vector<uint8_t>{0xF0, 9, 9, 0, 0, 0, 0, 0}));
    EXPECT_EQ(got[0].first_byte, int8_t(0xF0));
    ReceivedMessage none;
    EXPECT_FALSE(client->client_receive(0, none));
    EXPECT_FALSE(host->server_receive(1, none));
}

// A send stays pending until the peer acknowledges it; then code 4 (with
// the host's record). A shutdown names the sends still pending.
TEST_F(Transport, SendsCompleteWhenAcknowledgedAndAShutdownNamesThoseStillPending) {
    Host();
    Join();
    const uint8_t m[8] = {7};
    ASSERT_TRUE(host->server_send_all(m, 8));
    EXPECT_EQ(host->PendingSends(), 1);
    // The client's service thread may acknowledge at once on a busy machine:
    // a completion comes only with the send no longer pending.
    host->dp_update();
    EXPECT_EQ(host_reports.Count(kNetSendCompleted), host->PendingSends() == 1 ? 0 : 1) << "not acknowledged yet";
    ASSERT_TRUE(Within(10000, [&] { return host_reports.Count(kNetSendCompleted) == 1; }, [&] {
        client->dp_update();
        host->dp_update();
    }));
    EXPECT_EQ(host_reports.sends, std::vector<int32_t>{0});
    EXPECT_EQ(host->PendingSends(), 0);
    ASSERT_TRUE(client->client_send(m, 8));
    ASSERT_TRUE(Within(10000, [&] { return client_reports.Count(kNetSendCompleted) == 1; }, [&] {
        client->dp_update();
        host->dp_update();
    }));

    // A client that hears nothing more: two sends stay pending through the
    // shutdown's bounded wait. Ours would acknowledge them on its service
    // thread; a raw peer that stops servicing takes its place.
    client->client_shutdown();
    ASSERT_TRUE(Within(10000, [&] { return host_reports.Count(kNetPlayerLeft) == 1; }, [&] { host->dp_update(); }));
    RawPeer silent;
    ASSERT_TRUE(silent.Connect(host->HostPort(), *host));
    silent.Send(wire::WriteHello(kApplicationGuid, "Silent"));
    ASSERT_TRUE(Within(10000, [&] { return host_reports.Count(kNetClientJoined) == 2; }, [&] {
        host->dp_update();
        silent.Pump();
    }));
    ASSERT_TRUE(host->server_send_all(m, 8));
    ASSERT_TRUE(host->server_send_all(m, 8));
    host->dp_shutdown();
    std::vector<std::string> log = HostLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end() - 1),
              (std::vector<std::string>{"DP: server_shutdown : send id : 2", "DP: server_shutdown : send id : 1"}));
    EXPECT_FALSE(host->server_is_initialized());
    EXPECT_FALSE(host->dp_is_connected());
}

TEST_F(Transport, AHostWithoutAClientSendsNothing) {
    Host();
    const uint8_t m[8] = {};
    EXPECT_TRUE(host->server_send_all(m, 8));
    EXPECT_EQ(host->PendingSends(), 0);
}

TEST_F(Transport, AThirdPlayerIsRefusedAsTheSessionIsFull) {
    Host();
    Join();
    std::unique_ptr<DpTransport> third = Started(folder, "third", nullptr);
    EXPECT_FALSE(JoinServiced(*third, *host, "Patton", host->HostPort()));
    EXPECT_EQ(third->client_get_last_error(), kNetErrorSessionFull);
    EXPECT_FALSE(third->client_is_connected());
    // A join to an address where nobody answers has an outcome of its own:
    // no refusal (the screen says nobody answered, not that a game is full).
    EXPECT_FALSE(third->client_join("Patton", "127.0.0.1", 9));
    EXPECT_EQ(third->client_get_last_error(), 0);
    EXPECT_FALSE(third->client_join_answered());
    // Refused again, then joined elsewhere: each join's own.
    EXPECT_FALSE(JoinServiced(*third, *host, "Patton", host->HostPort()));
    EXPECT_EQ(third->client_get_last_error(), kNetErrorSessionFull);
    host->dp_update();
    EXPECT_EQ(host_reports.Count(kNetClientJoined), 1);
    EXPECT_EQ(host->ServerPlayers().size(), 2u);
}

// Refused knocks never fill the host: each refused joiner (staying on its
// screen) gives its peer back as it reads the refusal, so that ten in a row
// are each refused at once, and once the seat frees the next join is taken
// at once.
TEST_F(Transport, RefusedKnocksLeaveTheHostRoomForTheNextJoin) {
    Host();
    Join();
    // (Unanswered, a knock would fail only at the connection's time-out.)
    const uint64_t at_once_ms = TestConfig(folder, "", nullptr).connect_timeout_ms / 2;
    std::vector<std::unique_ptr<DpTransport>> knockers;
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // A knock a second on the host's clock (it answers ten queries a second).
        host_clock.AdvanceMs(1000);
        knockers.push_back(Started(folder, "knock" + std::to_string(i), nullptr));
        const uint64_t start = ElapsedMs();
        EXPECT_FALSE(JoinServiced(*knockers.back(), *host, "Patton", host->HostPort()));
        EXPECT_EQ(knockers.back()->client_get_last_error(), kNetErrorSessionFull);
        EXPECT_LT(ElapsedMs() - start, at_once_ms) << "refused at once, not left unanswered";
    }
    // Their goodbyes gave the peers back, not the host's bound.
    std::vector<std::string> log = HostLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "DP: a refused joiner's peer is given back"), 0);
    client->client_shutdown();
    ASSERT_TRUE(Within(10000, [&] { return host_reports.Count(kNetPlayerLeft) == 1; }, [&] { host->dp_update(); }));
    host_clock.AdvanceMs(1000);
    std::unique_ptr<DpTransport> next = Started(folder, "next", nullptr);
    const uint64_t start = ElapsedMs();
    EXPECT_TRUE(JoinServiced(*next, *host, "Alan", host->HostPort()));
    EXPECT_LT(ElapsedMs() - start, at_once_ms);
    ASSERT_TRUE(Within(10000, [&] { return host_reports.Count(kNetClientJoined) == 2; }, [&] { host->dp_update(); }));
    EXPECT_EQ(host->ServerPlayers().back().name, "Alan");
}

// A refused joiner whose goodbye never comes (its program gone, its line
// losing) holds a peer of the host's only a short while after its refusal,
// not for the peer time-out: peers refused that fill the host are given back.
TEST_F(Transport, ARefusedPeerThatSaysNoGoodbyeIsGivenBackSoon) {
    Host();
    Join();
    // The client and these five take every peer of the host.
    std::vector<std::unique_ptr<RawPeer>> mute;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        mute.push_back(std::make_unique<RawPeer>());
        RawPeer& p = *mute.back();
        ASSERT_TRUE(p.Connect(host->HostPort(), *host));
        p.Send(wire::WriteHello(kApplicationGuid, "Mute"));
        // Serviced until its refusal is here; from then on it says nothing.
        ASSERT_TRUE(Within(10000, [&] { return !p.received_.empty(); }, [&] {
            host->Service();
            p.Pump();
        }));
        int32_t reason = 0;
        ASSERT_TRUE(wire::ReadRefusal(p.received_[0].data(), p.received_[0].size(), &reason));
        EXPECT_EQ(reason, kNetErrorSessionFull);
    }
    host_clock.AdvanceMs(kRefusedPeerMs);
    host->dp_update();
    // The next knock finds a peer free, and is answered.
    std::unique_ptr<DpTransport> next = Started(folder, "next", nullptr);
    uint64_t start = ElapsedMs();
    EXPECT_FALSE(JoinServiced(*next, *host, "Alan", host->HostPort()));
    EXPECT_EQ(next->client_get_last_error(), kNetErrorSessionFull);
    EXPECT_LT(ElapsedMs() - start, 3000u) << "refused at once, not left unanswered";
    const std::vector<std::string> log = HostLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "DP: a refused joiner's peer is given back"), 5);
    client->client_shutdown();
    ASSERT_TRUE(Within(10000, [&] { return host_reports.Count(kNetPlayerLeft) == 1; }, [&] { host->dp_update(); }));
    start = ElapsedMs();
    EXPECT_TRUE(JoinServiced(*next, *host, "Alan", host->HostPort()));
    EXPECT_LT(ElapsedMs() - start, 3000u);
}

// A host whose game has begun closes its joins: a newcomer, with the client
// playing or after it left, is refused at once as a started game and the
// host's session goes on; opened again, the next client is taken.
TEST_F(Transport, AClosedHostTellsANewcomerItsGameHasStarted) {
    Host();
    Join();
    host->server_close_joins(true);
    std::unique_ptr<DpTransport> third = Started(folder, "third", nullptr);
    const uint64_t start = ElapsedMs();
    EXPECT_FALSE(JoinServiced(*third, *host, "Patton", host->HostPort()));
    EXPECT_LT(ElapsedMs() - start, 2000u) << "told at once, not at the join's time-out";
    EXPECT_EQ(third->client_get_last_error(), kNetErrorGameStarted);
    EXPECT_FALSE(third->client_is_connected());
    client->client_shutdown();
    ASSERT_TRUE(Within(10000, [&] { return host_reports.Count(kNetPlayerLeft) == 1; }, [&] { host->dp_update(); }));
    EXPECT_FALSE(JoinServiced(*third, *host, "Patton", host->HostPort()));
    EXPECT_EQ(third->client_get_last_error(), kNetErrorGameStarted);
    EXPECT_TRUE(host->server_is_hosting());
    host->server_close_joins(false);
    EXPECT_TRUE(JoinServiced(*third, *host, "Patton", host->HostPort()));
}

// The host list keeps every session found, newest first, and a session that
// answers again is updated in place; a join goes to the address it asked,
// whatever heads the list.
TEST_F(Transport, TheJoinGoesToTheAddressAskedNotTheListsHead) {
    Host("First");
    std::unique_ptr<DpTransport> second = Started(folder, "second", nullptr);
    Reports second_reports;
    ASSERT_TRUE(HostOnAFreePort(*second, "Second", second_reports.Callback()));
    for (DpTransport* h : {host.get(), second.get(), host.get()}) {
        ASSERT_TRUE(JoinServiced(*client, *h, "Monty", h->HostPort()));
        h->dp_update();
        client->client_shutdown();
    }
    ASSERT_EQ(client->HostList().size(), 2u);
    EXPECT_EQ(client->HostList()[0].session_name, "Second");
    EXPECT_EQ(client->HostList()[1].session_name, "First");
    EXPECT_GT(client->HostList()[1].host_number, client->HostList()[0].host_number) << "answered last";
    ASSERT_TRUE(Within(10000, [&] { return host_reports.Count(kNetClientJoined) == 2; }, [&] { host->dp_update(); }));
    second->dp_update();
    EXPECT_EQ(second_reports.Count(kNetClientJoined), 1);
}

TEST_F(Transport, AJoinToASilentAddressFailsQuietly) {
    RawSocket silent;  // bound, never answers
    ENetAddress bound{};
    enet_socket_get_address(silent.socket_, &bound);
    const uint64_t start = ElapsedMs();
    EXPECT_FALSE(client->client_join("Monty", "127.0.0.1", bound.port));
    EXPECT_GE(ElapsedMs() - start, 3 * 300u - 50) << "three retry intervals";
    EXPECT_EQ(client->client_get_last_error(), 0);
    EXPECT_FALSE(client->client_is_connected());
    EXPECT_FALSE(client->client_join("Monty", "not an address", 1944));
    EXPECT_FALSE(client->client_join("Monty", "127.0.0.1 but longer", 1944));
}

TEST_F(Transport, AJoinNeedsATcpIpProvider) {
    client->dp_shutdown();
    Host();
    EXPECT_FALSE(JoinServiced(*client, *host, "Monty", host->HostPort()));
    EXPECT_FALSE(client->client_is_initialized());
}

TEST_F(Transport, ALeavingClientIsReportedWithItsEntry) {
    Host();
    Join();
    client->client_shutdown();
    ASSERT_TRUE(Within(10000, [&] { return host_reports.Count(kNetPlayerLeft) == 1; }, [&] { host->dp_update(); }));
    EXPECT_EQ(host_reports.players.back().name, "Monty");
    EXPECT_EQ(HostLog().back(), "DP: Monty left");
    EXPECT_EQ(host->ServerPlayers().size(), 1u);
}

// The client reports the host's end of the session as a lost connection
// (code 3) and is no longer connected; what the host sent before leaving
// still arrives. A send afterwards finds no connection and says so again.
TEST_F(Transport, AQuittingHostsLastMessageArrivesAndItsEndIsReportedAsALostConnection) {
    Host();
    Join();
    const uint8_t last[8] = {0x42};
    ASSERT_TRUE(host->server_send_all(last, 8));
    host->dp_shutdown();
    std::vector<ReceivedMessage> got;
    Within(5000, [&] { return !got.empty() && !client_reports.codes.empty(); }, [&] {
        client->dp_update();
        ReceivedMessage m;
        while (client->client_receive(0, m)) got.push_back(m);
    });
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first_byte, 0x42);
    EXPECT_EQ(client_reports.codes, std::vector<int>{kNetConnectionLost});
    EXPECT_FALSE(client->client_is_connected());
    for (int i = 0; i < 50; ++i) client->dp_update();
    EXPECT_EQ(client_reports.codes, std::vector<int>{kNetConnectionLost});
    EXPECT_FALSE(client->client_send(last, 8));
    EXPECT_EQ(client_reports.codes, (std::vector<int>{kNetConnectionLost, kNetConnectionLost}));
}

TEST_F(Transport, ASessionNameOf256CharactersFailsAfterHostingAsDoesASecondSession) {
    ConnectionSettings settings;
    settings.port = 0;
    EXPECT_FALSE(host->server_host("Ike", settings, 2, std::string(256, 's'), host_reports.Callback()));
    EXPECT_FALSE(host->server_is_initialized());
    EXPECT_FALSE(host->server_is_hosting());
    EXPECT_TRUE(host->server_host("Ike", settings, 2, std::string(255, 's'), host_reports.Callback()));
    EXPECT_TRUE(host->server_is_hosting());
    const int port = host->HostPort();
    EXPECT_FALSE(host->server_host("Ike", settings, 2, "again", host_reports.Callback())) << "one session at a time";
    EXPECT_TRUE(host->server_is_hosting());
    EXPECT_EQ(host->HostPort(), port);
}

TEST_F(Transport, HostingNeedsTheProviderOfTheSettings) {
    ConnectionSettings settings;
    settings.port = 0;
    settings.provider = 0;  // IPX
    EXPECT_FALSE(host->server_host("Ike", settings, 2, "", host_reports.Callback()));
    EXPECT_FALSE(host->server_is_initialized());
    settings.provider = 2;
    settings.adapter = 2;  // one adapter only
    EXPECT_FALSE(host->server_host("Ike", settings, 2, "", host_reports.Callback()));
}

TEST_F(Transport, TheLogLineIsCutAt4095Bytes) {
    host->dp_log("%s joined", std::string(5000, 'n').c_str());
    const std::string line = HostLog().back();
    EXPECT_EQ(line.size(), 4 + 4095u);
    EXPECT_EQ(line.substr(0, 8), "DP: nnnn");
}

TEST(TransportWire, TheAddressTextGivesItsHostName) {
    struct Case {
        const char* text;
        const char* host;
    } cases[] = {
        {"x-directplay:/provider=%7BEBFE7BA0-628D-11D2-AE0F-006097B01411%7D;hostname=10.1.2.3;port=1944", "10.1.2.3"},
        {"hostname=192.168.100.200", "192.168.100.200"},
        {"hostname=1234567890123456789;port=1", "123456789012345"},
        {"x-directplay:/provider=%7B...%7D;port=1944", ""},
        {"hostname=;port=5", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(wire::HostnameOf(c.text), c.host) << c.text;
    EXPECT_EQ(wire::AddressText(kTcpIpProviderGuid, "127.0.0.1", 1944),
              "x-directplay:/provider=%7BEBFE7BA0-628D-11D2-AE0F-006097B01411%7D;hostname=127.0.0.1;port=1944");
    EXPECT_EQ(kTcpIpProviderGuid.ToText(), "{EBFE7BA0-628D-11D2-AE0F-006097B01411}");
    EXPECT_EQ(NetGuid::FromText("{EBFE7BA0-628D-11D2-AE0F-006097B01411"), NetGuid());
    EXPECT_EQ(NetGuid::FromText("{EBFE7BA0-628D-11D2-AE0F-006097B0141G}"), NetGuid());
}

TEST(TransportWire, MessagesReadBackAndRefuseLyingLengths) {
    wire::EnumAnswer a;
    a.application = kApplicationGuid;
    a.instance = kTcpIpProviderGuid;
    a.nonce = 77;
    a.max_players = 2;
    a.players = 1;
    a.session_name = std::string(300, 'b');
    for (size_t limit : {size_t(0), size_t(49), size_t(50), size_t(60), wire::kQuerySize}) {
        std::vector<uint8_t> bytes = wire::WriteEnumAnswer(a, limit);
        EXPECT_LE(bytes.size(), limit);
        if (limit < 50) {
            EXPECT_TRUE(bytes.empty());
            continue;
        }
        wire::EnumAnswer back;
        ASSERT_TRUE(wire::ReadEnumAnswer(bytes.data(), bytes.size(), &back)) << limit;
        EXPECT_EQ(back.nonce, 77u);
        EXPECT_EQ(back.session_name, std::string(std::min<size_t>(255, limit - 50), 'b'));
        bytes[49] = 1;  // a name longer than the bytes, and than a name may be
        EXPECT_FALSE(wire::ReadEnumAnswer(bytes.data(), bytes.size(), &back));
    }
    std::vector<uint8_t> query = wire::WriteEnumQuery({kApplicationGuid, 5});
    EXPECT_EQ(query.size(), wire::kQuerySize);
    wire::EnumQuery q;
    EXPECT_TRUE(wire::ReadEnumQuery(query.data(), 24, &q));
    EXPECT_FALSE(wire::ReadEnumQuery(query.data(), 23, &q));

    std::vector<uint8_t> hello = wire::WriteHello(kApplicationGuid, std::string("Bradley\0tail", 12));
    NetGuid app;
    std::string name;
    ASSERT_TRUE(wire::ReadHello(hello.data(), hello.size(), &app, &name));
    EXPECT_EQ(name, "Bradley");
    hello = wire::WriteHello(kApplicationGuid, std::string(40, 'x'));
    ASSERT_TRUE(wire::ReadHello(hello.data(), hello.size(), &app, &name));
    EXPECT_EQ(name, std::string(31, 'x'));
    hello[21] = 32;  // longer than a name may be
    hello.resize(22 + 32, 'x');
    EXPECT_FALSE(wire::ReadHello(hello.data(), hello.size(), &app, &name));
    hello[21] = 31;
    EXPECT_FALSE(wire::ReadHello(hello.data(), 22 + 30, &app, &name)) << "shorter than its length";

    std::vector<uint8_t> refusal = wire::WriteRefusal(kNetErrorSessionFull);
    int32_t reason = 0;
    ASSERT_TRUE(wire::ReadRefusal(refusal.data(), refusal.size(), &reason));
    EXPECT_EQ(reason, kNetErrorSessionFull);
    EXPECT_FALSE(wire::ReadRefusal(refusal.data(), refusal.size() - 1, &reason));
    EXPECT_EQ(wire::InternalKind(refusal.data(), 4), 0);
    // A game message never reads as an internal one.
    const uint8_t frame[] = {9, 0, 0, 0, 'H', 'o', 's', 't', 'F', 'r', 'a', 'm', 'e'};
    EXPECT_EQ(wire::InternalKind(frame, sizeof(frame)), -1);
}

}  // namespace

// A message lost again and again waits longer each time inside ENet, which
// also takes its next look at the lost ones from that wait: capped, every
// message is sent again within the cap of its last send and the look comes
// when the first is due, across the clock's wrap too.
TEST(Retransmission, EveryLostMessageIsLookedAtAgainWithinTheCap) {
    struct Case {
        enet_uint32 sent_a, wait_a, sent_b, wait_b, next, expect_next;
    } cases[] = {
        {1000, 1200, 1040, 150, 2200, 1190},             // the second is due first
        {1000, 900, 1040, 250, 1900, 1290},              // both capped: the first is due first
        {1000, 200, 1040, 150, 1100, 1100},              // an earlier look stays
        {0xFFFFFF00u, 2400, 0xFFFFFF80u, 600, 0x00000860u, 0x0000002Cu},  // across the wrap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent_a);
        ENetPeer peer{};
        enet_list_clear(&peer.sentReliableCommands);
        ENetOutgoingCommand a{}, b{};
        a.sentTime = c.sent_a;
        a.roundTripTimeout = c.wait_a;
        b.sentTime = c.sent_b;
        b.roundTripTimeout = c.wait_b;
        enet_list_insert(enet_list_end(&peer.sentReliableCommands), &a);
        enet_list_insert(enet_list_end(&peer.sentReliableCommands), &b);
        peer.nextTimeout = c.next;
        platform::CapPeerRetransmission(peer);
        EXPECT_EQ(a.roundTripTimeout, std::min(c.wait_a, platform::kMaxRetransmitMs));
        EXPECT_EQ(b.roundTripTimeout, std::min(c.wait_b, platform::kMaxRetransmitMs));
        EXPECT_EQ(peer.nextTimeout, c.expect_next);
    }
    // Nothing waiting: nothing to look at.
    ENetPeer idle{};
    enet_list_clear(&idle.sentReliableCommands);
    idle.nextTimeout = 5000;
    platform::CapPeerRetransmission(idle);
    EXPECT_EQ(idle.nextTimeout, 5000u);
}
