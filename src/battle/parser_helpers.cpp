// parser_helpers.cpp -- small look-ups over a parsed key = value file.
#include "battle/parser_helpers.h"

namespace {

// Folds only A to Z, so other bytes must match exactly.
bool EqualNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    // Both strings must end together: "Unit" against "Unit1" leaves the loop with '1' unread and
    // fails.
    return i == a.size() && !b[i];
}

}  // namespace

int section_key_count(const ParserClass& parser, const char* section) {
    const auto& sections = parser.GetSections();
    // Walking backwards makes the last duplicate win; the keys of earlier ones are not added.
    for (auto it = sections.rbegin(); it != sections.rend(); ++it)
        if (EqualNoCase(it->name, section)) return int(it->keys.size());
    return 0;
}
