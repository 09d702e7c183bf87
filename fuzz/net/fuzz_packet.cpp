// Any bytes as a message from the peer: the packet reader fails cleanly or
// reads events that write back to the same bytes, and a host and a client
// session take the message without harm.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "battle/roster.h"
#include "net/checksums.h"
#include "net/net.h"
#include "net/transport.h"
#include "platform/clock.h"
#include "platform/msgbox.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

struct Quiet : HG_Net::TransportListener {
    void OnServerMessage(int, const HG_Net::PlayerEntry*) override {}
    void OnClientMessage(int, const HG_Net::PlayerEntry*) override {}
};

// One session waiting for the peer's frame, given the message.
void Deliver(bool as_host, const std::vector<uint8_t>& bytes) {
    static SAI::CPlayerManager players;
    static platform::FakeClock clock;
    players.CreatePlayers();
    players.SetSinglePlayerMode();
    HG_Net::MemoryLine line;
    Quiet quiet;
    HG_Net::Machine machine;
    machine.players = &players;
    machine.ping_clock = &clock;
    machine.draw_seed = [] { return 7; };
    machine.reseed = [](int32_t) {};
    machine.owns_group = [](int32_t player, int32_t group) { return group % 2 == player; };
    machine.transport = as_host ? &line.First() : &line.Second();
    // Counted as computed, whatever the folder holds: the session hosts and joins on them.
    static HG_Net::DataFileChecksums checksums;
    if (!checksums.IsComputed()) checksums.Compute();
    machine.checksums = &checksums;
    HG_Net::SessionManager session(machine);
    HG_Net::Transport& peer = as_host ? line.Second() : line.First();
    if (as_host) {
        Check(session.HostSession());
        Check(peer.Join("peer", "127.0.0.1", HG_Net::kSessionPort, &quiet));
    } else {
        Check(peer.Host("peer", HG_Net::ConnectionSettings(), 2, &quiet));
        Check(session.JoinSession("127.0.0.1"));
    }
    session.Step();
    session.frameReady = false;  // waiting for the peer
    peer.Send(bytes);
    session.Step();
    session.currentTurn = session.nextFrameTurn;
    session.Step();  // executes what it took
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool registered = [] {
        HG_Net::RegisterClasses();
        platform::SetDebugHook([](const char*) {});  // the boxes' texts, many times over
        return true;
    }();
    (void)registered;
    std::vector<uint8_t> bytes(data, data + size);  // exact size, for the sanitizer

    HG_Net::Packet packet;
    bool whole = packet.Parse(bytes.data(), bytes.size());
    if (whole) {
        if (HG_Net::Event* event = packet.GetObject()) {
            HG_Net::Packet again(event);
            std::vector<uint8_t> written = again.Serialize();
            Check(written.size() == size_t(event->StreamSize()));
            HG_Net::Packet reread;
            Check(reread.Parse(written.data(), written.size()));
            Check(reread.GetObject() && reread.GetObject()->GetClassInfo() == event->GetClassInfo());
            Check(HG_Net::Packet(reread.GetObject()).Serialize() == written);
        }
    }
    Deliver(true, bytes);
    Deliver(false, bytes);
    return 0;
}
