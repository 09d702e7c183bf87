// kit_local.h -- small helpers the kit's readers share.
#pragma once
#include <string>
#include <string_view>

namespace kit::local {

// Sets the reason, when asked for one, and fails.
inline bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

// ASCII lower case: file and texture names compare without case.
inline std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return r;
}

}  // namespace kit::local
