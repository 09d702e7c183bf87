// fileio.cpp -- line reading, row counting and retried file routines.
#include "util/fileio.h"

#include <cstring>
#include <string>
#include <vector>

#include "util/error_box.h"

namespace {

// Reads text lines with CR LF turned into LF, counts table rows through that same reader, and
// opens and writes files with up to three tries. The box appears after the last try has failed, so
// a failed call shows one box. Its text passes through the shared error buffer and overwrites what
// was there.
void ShowFileError(const char* what, const char* path) {
    FormatErrorText("%s %s", what, path ? path : "");
    ShowErrorMessage(g_error_text);
}

}  // namespace

int read_text_line(char* buffer, int capacity, FILE* file) {
    if (!buffer || capacity <= 0) return 0;
    int n = 0;
    while (file && n < capacity - 1) {
        int c = std::getc(file);
        if (c == EOF) break;
        if (c == '\r') {
            int next = std::getc(file);
            // A CR without an LF stays in the line, and the byte read ahead goes back for the next
            // pass.
            if (next == '\n') c = '\n';
            else if (next != EOF) std::ungetc(next, file);
        }
        buffer[n++] = char(c);
        if (c == '\n') break;
    }
    buffer[n] = 0;
    // A NUL byte in the file shortens this length, and a line that starts with one returns 0 like
    // the end of the file.
    return int(std::strlen(buffer));
}

int count_table_rows(FILE* file) {
    if (!file) return 0;
    std::vector<char> line(10000);
    for (int i = 0; i < 3; ++i) read_text_line(line.data(), int(line.size()), file);
    // An empty line counts, as its line feed gives length 1; a line over 9999 characters counts
    // once for each piece read.
    int rows = 0;
    while (read_text_line(line.data(), int(line.size()), file) > 0) ++rows;
    std::rewind(file);
    return rows;
}

FILE* open_file_retry(const char* path, const char* mode, platform::PathScope scope) {
    if (path && mode) {
        for (int attempt = 0; attempt < 3; ++attempt)
            if (FILE* f = platform::OpenFile(path, mode, scope)) return f;
    }
    ShowFileError("Unable to open", path);
    return nullptr;
}

size_t write_file_retry(const void* data, size_t item_size, size_t item_count, FILE* file, const char* path) {
    // Counted in bytes, so a try that stopped inside an item goes on from there.
    size_t total = item_size * item_count, done = 0;
    if (file && data) {
        const char* bytes = static_cast<const char*>(data);
        for (int attempt = 0; attempt < 3 && done < total; ++attempt) {
            done += std::fwrite(bytes + done, 1, total - done, file);
            if (done < total) std::clearerr(file);
        }
    }
    if (done < total) ShowFileError("Unable to write to", path);
    // Whole items only: 10 bytes done of 4-byte items give 2.
    return item_size ? done / item_size : item_count;
}

long get_file_length(FILE* file) {
    if (!file || std::fseek(file, 0, SEEK_END) != 0) return 0;
    long n = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    return n < 0 ? 0 : n;
}
