// transport_common.cpp -- start-up and shutdown, the service providers and
// the address objects built from the settings, the per-tick drain, the log,
// and the servicing both halves share.
#include <enet/time.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/transport_local.h"

namespace platform {

// Starts and stops the transport, turns connection settings into provider and address objects, and
// holds the ENet servicing that the server and client halves share. Two threads reach ENet under
// one recursive mutex: the game thread through its updates, and a service thread that steps in
// when the game thread has not serviced it for a while. Servicing only queues what the server's
// peers do; callbacks run later, from the update, with the lock let go. dp_startup must have
// filled the provider list before dp_build_addresses can succeed. A reliable send is tracked by a
// record its packet points at, from Send until PacketFreed queues the completion.
const NetGuid kApplicationGuid = NetGuid::FromText("{5E1A9C27-0D4B-4C8E-9F61-2B7D3A19440A}");
const NetGuid kTcpIpProviderGuid = NetGuid::FromText("{EBFE7BA0-628D-11D2-AE0F-006097B01411}");

namespace {

const NetGuid kIpxProviderGuid = NetGuid::FromText("{53934290-628D-11D2-AE0F-006097B01411}");
const NetGuid kSerialProviderGuid = NetGuid::FromText("{743B5D60-628D-11D2-AE0F-006097B01411}");
const NetGuid kModemProviderGuid = NetGuid::FromText("{6D4A3650-628D-11D2-AE0F-006097B01411}");
// The one adapter of the TCP/IP provider: every interface of the machine.
const NetGuid kEveryInterfaceGuid = NetGuid::FromText("{3A1F6E20-7C5B-4D9A-B8E2-1944A0DAB0E1}");

// The servicing host's state, for ENet's intercept, which hands over only the host.
thread_local DpTransport::State* t_servicing = nullptr;

// Names the state being serviced for the length of a scope. The destructor puts back the previous
// value instead of null, so an inner scope leaves an outer one on the same thread working.
struct Servicing {
    explicit Servicing(DpTransport::State* s) : previous(t_servicing) { t_servicing = s; }
    ~Servicing() { t_servicing = previous; }
    DpTransport::State* previous;
};

// ENet calls this for each datagram before parsing it: 1 means the datagram is consumed, 0 lets
// ENet handle it as usual. Outside a Servicing scope there is no state to ask, so everything goes
// on to ENet.
int InterceptDatagram(ENetHost* host, ENetEvent*) {
    DpTransport::State* s = t_servicing;
    if (!s || !wire::IsEnumDatagram(host->receivedData, host->receivedDataLength)) return 0;
    // Enumeration datagrams never reach ENet, answered or not.
    if (host == s->server) s->Answer(host);
    else if (host == s->client) s->TakeAnswer(host);
    return 1;
}

// A GUID that matches none of the four gives kProviderNone; dp_startup still lists such a
// provider, under that kind.
int32_t KindOfGuid(const NetGuid& g) {
    if (g == kIpxProviderGuid) return kProviderIpx;
    if (g == kTcpIpProviderGuid) return kProviderTcpIp;
    if (g == kSerialProviderGuid) return kProviderSerial;
    if (g == kModemProviderGuid) return kProviderModem;
    return kProviderNone;
}

// Maps the settings' provider code, which is not the same numbering as the GUIDs: 2, 3 and 6 all
// lead to TCP/IP. The pointer is to a constant of this file, so the caller neither frees nor
// outlives it.
const NetGuid* ProviderGuidOfCode(int32_t code) {
    switch (code) {
        case 0: return &kIpxProviderGuid;
        case 2:
        case 3:
        case 6: return &kTcpIpProviderGuid;
        case 4: return &kSerialProviderGuid;
        case 5: return &kModemProviderGuid;
        default: return nullptr;  // code 1 and the rest name no provider
    }
}

void AddText(NetAddress& a, const char* key, const std::string& value) {
    a.components.push_back({key, value, 0, false});
}
void AddNumber(NetAddress& a, const char* key, uint32_t value) { a.components.push_back({key, "", value, true}); }

// The program's build date and time, as the log's start-up and shutdown lines name them.
constexpr const char* kBuildDate = __DATE__;
constexpr const char* kBuildTime = __TIME__;

}  // namespace

// The first component with the key wins. A number comes back as decimal text, so a port stored as
// 2300 reads as "2300" and the caller has to parse it again.
std::string NetAddress::Get(const std::string& key) const {
    for (const Component& c : components)
        if (c.key == key) return c.is_number ? std::to_string(c.number) : c.text;
    return "";
}

// Only short payloads grow: 3 bytes become 8 with five zeros behind them, 12 bytes stay 12. The
// receiver sees the padded length, not the original one.
std::vector<uint8_t> PadToEight(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> out(p, p + size);
    if (out.size() < 8) out.resize(8, 0);
    return out;
}

// With five messages queued and three released, index 3 is refused although a message is there,
// while index 1 is moved out, the later ones shift down by one and two stay released. The count is
// clamped first, so it can never point past a queue that has shrunk.
bool TakeReceived(std::deque<ReceivedMessage>& queue, size_t& released, int index, ReceivedMessage& out) {
    if (released > queue.size()) released = queue.size();
    if (index < 0 || size_t(index) >= released) return false;
    out = std::move(queue[size_t(index)]);
    queue.erase(queue.begin() + index);
    --released;
    return true;
}

// The bytes are copied because the ENet packet they come from is destroyed once its event is
// handled. The first byte is kept as a signed value, so 0xFF reads as -1.
ReceivedMessage Received(uint32_t sender, const uint8_t* data, size_t size) {
    return {sender, std::vector<uint8_t>(data, data + size), size ? int8_t(data[0]) : int8_t(0)};
}

std::string DottedAddress(const ENetAddress& address) {
    char text[64] = "";
    if (enet_address_get_host_ip(&address, text, sizeof(text)) != 0) return "";
    return text;
}

DpTransport::DpTransport() : DpTransport(Config()) {}

DpTransport::DpTransport(const Config& config) : config_(config), state_(std::make_unique<State>(*this)) {}

// Both halves go down before the service thread is joined, and the thread is joined before the
// state it works on is destroyed.
DpTransport::~DpTransport() {
    if (state_->server_initialized) server_shutdown();
    if (state_->client_initialized) client_shutdown();
    state_->StopServiceThread();
}

Clock& DpTransport::GetClockRef() const { return config_.clock ? *config_.clock : GetClock(); }

// The file is opened and closed again for every line, so a line already logged does not depend on
// a clean exit. Text beyond 4095 characters is cut, and a file that cannot be opened loses the
// line silently.
void DpTransport::dp_log(const char* format, ...) {
    // Names reach 256 characters: the line is formatted bounded.
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    FILE* f = std::fopen(config_.log_path.c_str(), "a");
    if (!f) return;
    std::fprintf(f, "DP: %s\n", text);
    std::fflush(f);
    std::fclose(f);
}

// A configured enumerator replaces the built-in TCP/IP entry altogether, and its result decides
// whether start-up goes on.
bool DpTransport::EnumerateProviders(std::vector<NetProvider>& found) {
    if (config_.enumerate_providers) return config_.enumerate_providers(found);
    found.push_back({kProviderTcpIp, "TCP/IP Service Provider", kTcpIpProviderGuid,
                     {{"Every interface", kEveryInterfaceGuid}}});
    return true;
}

// All or nothing: providers are gathered in a local list and reach providers_ only when each of
// them passed, so a failed start-up leaves an earlier list as it was.
bool DpTransport::dp_startup(uint8_t* result) {
    // Each start-up begins a new log, so the previous run's lines are gone from here on.
    std::remove(config_.log_path.c_str());
    dp_log("startup %s %s", kBuildDate, kBuildTime);
    // A function static: ENet is initialized once per process, and later start-ups reuse that
    // first result, a failure included.
    static const bool enet_ready = enet_initialize() == 0;
    std::vector<NetProvider> found;
    bool ok = enet_ready && EnumerateProviders(found) && !found.empty();
    std::vector<NetProvider> added;
    for (size_t i = 0; ok && i < found.size(); ++i) {
        NetProvider p = found[i];
        dp_log("found %s", p.name.c_str());
        p.kind = KindOfGuid(p.guid);
        // A provider with no device fails the enumeration.
        if (p.adapters.empty()) {
            ok = false;
            break;
        }
        // Adapters are reversed here and providers are put in at the front below, so both lists
        // end up backwards: A, B, C becomes C, B, A. Adapter number 1 in the settings is therefore
        // the last one enumerated.
        std::vector<NetAdapter> reversed(p.adapters.rbegin(), p.adapters.rend());
        p.adapters = std::move(reversed);
        added.insert(added.begin(), std::move(p));
    }
    if (!ok) {
        dp_log("startup failed");
        return false;
    }
    // A second start-up without a shutdown puts the providers again at the
    // head of the list: lookups find the newest.
    providers_.insert(providers_.begin(), added.begin(), added.end());
    if (result) *result = 0;
    started_ = true;
    return true;
}

// Each flag is read just before its half runs, so a server callback that shuts the client down is
// respected in the same tick.
void DpTransport::dp_update() {
    if (state_->server_initialized) server_update();
    if (state_->client_initialized) client_update();
}

// Stops the halves and forgets the providers, but not the service thread, which sleeps while there
// is no host and ends with the object.
void DpTransport::dp_shutdown() {
    if (state_->server_initialized) server_shutdown();
    if (state_->client_initialized) client_shutdown();
    providers_.clear();
    has_selected_ = false;
    started_ = false;
    dp_log("shutdown %s %s", kBuildDate, kBuildTime);
}

bool DpTransport::dp_is_started() const { return started_; }

bool DpTransport::dp_is_connected() const { return dp_is_host() ? server_is_hosting() : client_is_connected(); }

bool DpTransport::dp_has_provider(int32_t code) const {
    const int32_t kind = code == 2 || code == 3 || code == 6 ? kProviderTcpIp : code;
    for (const NetProvider& p : providers_)
        if (p.kind == kind) return true;
    return false;
}

// The pointer leads into providers_, so it holds only until the next start-up or shutdown changes
// that list.
const NetProvider* DpTransport::dp_find_provider(int32_t code) const {
    const int32_t kind = code == 2 || code == 3 ? kProviderTcpIp : code;
    for (const NetProvider& p : providers_)
        if (p.kind == kind) return &p;
    return nullptr;
}

// Fills the device address and, when asked for, the host address. The device is required, the host
// is optional. On failure both come back empty and no provider stays selected. An adapter of 0 is
// changed to 1 in the caller's own settings.
bool DpTransport::dp_build_addresses(ConnectionSettings& settings, NetAddress* device, NetAddress* host) {
    if (settings.adapter == 0) settings.adapter = 1;
    has_selected_ = false;
    NetAddress d, h;
    if (const NetGuid* sp = ProviderGuidOfCode(settings.provider)) {
        d.has_provider = h.has_provider = true;
        d.provider = h.provider = *sp;
    }
    auto fail = [&] {
        if (device) *device = NetAddress();
        if (host) *host = NetAddress();
        return false;
    };
    const NetProvider* provider = dp_find_provider(settings.provider);
    // Adapter numbers count from 1, so with two adapters 1 and 2 are valid and 3 fails; the
    // subtraction below relies on this check.
    if (!device || !provider || settings.adapter < 1 || size_t(settings.adapter) > provider->adapters.size())
        return fail();
    const NetAdapter* adapter = &provider->adapters[size_t(settings.adapter) - 1];
    // For this provider code, the first adapter whose name starts with "WAN" overrides the number
    // in the settings.
    if (settings.provider == kSettingsTcpIp) {
        for (const NetAdapter& a : provider->adapters) {
            if (a.name.compare(0, 3, "WAN") == 0) {
                adapter = &a;
                break;
            }
        }
    }
    d.has_device = true;
    d.device = adapter->guid;
    // A caller that wants a host address gets the connection's parameters there. One that passes
    // null, as server_host does, finds them in the device address and reads its port from it.
    NetAddress& target = host ? h : d;
    switch (provider->kind) {
        case kProviderTcpIp:
            if (host && settings.provider == kSettingsTcpIp && !settings.ipAddress.empty())
                AddText(target, "hostname", settings.ipAddress);
            if (settings.port != 0) AddNumber(target, "port", uint32_t(settings.port));
            break;
        case kProviderIpx:
            if (settings.port != 0) AddNumber(target, "port", uint32_t(settings.port));
            break;
        case kProviderModem:
            if (host && !settings.phoneNumber.empty()) AddText(target, "phonenumber", settings.phoneNumber);
            AddNumber(target, "baud", 56000);
            AddText(target, "flowcontrol", "NONE");
            AddText(target, "parity", "NONE");
            AddText(target, "stopbits", "1");
            AddNumber(target, "port", uint32_t(settings.port));
            break;
        case kProviderSerial:
            AddNumber(target, "baud", uint32_t(settings.baudRate));
            AddText(target, "flowcontrol", "NONE");
            AddText(target, "parity", "NONE");
            AddText(target, "stopbits", "1");
            AddNumber(target, "port", uint32_t(settings.port));
            break;
        default:
            break;
    }
    *device = std::move(d);
    if (host) *host = std::move(h);
    // Selected by copy, so a later change of the provider list does not disturb it. server_update
    // uses its kind to decide whether a joiner gets an address.
    selected_ = *provider;
    has_selected_ = true;
    return true;
}

// Takes the lock and services whichever hosts exist. What the server side takes in stays queued
// until server_update reports it.
void DpTransport::Service() {
    State::Lock lock(state_->mu);
    if (state_->server) state_->ServiceServer();
    if (state_->client) state_->ServiceClient();
}

// --- The service thread -------------------------------------------------------

void DpTransport::State::EnsureServiceThread() {
    // One thread is started with the first host and serves all later ones.
    if (!service_thread.joinable()) service_thread = std::thread([this] { ServiceLoop(); });
    // The loop sleeps without a time limit when there is no host. server_host calls this before it
    // has stored its new host, but it holds the lock, so the woken loop looks only after the
    // pointer is set.
    wake.notify_all();
}

void DpTransport::State::StopServiceThread() {
    {
        // The flag is set under the lock so that the loop cannot check it, miss the change and
        // then sleep through the notification. The lock ends before the join, because the thread
        // needs it to leave its wait.
        Lock lock(mu);
        stop_service = true;
    }
    wake.notify_all();
    if (service_thread.joinable()) service_thread.join();
}

// Holds the lock except while waiting, and that is when the game thread gets in. With a period of
// 5 ms, a pass is skipped if the game thread serviced ENet less than 5000 microseconds ago.
void DpTransport::State::ServiceLoop() {
    Lock lock(mu);
    while (!stop_service) {
        if (!server && !client) {
            wake.wait(lock);
            continue;
        }
        wake.wait_for(lock, std::chrono::milliseconds(kServicePeriodMs));
        // The stop may have come during the wait; without this check the hosts would be serviced
        // once more after it.
        if (stop_service) break;
        // Right after the game thread's own service there is nothing to take.
        if (MonotonicMicros() - game_serviced_us < uint64_t(kServicePeriodMs) * 1000) continue;
        // What arrives waits for the game thread's update to be reported.
        if (server) ServiceServer();
        if (client) ServiceClient();
    }
}

// The caller must hold the lock exactly once, since one unlock of a recursive mutex frees only one
// level. Afterwards anything may have changed, so callers check their state again, and they pass
// pointers to local copies, not into the player table or the pending list.
void DpTransport::State::Report(Lock& lock, const Callback& callback, int code, const PlayerEntry* player,
                                const SendRecord* send) {
    if (!callback) return;
    // A copy: the callback may shut the transport down, which clears the original.
    const Callback call = callback;
    lock.unlock();
    call(code, player, send);
    lock.lock();
}

// --- Servicing --------------------------------------------------------------

uint32_t DpTransport::State::NowMs() const { return self.GetClockRef().TimeMs(); }

// Puts this transport's size limits in place of ENet's own and hooks in InterceptDatagram, without
// which enumeration queries would go unanswered.
void DpTransport::State::ApplyLimits(ENetHost* host) {
    host->maximumPacketSize = kMaxPacketBytes;
    host->maximumWaitingData = kMaxWaitingBytes;
    host->intercept = InterceptDatagram;
}

// Returns null when the bind address does not parse or ENet cannot open the socket. The caller
// owns the host, and must hold the lock until it has stored it, as the service thread is woken
// here.
ENetHost* DpTransport::State::CreateHost(uint16_t port, size_t peers) {
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    const std::string& bind = self.config_.bind_address;
    if (!bind.empty() && enet_address_set_host_ip(&address, bind.c_str()) != 0) return nullptr;
    // One channel is enough because all sends here use channel 0; the two zeros leave the
    // bandwidth unlimited.
    ENetHost* host = enet_host_create(&address, peers, 1, 0, 0);
    if (!host) return nullptr;
    // A program this one starts must not inherit the socket: it would hold
    // the session's port after the session let it go, and the next host on
    // it would find the port taken.
    const int fd_flags = fcntl(host->socket, F_GETFD);
    if (fd_flags >= 0) fcntl(host->socket, F_SETFD, fd_flags | FD_CLOEXEC);
    ApplyLimits(host);
    EnsureServiceThread();
    return host;
}

// Finds out by binding a short-lived socket to the same address. Only "address in use" counts as
// held; a bad address, no socket or a refused permission gives false. The answer describes that
// moment only.
bool DpTransport::State::PortHeld(uint16_t port) const {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    const std::string& bind_to = self.config_.bind_address;
    if (!bind_to.empty() && inet_pton(AF_INET, bind_to.c_str(), &a.sin_addr) != 1) return false;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // errno is read in the same expression as the bind, before close can overwrite it.
    const bool held = bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 && errno == EADDRINUSE;
    close(fd);
    return held;
}

void DpTransport::State::ApplyTimeout(ENetPeer* peer) const {
    // The same bound however the line was lost: a peer that answers nothing
    // for this long is gone, one that answers late is not.
    const uint32_t ms = self.config_.peer_timeout_ms;
    // ENet gives up at the minimum once enough resends have failed, and at the maximum regardless.
    // With both set to the same value the number of resends no longer matters. A setting of 0
    // leaves ENet's defaults.
    if (ms) enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, ms, ms);
}

