// The session's costs: a busy frame on the wire and back, and two machines
// stepping in lockstep over the in-memory line.
#include <benchmark/benchmark.h>

#include "battle/roster.h"
#include "net/checksums.h"
#include "net/net.h"
#include "net/orders.h"
#include "platform/clock.h"

namespace {

using namespace HG_Net;

// A host frame of 40 orders, serialised and parsed back.
void FrameRoundTrip(benchmark::State& state) {
    RegisterClasses();
    SessionManager session;
    session.EnterPhase(kPhaseBattle);
    RefPtr<HostFrame> frame = new HostFrame;
    for (int i = 0; i < 40; ++i) frame->AddEvent(new OrderMove(session, 0, i, kMoveMarch, i % 2, {1.0f, 2.0f, 3.0f}));
    size_t bytes = 0;
    for (auto _ : state) {
        Packet out(frame.Get());
        const std::vector<uint8_t>& wire = out.Serialize();
        Packet in;
        benchmark::DoNotOptimize(in.Parse(wire.data(), wire.size()));
        bytes += wire.size();
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(FrameRoundTrip);

struct Side {
    explicit Side(Transport* transport) {
        players.CreatePlayers();
        machine.players = &players;
        machine.transport = transport;
        machine.ping_clock = &clock;
        machine.reseed = [](int32_t) {};
        machine.owns_group = [](int32_t player, int32_t group) { return group % 2 == player; };
        // Counted as computed, whatever the folder holds: hosting and joining go on.
        checksums.Compute();
        machine.checksums = &checksums;
        session = std::make_unique<SessionManager>(machine);
    }
    HG_Battle::CPlayerManager players;
    DataFileChecksums checksums;
    platform::FakeClock clock;
    Machine machine;
    std::unique_ptr<SessionManager> session;
};

// One tick of both machines, each queuing an order every other tick (the
// replay, whose duplicate check is linear, is left out).
void LockstepTick(benchmark::State& state) {
    RegisterClasses();
    MemoryLine line;
    Side host(&line.First()), client(&line.Second());
    host.session->HostSession();
    client.session->JoinSession("127.0.0.1");
    for (int i = 0; i < 60; ++i) {
        host.session->Step();
        client.session->Step();
    }
    host.session->SetPhase(kPhaseBattle);
    client.session->SetPhase(kPhaseBattle);
    int tick = 0;
    for (auto _ : state) {
        if (++tick % 2 == 0) {
            for (Side* s : {&host, &client}) {
                SessionManager& m = *s->session;
                m.Enqueue(new OrderMove(m, m.LocalPlayer(), m.LocalPlayer() + 2 * (tick % 10), kMoveMarch, false, {}));
            }
        }
        host.session->Step();
        client.session->Step();
    }
    state.counters["turn"] = double(host.session->CurrentTurn());
}
BENCHMARK(LockstepTick);

}  // namespace

BENCHMARK_MAIN();
