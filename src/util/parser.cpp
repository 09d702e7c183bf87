// parser.cpp -- key = value files, read a line at a time.
#include "util/parser.h"

#include <cstdio>

#include "platform/msgbox.h"
#include "util/numtext.h"

namespace {

// Cuts text into lines and builds vectors of sections and keys from them. ParseFile loads the
// bytes and hands them to ParseText, which passes each line to ParseLine with the index of the
// section being filled. That index lives for one ParseText call and is separate from current_, the
// section SelectSection picks for GetKey. Look-ups walk the vectors from the back, which is how
// the last duplicate wins.
constexpr size_t kMaxName = 49;
// The line buffer holds 998 characters; a longer line goes on as a new one.
constexpr size_t kMaxReadLine = 998;

bool EqualNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    // Both names must end together, so KEY does not match KEYS.
    return i == a.size() && !b[i];
}

// Sets just the fields of the form it finds and leaves the others at their defaults: "5" in quotes
// gives the text 5 but intValue 0.
void ParseValue(const char* v, ParserKey& key) {
    if (*v == '"') {
        const char* end = ++v;
        while (*end && *end != '"') ++end;
        key.text = std::string(v, end);
    } else if (*v == '<') {
        ++v;
        // Blanks alone separate the components; the skip after each number also passes the closing
        // > that touches the last one.
        for (float& f : key.vector) {
            while (HG_Util::IsBlank(*v)) ++v;
            f = float(HG_Util::ParseDouble(v));
            while (*v && !HG_Util::IsBlank(*v)) ++v;
        }
    } else {
        key.intValue = HG_Util::ParseInt(v);
        key.boolValue = key.intValue != 0;
        key.floatValue = float(HG_Util::ParseDouble(v));
    }
}

}  // namespace

void ParserClass::Clear() {
    sections_.clear();
    current_ = -1;
    loaded_ = false;
}

// fmt must take two strings, the path and then the line; output past 299 characters is cut.
void ParserClass::Diagnostic(const char* fmt, const char* path, const std::string& line) const {
    if (quiet_) return;
    std::string shown = line;
    if (!shown.empty() && shown.back() == '\n') shown.pop_back();
    char buf[300];
    std::snprintf(buf, sizeof(buf), fmt, path, shown.c_str());
    platform::DebugOutput(buf);
}

bool ParserClass::ParseFile(const char* path, platform::PathScope scope) {
    std::string data;
    if (!path || !platform::ReadWholeFile(path, &data, scope)) {
        // Sections from earlier parses stay held even though loaded_ goes false.
        loaded_ = false;
        if (!quiet_) platform::DebugPrintf("ParserClass::ParseFile() - Could not open file %s\n", path ? path : "");
        return false;
    }
    ParseText(path, std::move(data));
    return true;
}

void ParserClass::ParseText(const char* name, std::string data) {
    platform::StripCarriageReturns(data);
    int section = -1;  // keys before this file's first section have nowhere to go
    size_t pos = 0;
    while (pos < data.size()) {
        size_t end = data.find('\n', pos);
        end = end == std::string::npos ? data.size() : end + 1;
        // A line of 1200 characters becomes pieces of 998 and 202, and the second is parsed as a
        // line of its own.
        if (end - pos > kMaxReadLine) end = pos + kMaxReadLine;
        std::string line = data.substr(pos, end - pos);
        pos = end;
        // The line is C text: it ends at a zero byte.
        size_t zero = line.find('\0');
        if (zero != std::string::npos) line.resize(zero);
        ParseLine(name, line, section);
    }
    loaded_ = true;
}

void ParserClass::ParseLine(const char* path, const std::string& line, int& section) {
    const char* p = line.c_str();
    while (HG_Util::IsBlank(*p)) ++p;
    if (*p == 0 || *p == '#') return;

    if (*p == '[') {
        const char* name = ++p;
        while (*p && *p != ']') ++p;
        sections_.push_back(ParserSection{std::string(name, p).substr(0, kMaxName), {}});
        // An index stays good when a later push_back moves the vector's storage; a pointer would
        // not.
        section = int(sections_.size()) - 1;
        return;
    }

    const char* key = p;
    while (*p && !HG_Util::IsBlank(*p) && *p != '=') ++p;
    std::string name(key, p);
    if (*p == '=') {
        ++p;
    } else {
        while (HG_Util::IsBlank(*p)) ++p;
        // After the report the value is still read: KEY 5 stores 5.
        if (*p == '=') ++p;
        else Diagnostic("ParserClass::ParseFile(%s) - Value with no equals sign: %s\n", path, line);
    }
    while (HG_Util::IsBlank(*p)) ++p;
    if (section < 0) {
        Diagnostic("ParserClass::ParseFile(%s) - Value with no key: %s\n", path, line);
        return;
    }
    ParserKey k;
    k.name = name.substr(0, kMaxName);
    ParseValue(p, k);
    sections_[size_t(section)].keys.push_back(std::move(k));
}

const ParserSection* ParserClass::FindSection(const char* name) const {
    if (!name) return nullptr;
    for (size_t i = sections_.size(); i-- > 0;)
        if (EqualNoCase(sections_[i].name, name)) return &sections_[i];
    return nullptr;
}

bool ParserClass::SelectSection(const char* name) {
    const ParserSection* found = FindSection(name);
    current_ = found ? int(found - sections_.data()) : -1;
    return found != nullptr;
}

// The result points into sections_, so Clear or another parse can leave it dangling.
const ParserKey* ParserClass::GetKey(const char* name) const {
    if (current_ < 0 || !name) return nullptr;
    const std::vector<ParserKey>& keys = sections_[size_t(current_)].keys;
    for (size_t i = keys.size(); i-- > 0;)
        if (EqualNoCase(keys[i].name, name)) return &keys[i];
    return nullptr;
}
