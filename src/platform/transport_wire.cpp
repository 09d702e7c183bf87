// transport_wire.cpp -- the enumeration datagrams, the internal messages and
// the address text.
#include "platform/transport_wire.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// Gives 0 to 15 for either letter case; -1 lies outside that range, so callers can test for a bad
// character with a plain < 0.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// GUID text gives the first three fields as numbers (Data1 4 bytes, Data2
// and Data3 2 bytes each); in memory they are little-endian, as DirectPlay
// keeps them.
NetGuid NetGuid::FromText(std::string_view text) {
    NetGuid g;
    // 38 characters are two braces, 32 digits and four dashes. Any rejected text gives all zeros,
    // so a caller cannot tell it from a GUID that really is zero.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return g;
    // Place in memory of each byte pair as read: text starting {01020304- is stored as 04 03 02
    // 01, while the last eight bytes keep their text order.
    static constexpr int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    uint8_t digits[16];
    size_t k = 0;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        // Dashes are accepted between any two byte pairs; one inside a pair fails as a bad digit.
        if (text[i] == '-') continue;
        // The bound on i + 2 keeps the closing brace from being taken as the low digit.
        const int hi = HexDigit(text[i]), lo = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
        // Text of the right length but without dashes holds 18 pairs, so the count must be checked
        // before digits is written.
        if (hi < 0 || lo < 0 || k == 16) return NetGuid();
        digits[k++] = uint8_t(hi * 16 + lo);
        ++i;
    }
    if (k != 16) return NetGuid();
    for (int i = 0; i < 16; ++i) g.bytes[size_t(kOrder[i])] = digits[i];
    return g;
}