void CapPeerRetransmission(ENetPeer& peer) {
    ENetList& sent = peer.sentReliableCommands;
    for (ENetListIterator it = enet_list_begin(&sent); it != enet_list_end(&sent); it = enet_list_next(it)) {
        // ENet keeps the list node as the first member of the command, so the iterator's address
        // is the command's address.
        auto* command = reinterpret_cast<ENetOutgoingCommand*>(it);
        // A command sent at 1000 with a wait of 800 is cut to 300 and falls due at 1300; a peer
        // that would have looked at 1800 now looks at 1300. Lowering the wait alone would not
        // help, as ENet checks nothing before nextTimeout. ENET_TIME_LESS keeps the comparison
        // right when the millisecond clock wraps.
        if (command->roundTripTimeout > kMaxRetransmitMs) command->roundTripTimeout = kMaxRetransmitMs;
        const enet_uint32 due = command->sentTime + command->roundTripTimeout;
        if (ENET_TIME_LESS(due, peer.nextTimeout)) peer.nextTimeout = due;
    }
}

void DpTransport::State::CapRetransmission(ENetHost* host) {
    for (size_t i = 0; host && i < host->peerCount; ++i) CapPeerRetransmission(host->peers[i]);
}

// Expects the lock to be held. The waits are capped before ENet runs, because this very call
// decides what is sent again.
void DpTransport::State::ServiceServer() {
    Servicing servicing(this);
    CapRetransmission(server);
    ENetEvent e;
    // Bounded, so that a peer that never stops sending cannot hold the tick.
    for (int n = 0; n < 4096 && server && enet_host_service(server, &e, 0) > 0; ++n) HandleServerEvent(e);
    if (server) ExpireUnnamedPeers();
}

