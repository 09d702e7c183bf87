// The network on loopback: 1 KB messages one way, the time a turn's frame
// takes through the transport (client frame, host merge, host frame back),
// and two machines ticking on their own threads with one service a tick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "battle/roster.h"
#include "net/checksums.h"
#include "net/net.h"
#include "platform/clock.h"

namespace {

using namespace HG_Net;
using Clock = std::chrono::steady_clock;

platform::DpTransport::Config Quiet() {
    platform::DpTransport::Config c;
    c.log_path = "/dev/null";
    c.bind_address = "127.0.0.1";
    return c;
}

// Joins while another thread keeps the host serviced.
template <class F>
bool JoinServiced(platform::DpTransport& host, F join) {
    std::atomic<bool> done{false};
    std::thread pump([&] {
        while (!done) {
            host.Service();
            platform::SleepMs(1);
        }
    });
    const bool joined = join();
    done = true;
    pump.join();
    return joined;
}

void OneKilobyteMessagesOneWay(benchmark::State& state) {
    platform::DpTransport host(Quiet()), client(Quiet());
    uint8_t result;
    host.dp_startup(&result);
    client.dp_startup(&result);
    platform::ConnectionSettings settings;
    settings.port = 0;
    host.server_host("host", settings, 2, "", nullptr);
    const int port = host.HostPort();
    if (!JoinServiced(host, [&] { return client.client_join("client", "127.0.0.1", port); })) {
        state.SkipWithError("no join");
        return;
    }
    const std::vector<uint8_t> message(1024, 7);
    constexpr int kBatch = 16;  // half of what may wait at the host
    int64_t messages = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) client.client_send(message.data(), message.size());
        int got = 0;
        while (got < kBatch) {
            host.dp_update();
            client.dp_update();
            platform::ReceivedMessage m;
            while (host.server_receive(0, m)) ++got;
        }
        messages += kBatch;
    }
    state.SetItemsProcessed(messages);
    state.SetBytesProcessed(messages * 1024);
}
BENCHMARK(OneKilobyteMessagesOneWay)->Unit(benchmark::kMicrosecond);

// One machine of the session benchmarks.
struct TransportSide {
    TransportSide(int port) : network(port, Quiet()) {
        players.CreatePlayers();
        players.SetSinglePlayerMode();
        machine.players = &players;
        machine.transport = &network;
        machine.ping_clock = &clock;
        machine.reseed = [](int32_t) {};
        machine.draw_seed = [] { return 5; };
        machine.owns_group = [](int32_t, int32_t) { return true; };
        // Counted as computed, whatever the folder holds: hosting and joining go on.
        checksums.Compute();
        machine.checksums = &checksums;
        session = std::make_unique<SessionManager>(machine);
        uint8_t result;
        network.Startup(&result);
    }
    HG_Battle::CPlayerManager players;
    DataFileChecksums checksums;
    platform::FakeClock clock;
    NetworkTransport network;
    Machine machine;
    std::unique_ptr<SessionManager> session;
};

// A host and a joined client, both in the battle phase.
bool JoinedPair(std::unique_ptr<TransportSide>& host, std::unique_ptr<TransportSide>& client) {
    RegisterClasses();
    host = std::make_unique<TransportSide>(0);
    if (!host->session->HostSession()) return false;
    host->session->Step();
    client = std::make_unique<TransportSide>(host->network.HostPort());
    if (!JoinServiced(host->network.Platform(), [&] { return client->session->JoinSession("127.0.0.1"); }))
        return false;
    bool battle = false;
    for (int i = 0; i < 100000 && !battle; ++i) {
        host->session->Step();
        client->session->Step();
        if (host->session->CurrentPhase() == kPhaseSetup && client->session->CurrentPhase() == kPhaseSetup &&
            host->session->Queue(0).Count() == 0) {
            host->session->SetPhase(kPhaseBattle);
            client->session->SetPhase(kPhaseBattle);
        }
        battle = host->session->CurrentPhase() == kPhaseBattle && client->session->CurrentPhase() == kPhaseBattle;
    }
    return battle;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// From the client's send of its frame to the merged host frame in its hands,
// both machines stepping flat out on one thread.
void TurnFrameThroughTheTransport(benchmark::State& state) {
    std::unique_ptr<TransportSide> host, client;
    if (!JoinedPair(host, client)) {
        state.SkipWithError("no session");
        return;
    }
    std::vector<double> latencies_us;
    for (auto _ : state) {
        latencies_us.clear();
        SessionManager& c = *client->session;
        SessionManager& h = *host->session;
        while (latencies_us.size() < 1000) {
            // The client sends its frame in the step that executes one.
            const int64_t frame_turn = c.NextFrameTurn();
            c.Step();
            if (c.NextFrameTurn() == frame_turn) {
                h.Step();
                continue;
            }
            const Clock::time_point sent = Clock::now();
            // Taken: ready, or already executed when the client stood waiting for it.
            const int64_t next = c.NextFrameTurn();
            while (!c.FrameReady() && c.NextFrameTurn() == next) {
                h.Step();
                c.Step();
            }
            latencies_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
        }
    }
    state.counters["median_us"] = Percentile(latencies_us, 0.5);
    state.counters["p99_us"] = Percentile(latencies_us, 0.99);
    state.counters["max_us"] = Percentile(latencies_us, 1.0);
}
BENCHMARK(TurnFrameThroughTheTransport)->Iterations(1)->Unit(benchmark::kMillisecond);

// Each machine on its own thread, one step (and so one service) a tick at a
// fixed real tick, as two programs would run; the turns either stalls once
// both have settled.
void TurnsAtAFixedTick(benchmark::State& state) {
    // HG_BENCH_TICK_MS and HG_BENCH_FRAMES run it at another tick (50 ms and
    // 1000 frames: the game's fastest speed, some eight minutes).
    const char* tick_env = std::getenv("HG_BENCH_TICK_MS");
    const char* frames_env = std::getenv("HG_BENCH_FRAMES");
    const int tick_ms = tick_env ? std::atoi(tick_env) : int(state.range(0));
    const int frames = frames_env ? std::atoi(frames_env) : int(state.range(1));
    state.counters["tick_ms"] = tick_ms;
    state.counters["frames"] = frames;
    std::unique_ptr<TransportSide> host, client;
    if (!JoinedPair(host, client)) {
        state.SkipWithError("no session");
        return;
    }
    host->session->SetMsPerTurn(50);
    client->session->SetMsPerTurn(50);
    int64_t stalled[2] = {0, 0};
    for (auto _ : state) {
        const int64_t settle = 50 * host->session->TurnsPerFrame();
        const int64_t end = settle + int64_t(frames) * host->session->TurnsPerFrame();
        auto run = [&](SessionManager& s, int64_t& count) {
            Clock::time_point next = Clock::now();
            while (s.CurrentTurn() < end && s.Networked()) {
                s.Step();
                if (s.Stalled() && s.CurrentTurn() >= settle) ++count;
                next += std::chrono::milliseconds(tick_ms);
                std::this_thread::sleep_until(next);
            }
        };
        std::thread a([&] { run(*host->session, stalled[0]); });
        run(*client->session, stalled[1]);
        a.join();
    }
    state.counters["stalled_host"] = double(stalled[0]);
    state.counters["stalled_client"] = double(stalled[1]);
}
// 1000 frames at ticks of 2 ms: a frame has 18 ms to come round instead of
// the 450 ms of a 50 ms turn.
BENCHMARK(TurnsAtAFixedTick)->Args({2, 1000})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
