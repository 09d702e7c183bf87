// table_writer.h -- writes the tab-separated database files.
//
// Line 1 is a title, line 2 the version (0), line 3 the column heads, then
// one row per line. The game's reader splits on runs of tabs, so an empty
// field would shift every later column: the writer refuses empty fields,
// fields holding a separator and rows of the wrong width.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TableWriter {
public:
    TableWriter(std::string title, std::vector<std::string> heads);

    // Adds a row; false (and the row is dropped) when it breaks the rules.
    bool AddRow(const std::vector<std::string>& fields);
    // Writes the file; false when a row was refused or the file cannot be written.
    bool Save(const std::string& path) const;
    int Columns() const { return int(heads_.size()); }

private:
    std::string title_;
    std::vector<std::string> heads_;
    std::vector<std::vector<std::string>> rows_;
    bool refused_ = false;
};

// Text of numbers as the tables hold them.
std::string Num(int64_t v);
// A float with up to six significant digits, the same on every machine.
std::string Flt(double v);

// Writes bytes to a file; false, said on stderr with the reason, when it
// cannot.
bool WriteTextFile(const std::string& path, const std::string& text);
// Says on stderr that `path` could not be written, with errno's reason.
void ReportWriteFailure(const std::string& path);
