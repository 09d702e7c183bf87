// hgstring.cpp -- 8-bit text and the string-table texts.
#include "util/hgstring.h"

#include <charconv>

#include "platform/stringtable.h"
#include "util/numtext.h"

namespace HG_Util {
namespace {

// Turns numbers and UTF-16 text into the 8-bit String, cuts, inserts and searches by byte
// position, and fetches string-table texts by id. The number constructors share Decimal, whose 24
// characters are enough for any 64-bit value, at most 20 with its sign, so the conversion result
// needs no check. Wide text goes through ToCp1252 one character at a time.
template <class T>
std::string Decimal(T value) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof(buf), value);
    return std::string(buf, res.ptr);
}

// Windows-1252 bytes 0x80..0x9F; 0 where the code page has no character.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char ToCp1252(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return char(c);
    // The euro sign 0x20AC stands at index 0 and gives byte 0x80. Characters 0x80 to 0x9F are not
    // in the table and become '?'.
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] && kCp1252High[i] == c) return char(0x80 + i);
    return '?';
}

}  // namespace

String::String(int value) : s_(Decimal(value)) {}
String::String(unsigned value) : s_(Decimal(value)) {}
String::String(long value) : s_(Decimal(value)) {}
String::String(unsigned long value) : s_(Decimal(value)) {}
String::String(long long value) : s_(Decimal(value)) {}
String::String(unsigned long long value) : s_(Decimal(value)) {}

String::String(const char16_t* wide) {
    if (!wide) return;
    for (const char16_t* p = wide; *p; ++p) {
        // A surrogate pair is one character the code page cannot show.
        if (*p >= 0xD800 && *p <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) ++p;
        // After a pair p stands on its second half, so a pair and a lone surrogate each give one
        // '?'.
        s_ += (*p >= 0xD800 && *p <= 0xDFFF) ? '?' : ToCp1252(*p);
    }
}

String String::SubString(int position, int length) const {
    // Added as long long, so a huge length cannot overflow. A range past the end is not shortened:
    // (1, 3) of "abc" gives the empty string.
    if (position < 0 || length <= 0 || (long long)position + length > (long long)s_.size()) return String();
    return String(s_.substr(size_t(position), size_t(length)));
}

void String::Insert(const String& text, int position) {
    if (position < 0 || size_t(position) > s_.size()) return;
    s_.insert(size_t(position), text.s_);
}

bool String::Find(const String& needle, int* index) const {
    size_t at = s_.find(needle.s_);
    if (index) *index = at == std::string::npos ? 0 : int(at);
    return at != std::string::npos;
}

int String::ToInt() const { return ParseInt(s_.c_str()); }

}  // namespace HG_Util

HG_Util::String LoadResourceString(int id) {
    char buf[1024];
    int n = platform::LoadStringResource(id, buf, sizeof(buf));
    return HG_Util::String(buf, size_t(n));
}

int LoadResourceString(int id, HG_Util::String& text) {
    text = LoadResourceString(id);
    return text.Length();
}
