// frame_tokens.cpp -- splitting a frame's user-data strings into tokens.
#include "models/frame_tokens.h"

#include "platform/kit/frame.h"
#include "util/numtext.h"

namespace models {

// Splits the string user data of a frame on spaces, tabs and line ends, keeping the order found,
// and reads single tokens as numbers. Collision part selection relies on it to find marker tokens.
std::vector<std::string> FrameTokens(const kit::Frame& frame) {
    std::vector<std::string> tokens;
    const std::vector<kit::UserDataArray>& arrays = frame.UserData();
    for (size_t i = 0; i < arrays.size(); ++i) {
        const kit::UserDataArray& a = arrays[i];
        // Array i contributes only its string i; other formats, short arrays and null strings are
        // skipped.
        if (a.format != kit::UserDataArray::Format::String || i >= a.strings.size() || !a.strings[i]) continue;
        const std::string& text = *a.strings[i];
        size_t at = 0;
        while (at < text.size()) {
            const size_t start = text.find_first_not_of(" \t\n\r", at);
            if (start == std::string::npos) break;
            size_t end = text.find_first_of(" \t\n\r", start);
            if (end == std::string::npos) end = text.size();
            tokens.push_back(text.substr(start, end - start));
            at = end;
        }
    }
    return tokens;
}

bool HasUserData(const kit::Frame& frame) { return !frame.UserData().empty(); }

int TokenInt(const std::string& token, bool* ok) {
    const char* s = token.c_str();
    if (*s == '+' || *s == '-') ++s;
    // Checks just the first character after a sign: "-12x" passes, "-" and an empty token do not.
    if (ok) *ok = *s >= '0' && *s <= '9';
    return HG_Util::ParseInt(token.c_str());
}

float TokenReal(const std::string& token, bool* ok) {
    const char* s = token.c_str();
    if (*s == '+' || *s == '-') ++s;
    // Lets ".5" and "-.5" count as numbers.
    if (*s == '.') ++s;
    if (ok) *ok = *s >= '0' && *s <= '9';
    return float(HG_Util::ParseDouble(token.c_str()));
}

}  // namespace models
