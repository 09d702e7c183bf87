// numtext.cpp -- locale-free number parsing and printing.
#include "util/numtext.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace HG_Util {

// Reads ints and doubles from text and prints doubles with six significant digits. ParseInt stops
// adding digits once its value is beyond the int range and clamps after applying the sign, so a
// long number cannot overflow; both parsers read null as 0.
int ParseInt(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (IsBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (value <= (long long)INT_MAX + 1) value = value * 10 + (*p - '0');
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

double ParseDouble(const char* text) {
    // Nothing in the program calls setlocale, so strtod reads in the C locale.
    return text ? std::strtod(text, nullptr) : 0.0;
}

int FormatG6(double value, char* buf, size_t size) {
    if (!buf || size == 0) return 0;
    char tmp[64];
    auto res = std::to_chars(tmp, tmp + sizeof(tmp), value, std::chars_format::general, 6);
    size_t n = res.ec == std::errc() ? size_t(res.ptr - tmp) : 0;
    // A longer text is cut to leave room for the terminator: size 4 keeps three characters.
    if (n >= size) n = size - 1;
    std::memcpy(buf, tmp, n);
    buf[n] = 0;
    return int(n);
}

}  // namespace HG_Util
