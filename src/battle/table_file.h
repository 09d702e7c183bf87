// table_file.h -- the reader of the tab-separated database files.
//
// Line 1 is free text, line 2 starts with the version number, line 3 holds
// the column heads; every further line is a row. Fields are separated by runs
// of tab, CR and LF, so a field is never empty (two adjacent tabs count as
// one and shift the later columns). Bad data never stops a load: a field that
// holds no number reads as 0, a short row leaves its missing columns 0, an
// empty line is skipped, and each of these is reported with the file and the
// line.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class TableFile {
public:
    static constexpr int kMaxLine = 10000;  // characters per line
    static constexpr int kMaxField = 499;   // characters per field

    TableFile() = default;
    ~TableFile();
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;

    // Opens a file of the data folder, tried 3 times; false when it does not
    // open, with no box: the reader says which table is missing, and the
    // battle it stops says so in the game's own box.
    bool Open(const std::string& path);
    // Opens a file without a header (the animation tables).
    bool OpenHeadless(const std::string& path);
    bool IsOpen() const { return file_ != nullptr; }

    // The version on line 2 (read by Open).
    int Version() const { return version_; }

    // The next line that holds a field; false at the end of the file.
    bool NextRow();
    int FieldCount() const { return int(fields_.size()); }
    // The text of field i, "" past the end of the row.
    std::string_view Text(int i) const;
    // Field i as a leading decimal integer / fraction; 0, with a diagnostic,
    // when it holds none or is missing.
    int32_t Int(int i) const;
    float Float(int i) const;
    // Reports when the row holds fewer than `columns` fields.
    void ExpectColumns(int columns) const;

    const std::string& Path() const { return path_; }
    int Line() const { return line_; }
    // "path:line: what" to the debug output.
    void Report(const char* what) const;

private:
    FILE* file_ = nullptr;
    std::string path_;
    int line_ = 0;
    int version_ = 0;
    std::vector<char> buffer_ = std::vector<char>(kMaxLine + 1);
    std::vector<std::string_view> fields_;

    bool ReadLine();
    void Split();
    // Field i as text when it starts with a number; else nullptr, reported
    // unless the field is missing (a short row is reported once, as such).
    const char* Number(int i, bool fraction, std::string& text) const;
};

// The fields of one line, split as the database files are split (for the
// names files, whose name is the first field of a line).
std::vector<std::string_view> split_table_fields(std::string_view line);