// Only the first call to ENet may wait for timeout_ms; the rest drain what is already there. The
// loop looks at client each round, since handling an event may take the host away.
void DpTransport::State::ServiceClient(uint32_t timeout_ms) {
    Servicing servicing(this);
    CapRetransmission(client);
    ENetEvent e;
    for (int n = 0; n < 4096 && client && enet_host_service(client, &e, n == 0 ? timeout_ms : 0) > 0; ++n)
        HandleClientEvent(e);
}

// Needs at least one byte, as the first one goes into the record. The packet is only queued here;
// the caller flushes, so one flush can cover several peers.
bool DpTransport::State::Send(ENetPeer* peer, const uint8_t* data, size_t size, PendingList& pending, bool to_client,
                              uint32_t target, int32_t number) {
    auto record = std::make_unique<PendingSend>();
    record->record = {number, target, data[0]};
    record->owner = this;
    record->server = to_client;
    ENetPacket* packet = enet_packet_create(data, size, ENET_PACKET_FLAG_RELIABLE);
    if (!packet) return false;
    // The packet keeps a bare pointer to the record. It stays valid because the list owns the
    // record through a unique_ptr and moving that does not move the record.
    packet->userData = record.get();
    packet->freeCallback = PacketFreed;
    if (enet_peer_send(peer, 0, packet) < 0) {
        // Without clearing the callback, destroying the packet would queue a completion for a
        // record that is freed on return.
        packet->freeCallback = nullptr;
        enet_packet_destroy(packet);
        return false;
    }
    pending.push_front(std::move(record));
    return true;
}