std::string NetGuid::ToText() const {
    const auto& b = bytes;
    char text[40];
    // Undoes the order FromText applies. The 38 characters and the terminator fit in the 40 bytes.
    std::snprintf(text, sizeof(text), "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[3],
                  b[2], b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

namespace wire {
namespace {

constexpr uint8_t kQueryMagic[4] = {'H', 'G', 'E', 'Q'};
constexpr uint8_t kAnswerMagic[4] = {'H', 'G', 'E', 'A'};
// Read as a little-endian number this is 0xFF4E4748; the last byte is the one that makes it so
// large.
constexpr uint8_t kInternalMarker[4] = {'H', 'G', 'N', 0xFF};
// 24 bytes: magic, application, nonce.
constexpr size_t kQueryHead = 4 + 16 + 4;
// 50 bytes: magic, two GUIDs, nonce, the two player counts and the name's length.
constexpr size_t kAnswerHead = 4 + 16 + 16 + 4 + 4 + 4 + 2;
// 22 bytes: marker and kind, GUID, and one byte for the name's length.
constexpr size_t kHelloHead = 5 + 16 + 1;

// Appends little-endian values and raw bytes.
struct Writer {
    std::vector<uint8_t> out;
    void Bytes(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    void U32(uint32_t v) {
        // Shifting instead of copying memory fixes the byte order on any processor: 0x01020304
        // goes out as 04 03 02 01.
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    }
    void U16(uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    }
    void Guid(const NetGuid& g) { Bytes(g.bytes.data(), g.bytes.size()); }
};

// Takes little-endian values from a span whose every read is checked.
struct Reader {
    const uint8_t* p;
    size_t left;
    // All or nothing: when fewer than n bytes are left, neither dst nor the position changes.
    bool Take(void* dst, size_t n) {
        if (n > left) return false;
        std::memcpy(dst, p, n);
        p += n;
        left -= n;
        return true;
    }
    bool U32(uint32_t* v) {
        uint8_t b[4];
        if (!Take(b, 4)) return false;
        *v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }
    bool U16(uint16_t* v) {
        uint8_t b[2];
        if (!Take(b, 2)) return false;
        *v = uint16_t(b[0] | b[1] << 8);
        return true;
    }
    bool Guid(NetGuid* g) { return Take(g->bytes.data(), g->bytes.size()); }
};

bool StartsWith(const uint8_t* data, size_t size, const uint8_t (&magic)[4]) {
    return data && size >= 4 && std::memcmp(data, magic, 4) == 0;
}

Writer InternalMessage(Internal kind) {
    Writer w;
    w.Bytes(kInternalMarker, 4);
    w.out.push_back(uint8_t(kind));
    return w;
}

// Needs size >= 5, or the unsigned subtraction wraps. The readers ensure it by first matching a
// kind from InternalKind, which gives 1 to 3 only when the kind byte is there.
Reader InternalBody(const uint8_t* data, size_t size) { return Reader{data + 5, size - 5}; }

}  // namespace

bool IsEnumDatagram(const uint8_t* data, size_t size) {
    return StartsWith(data, size, kQueryMagic) || StartsWith(data, size, kAnswerMagic);
}

std::vector<uint8_t> WriteEnumQuery(const EnumQuery& query) {
    Writer w;
    w.Bytes(kQueryMagic, 4);
    w.Guid(query.application);
    w.U32(query.nonce);
    // Zero padding from 24 bytes up to 320. An answer held to that size still has room for the
    // longest name, 50 + 255 = 305 bytes.
    w.out.resize(kQuerySize, 0);
    return w.out;
}

// Needs just the 24 bytes of fields and ignores what follows, so the padding is not checked here.
bool ReadEnumQuery(const uint8_t* data, size_t size, EnumQuery* query) {
    if (!StartsWith(data, size, kQueryMagic) || size < kQueryHead) return false;
    Reader r{data + 4, size - 4};
    return r.Guid(&query->application) && r.U32(&query->nonce);
}

std::vector<uint8_t> WriteEnumAnswer(const EnumAnswer& answer, size_t limit) {
    if (limit < kAnswerHead) return {};
    // The subtraction cannot wrap after the check above. With a limit of 100, at most 50 bytes of
    // the name are sent.
    const size_t name = std::min({answer.session_name.size(), kMaxSessionName, limit - kAnswerHead});
    Writer w;
    w.Bytes(kAnswerMagic, 4);
    w.Guid(answer.application);
    w.Guid(answer.instance);
    w.U32(answer.nonce);
    w.U32(answer.max_players);
    w.U32(answer.players);
    w.U16(uint16_t(name));
    w.Bytes(answer.session_name.data(), name);
    return w.out;
}

bool ReadEnumAnswer(const uint8_t* data, size_t size, EnumAnswer* answer) {
    if (!StartsWith(data, size, kAnswerMagic)) return false;
    Reader r{data + 4, size - 4};
    uint16_t name = 0;
    if (!r.Guid(&answer->application) || !r.Guid(&answer->instance) || !r.U32(&answer->nonce) ||
        !r.U32(&answer->max_players) || !r.U32(&answer->players) || !r.U16(&name))
        return false;
    // The claimed length must fit both the limit and the bytes left. On failure the fields read
    // before it have already been overwritten in answer.
    if (name > kMaxSessionName || name > r.left) return false;
    answer->session_name.assign(reinterpret_cast<const char*>(r.p), name);
    return true;
}

int InternalKind(const uint8_t* data, size_t size) {
    if (!StartsWith(data, size, kInternalMarker)) return -1;
    // A bare marker with no kind byte counts as an unknown internal message, not as a game
    // message.
    if (size < 5) return 0;
    const uint8_t kind = data[4];
    return kind >= uint8_t(Internal::Hello) && kind <= uint8_t(Internal::Refusal) ? kind : 0;
}

std::vector<uint8_t> WriteHello(const NetGuid& application, std::string_view name) {
    // Without a NUL, find gives npos, the largest size_t, so min picks 31. The result always fits
    // the single length byte.
    name = name.substr(0, std::min(name.find('\0'), kMaxHelloName));
    Writer w = InternalMessage(Internal::Hello);
    w.Guid(application);
    w.out.push_back(uint8_t(name.size()));
    w.Bytes(name.data(), name.size());
    return w.out;
}

bool ReadHello(const uint8_t* data, size_t size, NetGuid* application, std::string* name) {
    if (InternalKind(data, size) != int(Internal::Hello) || size < kHelloHead) return false;
    Reader r = InternalBody(data, size);
    uint8_t length = 0;
    // application may already be filled in when this fails; name is set only on success.
    if (!r.Guid(application) || !r.Take(&length, 1) || length > kMaxHelloName || length > r.left) return false;
    std::string_view text(reinterpret_cast<const char*>(r.p), length);
    *name = std::string(text.substr(0, text.find('\0')));
    return true;
}

std::vector<uint8_t> WriteAccept(const NetGuid& instance) {
    Writer w = InternalMessage(Internal::Accept);
    w.Guid(instance);
    return w.out;
}

bool ReadAccept(const uint8_t* data, size_t size, NetGuid* instance) {
    if (InternalKind(data, size) != int(Internal::Accept)) return false;
    Reader r = InternalBody(data, size);
    return r.Guid(instance);
}

std::vector<uint8_t> WriteRefusal(int32_t reason) {
    Writer w = InternalMessage(Internal::Refusal);
    // The cast keeps the bit pattern, so a negative reason survives: -1 travels as FF FF FF FF and
    // ReadRefusal turns it back.
    w.U32(uint32_t(reason));
    return w.out;
}

bool ReadRefusal(const uint8_t* data, size_t size, int32_t* reason) {
    if (InternalKind(data, size) != int(Internal::Refusal)) return false;
    Reader r = InternalBody(data, size);
    uint32_t v = 0;
    if (!r.U32(&v)) return false;
    *reason = int32_t(v);
    return true;
}

std::string AddressText(const NetGuid& provider, std::string_view host, int port) {
    std::string guid = provider.ToText();
    // substr(1, 36) drops the braces, which the address carries escaped as %7B and %7D.
    return "x-directplay:/provider=%7B" + guid.substr(1, 36) + "%7D;hostname=" + std::string(host) +
           ";port=" + std::to_string(port);
}

std::string HostnameOf(std::string_view address_text) {
    static constexpr std::string_view kKey = "hostname=";
    const size_t at = address_text.find(kKey);
    if (at == std::string_view::npos) return "";
    std::string_view rest = address_text.substr(at + kKey.size());
    // With no ";" find gives npos and the whole remainder is kept.
    rest = rest.substr(0, rest.find(';'));
    return std::string(rest.substr(0, 15));
}

}  // namespace wire
}  // namespace platform
