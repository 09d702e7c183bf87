// udp_relay.cpp -- two sockets, a seeded generator and a queue of datagrams
// waiting for their time.
#include "platform/testing/udp_relay.h"

#include <enet/enet.h>

#include <mutex>
#include <queue>
#include <vector>

#include "platform/clock.h"
#include "platform/rand.h"
#include "platform/testing/now_ms.h"

namespace platform {

namespace {

using testing_clock::NowMs;

ENetSocket LoopbackSocket() {
    ENetSocket s = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (s == ENET_SOCKET_NULL) return s;
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = 0;
    if (enet_socket_bind(s, &a) < 0) {
        enet_socket_destroy(s);
        return ENET_SOCKET_NULL;
    }
    // Run receives from each socket until nothing is left; a blocking socket would hang that loop.
    enet_socket_set_option(s, ENET_SOCKOPT_NONBLOCK, 1);
    return s;
}

}  // namespace

struct UdpRelay::Impl {
    struct Held {
        uint64_t due_ms;
        uint64_t order;  // ties keep arrival order
        bool to_target;
        std::vector<uint8_t> bytes;
        // With std::greater the queue's top is the earliest due: due 90, order 7 leaves before due
        // 120, order 4, which leaves before due 120, order 5.
        bool operator>(const Held& o) const { return due_ms != o.due_ms ? due_ms > o.due_ms : order > o.order; }
    };
    Faults faults;
    Lcg rng{1};
    ENetSocket front = ENET_SOCKET_NULL;  // the joining machine's side
    ENetSocket back = ENET_SOCKET_NULL;   // towards the target
    ENetAddress target{};
    ENetAddress peer{};
    bool has_peer = false;
    std::priority_queue<Held, std::vector<Held>, std::greater<Held>> held;
    uint64_t order = 0;
    mutable std::mutex counts_lock;
    Counts counts;

    double Uniform() { return double(rng.Next()) / 32768.0; }

    // Runs on the relay's thread for each datagram from either side. The black hole is tested
    // first, so a swallowed datagram uses no random draw. With drop at 0.10, a draw of 3276
    // (0.09998) loses the datagram and 3277 (0.10001) lets it pass.
    void Take(bool to_target, const uint8_t* data, size_t size, bool black_hole) {
        std::lock_guard<std::mutex> lock(counts_lock);
        if (black_hole || Uniform() < faults.drop) {
            ++counts.dropped;
            return;
        }
        const int copies = Uniform() < faults.duplicate ? 2 : 1;
        if (copies == 2) ++counts.duplicated;
        for (int i = 0; i < copies; ++i) {
            // The + 1 makes the longest delay possible: 80 gives 0 to 80 ms. Each copy draws its
            // own delay, so the two may leave far apart.
            const uint64_t delay = faults.max_delay_ms ? rng.Next() % (faults.max_delay_ms + 1) : 0;
            held.push({NowMs() + delay, order++, to_target, std::vector<uint8_t>(data, data + size)});
        }
    }
};

UdpRelay::UdpRelay(int target_port, const Faults& faults) : impl_(std::make_unique<Impl>()) {
    enet_initialize();
    impl_->faults = faults;
    impl_->rng = Lcg(faults.seed);
    impl_->front = LoopbackSocket();
    impl_->back = LoopbackSocket();
    enet_address_set_host_ip(&impl_->target, "127.0.0.1");
    impl_->target.port = uint16_t(target_port);
    // Leaves port_ at 0 and starts no thread; the destructor copes with either socket missing.
    if (impl_->front == ENET_SOCKET_NULL || impl_->back == ENET_SOCKET_NULL) return;
    ENetAddress bound{};
    enet_socket_get_address(impl_->front, &bound);
    port_ = bound.port;
    // Started last, because Run uses the sockets and the target without a lock.
    thread_ = std::thread([this] { Run(); });
}

UdpRelay::~UdpRelay() {
    stop_ = true;
    // Run must have returned before its sockets are destroyed.
    if (thread_.joinable()) thread_.join();
    if (impl_->front != ENET_SOCKET_NULL) enet_socket_destroy(impl_->front);
    if (impl_->back != ENET_SOCKET_NULL) enet_socket_destroy(impl_->back);
}

UdpRelay::Counts UdpRelay::GetCounts() const {
    std::lock_guard<std::mutex> lock(impl_->counts_lock);
    return impl_->counts;
}

void UdpRelay::Run() {
    Impl& r = *impl_;
    std::vector<uint8_t> buffer(65536);
    while (!stop_) {
        ENetSocketSet set;
        ENET_SOCKETSET_EMPTY(set);
        ENET_SOCKETSET_ADD(set, r.front);
        ENET_SOCKETSET_ADD(set, r.back);
        // The wait of 1 ms at most also bounds how late a held datagram leaves and how soon stop_
        // is seen.
        enet_socketset_select(r.front > r.back ? r.front : r.back, &set, nullptr, 1);
        for (ENetSocket s : {r.front, r.back}) {
            for (;;) {
                ENetBuffer b{buffer.data(), buffer.size()};
                ENetAddress from{};
                const int n = enet_socket_receive(s, &from, &b, 1);
                if (n <= 0) break;
                if (s == r.front) {
                    // A join tried again comes from a fresh socket: the latest sender is the end.
                    r.peer = from;
                    r.has_peer = true;
                    r.Take(true, buffer.data(), size_t(n), black_hole_);
                } else {
                    if (from.host != r.target.host || from.port != r.target.port) continue;
                    r.Take(false, buffer.data(), size_t(n), black_hole_);
                }
            }
        }
        // Read after the receiving, so a datagram with no delay goes out in the same pass.
        const uint64_t now = NowMs();
        std::lock_guard<std::mutex> lock(r.counts_lock);
        while (!r.held.empty() && r.held.top().due_ms <= now) {
            const Impl::Held& h = r.held.top();
            ENetBuffer b{const_cast<uint8_t*>(h.bytes.data()), h.bytes.size()};
            // Sent from the back socket, so the target's replies come back there and not to the
            // front.
            if (h.to_target) enet_socket_send(r.back, &r.target, &b, 1);
            else enet_socket_send(r.front, &r.peer, &b, 1);
            // Counts copies: a datagram sent twice adds 2 here and 1 to duplicated.
            ++r.counts.carried;
            // Popped only after the send, since h and the buffer point into the queue's top.
            r.held.pop();
        }
    }
}

}  // namespace platform