// Carries no record and no callback, so nothing reports its completion. It is flushed at once
// instead of waiting for the next servicing.
bool DpTransport::State::SendInternal(ENetPeer* peer, const std::vector<uint8_t>& bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (!packet) return false;
    if (enet_peer_send(peer, 0, packet) < 0) {
        enet_packet_destroy(packet);
        return false;
    }
    enet_host_flush(peer->host);
    return true;
}

// ENet lets a packet go once every peer acknowledged it (it is then marked
// sent) or once its peer was reset (it is not).
void DpTransport::State::PacketFreed(ENetPacket* packet) {
    auto* record = static_cast<PendingSend*>(packet->userData);
    State* s = record ? record->owner : nullptr;
    // While a host is being destroyed ENet frees its remaining packets; their records are then
    // left to the shutdown, which logs and clears them.
    if (!s || s->tearing_down) return;
    const bool ok = (packet->flags & ENET_PACKET_FLAG_SENT) != 0;
    PendingList& pending = record->server ? s->server_pending : s->client_pending;
    // During the closing wait no event is queued: acknowledged sends leave the list, and what
    // remains is what the shutdown logs as never delivered.
    if (s->closing) {
        // What arrives during a shutdown's wait is no longer pending.
        if (ok) pending.remove_if([&](const std::unique_ptr<PendingSend>& p) { return p.get() == record; });
        return;
    }
    SystemEvent event;
    event.kind = SystemEvent::SendCompleted;
    // The event points at the record, which therefore has to stay in the pending list until the
    // update has handled the event.
    event.send = record;
    event.ok = ok;
    (record->server ? s->server_events : s->client_events).push_back(event);
}

