// numtext.h -- numbers to text and back, the same bytes on every machine.
//
// The game reads and writes its files in the C locale. These replace atoi,
// atof and the %g conversion so that no locale and no C library quirk can
// change what a file says or how it is read.
#pragma once
#include <charconv>
#include <cstddef>
#include <cstring>
#include <system_error>

namespace HG_Util {

// isspace in the C locale: blank, tab, newline, vertical tab, form feed, CR.
inline bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// atoi: leading blanks, an optional sign, decimal digits; 0 when there are
// none. Values beyond the int range clamp to INT_MIN / INT_MAX.
int ParseInt(const char* text);

// atof: leading blanks, then the longest prefix that reads as a decimal
// floating-point number (or inf / nan); 0.0 when there is none.
double ParseDouble(const char* text);

// scanf's "%d" or "%f" at p: leading blanks, an optional sign, the number;
// p moves past it. False, p left on the blanks' end, when nothing parses.
template <class T>
bool ScanNumber(const char*& p, T* out) {
    while (IsBlank(*p)) ++p;
    const char* start = p + (*p == '+');
    // One sign only: from_chars would take the '-' after a '+'.
    if (start != p && *start == '-') return false;
    auto [end, ec] = std::from_chars(start, start + std::strlen(start), *out);
    if (ec != std::errc()) return false;
    p = end;
    return true;
}

// printf's %g with precision 6 ("0.1", "2", "3e+07", "-1.5e-05"). Writes a
// terminated text into buf and returns its length; buf needs 16 bytes.
int FormatG6(double value, char* buf, size_t size);

}  // namespace HG_Util
