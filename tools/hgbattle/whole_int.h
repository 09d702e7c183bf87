// whole_int.h -- a word read as a whole decimal int, nothing before or after.
#pragma once
#include <charconv>
#include <string>

namespace hgbattle_words {

inline bool Int(const std::string& w, int* out) {
    const auto r = std::from_chars(w.data(), w.data() + w.size(), *out);
    return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

}  // namespace hgbattle_words
