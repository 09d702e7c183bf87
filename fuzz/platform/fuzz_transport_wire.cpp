// The transport's own readers on any bytes, by the first byte: the
// enumeration's query and answer, the hello, the acceptance, the refusal and
// the address text. Each fails cleanly or reads what writes back the same
// (an answer never longer than the limit it was written for).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/transport_wire.h"

namespace {

// Aborts instead of using assert, which NDEBUG would remove, so a broken rule ends the process in
// every build.
void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform;
    // Without a first byte there is no selector, and data + 1 would point past the input.
    if (size == 0) return 0;
    const std::vector<uint8_t> bytes(data + 1, data + size);  // exact size, for the sanitizer
    const uint8_t* p = bytes.data();
    const size_t n = bytes.size();
    // The remainder picks the reader, so every byte value leads somewhere: 9 gives case 3, and 5
    // or 11 reach the default.
    switch (data[0] % 6) {
        case 0: {
            wire::EnumQuery q;
            if (wire::ReadEnumQuery(p, n, &q)) {
                std::vector<uint8_t> again = wire::WriteEnumQuery(q);
                wire::EnumQuery back;
                // Fields are compared rather than bytes, so the query need not match the input's
                // exact layout, only keep its nonce and application.
                Check(wire::ReadEnumQuery(again.data(), again.size(), &back) && back.nonce == q.nonce &&
                      back.application == q.application);
            }
            break;
        }
        case 1: {
            wire::EnumAnswer a;
            if (wire::ReadEnumAnswer(p, n, &a)) {
                Check(a.session_name.size() <= wire::kMaxSessionName);
                std::vector<uint8_t> again = wire::WriteEnumAnswer(a, n);
                // The input's length is the writer's limit. This check must precede the next one,
                // whose range would otherwise run past the end of bytes; only the prefix as long
                // as the rewritten answer is compared.
                Check(again.size() <= n);
                Check(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(again.size())) == again);
            }
            break;
        }
        case 2: {
            NetGuid app;
            std::string name;
            if (wire::ReadHello(p, n, &app, &name)) {
                Check(name.size() <= wire::kMaxHelloName && name.find('\0') == std::string::npos);
                std::vector<uint8_t> again = wire::WriteHello(app, name);
                NetGuid app2;
                std::string name2;
                Check(wire::ReadHello(again.data(), again.size(), &app2, &name2) && app2 == app && name2 == name);
            }
            break;
        }
        case 3: {
            NetGuid instance;
            int32_t reason = 0;
            // The kind is taken from the same bytes independently of the two readers below, so a
            // message that either accepts must also be classified as that kind.
            const int kind = wire::InternalKind(p, n);
            Check(kind >= -1 && kind <= 3);
            if (wire::ReadAccept(p, n, &instance)) Check(kind == int(wire::Internal::Accept));
            if (wire::ReadRefusal(p, n, &reason)) {
                Check(kind == int(wire::Internal::Refusal));
                std::vector<uint8_t> again = wire::WriteRefusal(reason);
                // Only as many leading bytes as the writer produces are compared; input after them
                // does not matter.
                Check(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(again.size())) == again);
            }
            break;
        }
        case 4: {
            const std::string text(reinterpret_cast<const char*>(p), n);
            const std::string host = wire::HostnameOf(text);
            Check(host.size() <= 15 && host.find(';') == std::string::npos);
            break;
        }
        default: {
            const std::string text(reinterpret_cast<const char*>(p), n);
            const NetGuid g = NetGuid::FromText(text);
            // A result equal to the default GUID is skipped. Any other must survive being written
            // as text and read again, though that text may be spelt differently from the input.
            if (g != NetGuid()) Check(NetGuid::FromText(g.ToText()) == g);
            break;
        }
    }
    return 0;
}
