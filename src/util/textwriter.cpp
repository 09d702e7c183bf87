// textwriter.cpp -- key = value lines that the reader reads back.
#include "util/textwriter.h"

#include "platform/msgbox.h"
#include "util/numtext.h"

namespace {

// The reader's line buffer: 998 characters, the line feed included.
constexpr size_t kMaxWrittenLine = 997;

}  // namespace

TextWriterClass::TextWriterClass(std::string_view path, platform::PathScope scope) { SetPath(path, scope); }

TextWriterClass::~TextWriterClass() { Close(); }

void TextWriterClass::SetPath(std::string_view path, platform::PathScope scope) {
    path_ = path;
    scope_ = scope;
}

// Any earlier output is closed first and its result dropped, so a caller who needs that result
// must call Close before opening again. An empty path counts as a failed open, with no reason in
// the message.
bool TextWriterClass::Open() {
    Close();
    failed_ = false;
    std::string why;
    file_ = path_.empty() ? nullptr : platform::OpenFile(path_, "w", scope_, &why);
    if (!file_) platform::DebugPrintf("TextWriterClass::Open() - Could not open file %s (%s)\n", path_.c_str(), why.c_str());
    return file_ != nullptr;
}

bool TextWriterClass::Open(std::string_view path, platform::PathScope scope) {
    SetPath(path, scope);
    return Open();
}

// Closing first keeps at most one of file_ and memory_ set. The string must stay alive until Close
// or the next open, since each line is appended through the pointer.
void TextWriterClass::OpenMemory(std::string* out) {
    Close();
    failed_ = false;
    memory_ = out;
}

bool TextWriterClass::Close() {
    // Only the pointer is let go; the text stays with the caller. Nothing sets failed_ on the
    // memory path, so this gives true.
    if (memory_) {
        memory_ = nullptr;
        return !failed_;
    }
    if (!file_) return false;
    // fclose stands first in the && so that the file is closed even after a failed write.
    bool ok = std::fclose(file_) == 0 && !failed_;
    file_ = nullptr;
    return ok;
}

void TextWriterClass::WriteLine(std::string line) {
    if (!file_ && !memory_) return;
    // A line break inside a value would start a new line for the reader.
    bool changed = false;
    for (char& ch : line) {
        if (ch == '\n' || ch == '\r' || ch == '\0') {
            ch = ' ';
            changed = true;
        }
    }
    if (changed) platform::DebugPrintf("TextWriterClass::WriteLine() - Line break replaced: %.60s\n", line.c_str());
    if (line.size() > kMaxWrittenLine) {
        platform::DebugPrintf("TextWriterClass::WriteLine() - Line cut to %zu characters: %.60s\n", kMaxWrittenLine,
                              line.c_str());
        line.resize(kMaxWrittenLine);
    }
    // The feed is added after the cut, so the longest line is 997 + 1 = 998 characters, just what
    // the reader's buffer takes.
    line += '\n';
    if (memory_) {
        *memory_ += line;
        return;
    }
    // Flushing here makes a full disk show up at the line that hit it. failed_ then stays set
    // until the next open, and Close reports it.
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) failed_ = true;
}

void TextWriterClass::WriteSection(std::string_view name) { WriteLine("[" + std::string(name) + "]"); }

void TextWriterClass::WriteInt(std::string_view key, int value) {
    WriteLine(std::string(key) + " = " + std::to_string(value));
}

void TextWriterClass::WriteVector(std::string_view key, float x, float y, float z) {
    char a[32], b[32], c[32];
    HG_Util::FormatG6(x, a, sizeof(a));
    HG_Util::FormatG6(y, b, sizeof(b));
    HG_Util::FormatG6(z, c, sizeof(c));
    WriteLine(std::string(key) + " = <" + a + " " + b + " " + c + ">");
}

void TextWriterClass::WriteString(std::string_view key, std::string_view text) {
    // The reader ends a text at the next double quote and knows no escapes.
    std::string line = std::string(key) + " = \"" + std::string(text);
    // The text starts after the key and the four characters of ' = "'. With the key "name" the
    // opening quote is at index 7 and the scan starts at 8, so that quote is kept.
    for (size_t i = key.size() + 4; i < line.size(); ++i)
        if (line[i] == '"') line[i] = '\'';
    // A cut text keeps its closing quote.
    if (line.size() + 1 > kMaxWrittenLine) line.resize(kMaxWrittenLine - 1);
    // At most 996 characters get here, so with the quote the line is at most 997 and WriteLine
    // does not cut it.
    WriteLine(line + "\"");
}

void TextWriterClass::WriteComment(std::string_view text) { WriteLine("# " + std::string(text)); }

void TextWriterClass::WriteBlankLine() { WriteLine(std::string()); }
