// table_file.cpp -- tab-separated rows, read safely.
#include "battle/table_file.h"

#include <cstring>

#include "platform/msgbox.h"
#include "util/fileio.h"
#include "util/numtext.h"

namespace {

// A space does not separate, so a field may hold several words.
bool IsSeparator(char c) { return c == '\t' || c == '\r' || c == '\n'; }

// A leading decimal number, as atoi / atof would take it.
bool HoldsNumber(std::string_view text, bool fraction) {
    // Skips blanks and one sign, and with `fraction` one point, then wants a digit. " -12x"
    // passes, "+.5" passes only as a fraction, "x12" does not.
    size_t i = 0;
    while (i < text.size() && HG_Util::IsBlank(text[i])) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (fraction && i < text.size() && text[i] == '.') ++i;
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

}  // namespace

// The fields are views into `line`, so they last only as long as its text does.
std::vector<std::string_view> split_table_fields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSeparator(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !IsSeparator(line[i])) ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

TableFile::~TableFile() {
    if (file_) std::fclose(file_);
}

bool TableFile::OpenHeadless(const std::string& path) {
    // The object may be opened again: the earlier file is closed and its path, line count and
    // version are forgotten.
    if (file_) std::fclose(file_);
    file_ = nullptr;
    path_ = path;
    line_ = 0;
    version_ = 0;
    fields_.clear();
    for (int attempt = 0; attempt < 3 && !file_; ++attempt)
        file_ = platform::OpenFile(path, "rb", platform::PathScope::Data);
    return file_ != nullptr;
}

bool TableFile::Open(const std::string& path) {
    if (!OpenHeadless(path)) return false;
    ReadLine();  // free text
    ReadLine();
    Split();
    version_ = fields_.empty() ? 0 : Int(0);
    ReadLine();  // column heads
    // Without this the version line's fields would pass for a row until NextRow is called.
    fields_.clear();
    return true;
}

bool TableFile::ReadLine() {
    char* buf = buffer_.data();
    int n = read_text_line(buf, kMaxLine + 1, file_);
    if (n == 0) return false;
    ++line_;
    if (buf[n - 1] != '\n' && n == kMaxLine) {
        // Longer than a line may be: the rest is dropped, not read as a row.
        Report("line longer than 10000 characters, the rest is ignored");
        // Reads on to the line's end, so that the next ReadLine starts at a true line and the line
        // count stays right.
        std::vector<char> rest(4096);
        while (int m = read_text_line(rest.data(), int(rest.size()), file_))
            if (rest[size_t(m) - 1] == '\n') break;
    }
    return true;
}

void TableFile::Split() {
    // The fields point into buffer_; the next ReadLine overwrites the text under them.
    fields_ = split_table_fields(std::string_view(buffer_.data()));
    bool reported = false;
    for (auto& f : fields_) {
        if (f.size() > size_t(kMaxField)) {
            f = f.substr(0, size_t(kMaxField));
            if (!reported) Report("field longer than 499 characters, cut");
            reported = true;
        }
    }
}

bool TableFile::NextRow() {
    while (file_ && ReadLine()) {
        Split();
        if (!fields_.empty()) return true;
    }
    fields_.clear();
    return false;
}

std::string_view TableFile::Text(int i) const {
    return i >= 0 && i < int(fields_.size()) ? fields_[size_t(i)] : std::string_view();
}

const char* TableFile::Number(int i, bool fraction, std::string& text) const {
    // A field view has no terminating null, so it is copied into the caller's string; the returned
    // pointer is good only while that string lives unchanged.
    text = std::string(Text(i));
    if (HoldsNumber(text, fraction)) return text.c_str();
    // A column missing at the end of a short row stays silent here; ExpectColumns reports the
    // whole row once.
    if (i < int(fields_.size())) {
        std::string msg = "column " + std::to_string(i) + " holds no number (\"" + text + "\"), read as 0";
        Report(msg.c_str());
    }
    return nullptr;
}

int32_t TableFile::Int(int i) const {
    std::string text;
    const char* n = Number(i, false, text);
    return n ? HG_Util::ParseInt(n) : 0;
}

float TableFile::Float(int i) const {
    std::string text;
    const char* n = Number(i, true, text);
    return n ? float(HG_Util::ParseDouble(n)) : 0.0f;
}

void TableFile::ExpectColumns(int columns) const {
    if (FieldCount() >= columns) return;
    std::string msg = std::to_string(FieldCount()) + " columns where " + std::to_string(columns) +
                      " are expected, the missing ones read as 0";
    Report(msg.c_str());
}

void TableFile::Report(const char* what) const {
    platform::DebugPrintf("load_game_databases() - %s:%d: %s\n", path_.c_str(), line_, what);
}
