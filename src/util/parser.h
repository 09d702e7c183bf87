// parser.h -- the reader of the key = value text files.
//
//   # a comment
//   [SECTION]
//   KEY = 5                 int 5, bool true, float 5.0
//   NAME = "some text"      text up to the next double quote or the line's end
//   POS = <1.5 0 -20>       three floats
//
// Section and key names compare without regard to case; the last section of
// a name in a file, and the last key of a name in a section, win. A malformed
// line never fails the parse: it is reported to the debug output and skipped
// or read as well as it can be.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/paths.h"

struct ParserKey {
    std::string name;                 // at most 49 characters
    bool boolValue = false;           // intValue != 0
    int intValue = 0;                 // atoi of an unquoted value
    float floatValue = 0.0f;          // atof of an unquoted value
    std::optional<std::string> text;  // a quoted value; none otherwise
    float vector[3] = {0.0f, 0.0f, 0.0f};  // a <x y z> value
};

struct ParserSection {
    std::string name;             // at most 49 characters
    std::vector<ParserKey> keys;  // in file order; look-ups take the last match
};

class ParserClass {
public:
    ParserClass() = default;

    // Frees every section and key; nothing selected; not loaded.
    void Clear();
    // Reads a file and adds its sections to those held (callers Clear first).
    // False, and not loaded, when the file cannot be opened.
    bool ParseFile(const char* path, platform::PathScope scope = platform::PathScope::Program);
    // The same over text already in memory; `name` stands for the path in diagnostics.
    void ParseText(const char* name, std::string text);
    bool IsLoaded() const { return loaded_; }

    // Makes the last section with this name current; false (and none
    // current) when there is none.
    bool SelectSection(const char* name);
    // The last key of the current section with this name; nullptr when there
    // is no such key or no section is current.
    const ParserKey* GetKey(const char* name) const;

    // Every section read, in file order.
    const std::vector<ParserSection>& GetSections() const { return sections_; }
    // The last section with this name, nullptr when there is none; selects nothing.
    const ParserSection* FindSection(const char* name) const;

    // Diagnostics are written unless quiet.
    void SetQuiet(bool quiet) { quiet_ = quiet; }

private:
    std::vector<ParserSection> sections_;
    int current_ = -1;
    bool quiet_ = false;
    bool loaded_ = false;

    void Diagnostic(const char* fmt, const char* path, const std::string& line) const;
    void ParseLine(const char* path, const std::string& line, int& section);
};
