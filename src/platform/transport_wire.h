// transport_wire.h -- the transport's own messages, apart from the game's.
//
// Two kinds: the host enumeration's query and answer, plain datagrams on the
// host's own socket beside the connections; and the internal messages on a
// connection (the joining player's hello, the host's acceptance or refusal),
// which open with a marker no game message can start with (as the length of
// a class name it would be four thousand million). Every reader checks each
// length against the bytes it has before it takes anything.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A 128-bit identifier, written as DirectPlay writes GUIDs.
struct NetGuid {
    std::array<uint8_t, 16> bytes{};
    // From "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; all zeros for other text.
    static NetGuid FromText(std::string_view text);
    std::string ToText() const;
    friend bool operator==(const NetGuid& a, const NetGuid& b) { return a.bytes == b.bytes; }
    friend bool operator!=(const NetGuid& a, const NetGuid& b) { return !(a == b); }
};

namespace wire {

// A query is always this long; an answer is never longer than its query,
// so the host's socket cannot be used to send more than it is sent.
inline constexpr size_t kQuerySize = 320;
// The most characters of a player's name the hello carries.
inline constexpr size_t kMaxHelloName = 31;
// The most characters of a session name an answer carries.
inline constexpr size_t kMaxSessionName = 255;

struct EnumQuery {
    NetGuid application;
    uint32_t nonce = 0;
};

struct EnumAnswer {
    NetGuid application;
    NetGuid instance;  // the hosted session
    uint32_t nonce = 0;
    uint32_t max_players = 0;
    uint32_t players = 0;
    std::string session_name;
};

// Whether a datagram belongs to the enumeration (query or answer, well
// formed or not): the host's socket keeps those from the connections.
bool IsEnumDatagram(const uint8_t* data, size_t size);
std::vector<uint8_t> WriteEnumQuery(const EnumQuery& query);
bool ReadEnumQuery(const uint8_t* data, size_t size, EnumQuery* query);
// At most `limit` bytes: the session name is cut to fit; nothing at all when
// even the rest does not fit.
std::vector<uint8_t> WriteEnumAnswer(const EnumAnswer& answer, size_t limit);
bool ReadEnumAnswer(const uint8_t* data, size_t size, EnumAnswer* answer);

enum class Internal : uint8_t { Hello = 1, Accept = 2, Refusal = 3 };

// The kind of an internal message, or -1 for a game message; an internal
// marker with an unknown kind gives 0.
int InternalKind(const uint8_t* data, size_t size);
// The name is cut at 31 characters and at a NUL.
std::vector<uint8_t> WriteHello(const NetGuid& application, std::string_view name);
bool ReadHello(const uint8_t* data, size_t size, NetGuid* application, std::string* name);
std::vector<uint8_t> WriteAccept(const NetGuid& instance);
bool ReadAccept(const uint8_t* data, size_t size, NetGuid* instance);
std::vector<uint8_t> WriteRefusal(int32_t reason);
bool ReadRefusal(const uint8_t* data, size_t size, int32_t* reason);

// DirectPlay's text form of a TCP/IP address:
// "x-directplay:/provider=%7B...%7D;hostname=<address>;port=<port>".
std::string AddressText(const NetGuid& provider, std::string_view host, int port);
// The text after "hostname=" up to the next ";" or the end, at most 15
// characters; "" when the text holds no "hostname=".
std::string HostnameOf(std::string_view address_text);

}  // namespace wire
}  // namespace platform
