// table_writer.cpp -- tab-separated database files.
#include "hgcontent/table_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "util/numtext.h"

// Collects checked rows in memory and writes them out as one tab-separated file. A single refused
// row sets a flag that is not cleared, and Save then writes nothing, so a caller may ignore
// AddRow's result and still learn of the failure from Save. Save hands the finished text to
// WriteTextFile, which passes failures to ReportWriteFailure.
TableWriter::TableWriter(std::string title, std::vector<std::string> heads)
    : title_(std::move(title)), heads_(std::move(heads)) {}

bool TableWriter::AddRow(const std::vector<std::string>& fields) {
    bool ok = fields.size() == heads_.size();
    for (const std::string& f : fields)
        if (f.empty() || f.find_first_of("\t\r\n") != std::string::npos || f.size() > 499) ok = false;
    if (!ok) {
        std::fprintf(stderr, "hgcontent: %s: bad row \"%s\"\n", title_.c_str(),
                     fields.empty() ? "" : fields[0].c_str());
        refused_ = true;
        return false;
    }
    rows_.push_back(fields);
    return true;
}

bool TableWriter::Save(const std::string& path) const {
    if (refused_) return false;
    auto line = [](const std::vector<std::string>& fields) {
        std::string out;
        // The tab goes before every field but the first, so no line ends in one.
        for (size_t i = 0; i < fields.size(); ++i) out += (i ? "\t" : "") + fields[i];
        return out + "\n";
    };
    std::string text = title_ + "\n0\tversion\n" + line(heads_);
    for (const auto& r : rows_) text += line(r);
    return WriteTextFile(path, text);
}

std::string Num(int64_t v) { return std::to_string(v); }

std::string Flt(double v) {
    char buf[32];
    HG_Util::FormatG6(v, buf, sizeof(buf));
    return buf;
}

bool WriteTextFile(const std::string& path, const std::string& text) {
    // Cleared so that ReportWriteFailure does not print a reason left over from an earlier call.
    errno = 0;
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Closing flushes buffered bytes and can fail after a good fwrite. It stands first in the
    // condition so the file is closed after a short write too.
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok) ReportWriteFailure(path);
    return ok;
}

void ReportWriteFailure(const std::string& path) {
    // A full disk fails every file that follows: name the first few, with the
    // reason, rather than thousands.
    static int reported = 0;
    // The count runs over the whole process: calls 1 to 20 name their file, call 21 prints the
    // notice, later ones are silent.
    if (++reported > 20) {
        if (reported == 21) std::fprintf(stderr, "hgcontent: further files that cannot be written go unnamed\n");
        return;
    }
    if (errno) std::fprintf(stderr, "hgcontent: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    else std::fprintf(stderr, "hgcontent: cannot write %s\n", path.c_str());
}