// Returns when every peer is disconnected or a zombie, or when the time is up, whichever comes
// first.
void DpTransport::State::WaitForDisconnects(ENetHost* host, uint32_t wait_ms) {
    const uint64_t end = MonotonicMicros() + uint64_t(wait_ms) * 1000;
    Servicing servicing(this);
    for (;;) {
        bool any = false;
        for (size_t i = 0; i < host->peerCount; ++i) {
            const ENetPeerState st = host->peers[i].state;
            if (st != ENET_PEER_STATE_DISCONNECTED && st != ENET_PEER_STATE_ZOMBIE) any = true;
        }
        const uint64_t now = MonotonicMicros();
        if (!any || now >= end) return;
        ENetEvent e;
        const uint32_t left_ms = uint32_t((end - now) / 1000);
        // Waits in slices of at most 5 ms: with 12 ms left it waits 5, with 3 left it waits 3. The
        // peers are thus looked at often and the deadline is not overrun by a long wait.
        if (enet_host_service(host, &e, left_ms < 5 ? left_ms : 5) > 0) {
            // Messages that still arrive are thrown away, but the packet has to be destroyed here
            // because ENet hands it over with the event. Newcomers are cut off, or they would
            // prolong the wait.
            if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
            else if (e.type == ENET_EVENT_TYPE_CONNECT) enet_peer_disconnect_now(e.peer, 0);
        }
    }
}

}  // namespace platform
