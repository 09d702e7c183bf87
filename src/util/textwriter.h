// textwriter.h -- the writer of the key = value text files.
//
// Writes the forms ParserClass reads, one flushed line per call. Whatever it
// writes reads back: a quoted text never holds a double quote or a line
// break, and no line is longer than the reader's line buffer.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/paths.h"

class TextWriterClass {
public:
    TextWriterClass() = default;
    explicit TextWriterClass(std::string_view path, platform::PathScope scope = platform::PathScope::Program);
    ~TextWriterClass();
    TextWriterClass(const TextWriterClass&) = delete;
    TextWriterClass& operator=(const TextWriterClass&) = delete;

    void SetPath(std::string_view path, platform::PathScope scope = platform::PathScope::Program);
    // Creates or truncates the file. False when it did not open: the writers
    // then write nothing.
    bool Open();
    bool Open(std::string_view path, platform::PathScope scope = platform::PathScope::Program);
    // Writes the lines into *out instead of a file (appended; not owned),
    // for files that are written whole once complete.
    void OpenMemory(std::string* out);
    // Closes the file; true when it was open and every line was written.
    bool Close();
    bool IsOpen() const { return file_ != nullptr || memory_ != nullptr; }

    void WriteSection(std::string_view name);                    // [name]
    void WriteInt(std::string_view key, int value);              // key = 5
    void WriteVector(std::string_view key, float x, float y, float z);  // key = <x y z>, %g
    void WriteString(std::string_view key, std::string_view text);       // key = "text"
    void WriteComment(std::string_view text);                    // # text
    void WriteBlankLine();

private:
    std::string path_;
    platform::PathScope scope_ = platform::PathScope::Program;
    FILE* file_ = nullptr;
    std::string* memory_ = nullptr;
    bool failed_ = false;

    void WriteLine(std::string line);
};
