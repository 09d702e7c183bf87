// Any bytes as a database file: every row and field reads without a read
// outside the line, and no field is longer than a field may be.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "battle/table_file.h"
#include "platform/msgbox.h"
#include "platform/paths.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string dir = [] {
        platform::SetDebugHook([](const char*) {});
        std::string d = (std::filesystem::temp_directory_path() / "hedgerow_fuzz_table_rows").string();
        platform::MakeFolders(d);
        platform::SetDataFolder(d);
        return d;
    }();
    FILE* f = std::fopen((dir + "/rows.txt").c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    TableFile table;
    Check(table.Open("rows.txt"));
    int64_t sum = table.Version();
    while (table.NextRow()) {
        Check(table.FieldCount() > 0);
        for (int i = 0; i <= table.FieldCount(); ++i) {
            Check(table.Text(i).size() <= size_t(TableFile::kMaxField));
            sum += table.Int(i);
            sum += int64_t(table.Float(i) != 0.0f);
        }
    }
    return int(sum & 0);
}
