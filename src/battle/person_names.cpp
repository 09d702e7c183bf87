// person_names.cpp -- the names files and the draw of a new man's name.
#include "battle/person_names.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/bound_state.h"
#include "battle/table_file.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "util/constants.h"
#include "util/fileio.h"
#include "util/numtext.h"
#include "util/random_draws.h"

namespace {

// Loaded once with the databases and shared by every battle.
NamesFile g_names[2];
constexpr int kNameMarks = PersonNameMarks::kCount;
// A draw that meets a name its side already carries draws again, this many
// times at most; then the next free name down the list is taken.
constexpr int kNameDraws = 64;

int draw_person_name(int count) { return int(counted_kit_random() % uint32_t(count)) + 1; }

// The first name after k (wrapping) that the side does not carry; k itself
// when the side carries every name a draw can reach.
int next_free_person_name(int side, int k, int count) {
    const int reach = std::min(count, kNameMarks - 1);
    for (int step = 1; step <= reach; ++step) {
        const int next = (k - 1 + step) % reach + 1;
        if (!person_name_marks().used[side][next]) return next;
    }
    return k;
}

}  // namespace

void read_person_names(int side, const char* file) {
    NamesFile& n = g_names[side];
    n = NamesFile{};
    FILE* f = platform::OpenFile(std::string(DataBaseFolder) + file, "rb", platform::PathScope::Data);
    if (!f) {
        platform::DebugPrintf("load_game_databases() - %s%s: no names file, new units are \"Unknown\"\n", DataBaseFolder, file);
        return;
    }
    std::vector<char> line(TableFile::kMaxLine + 1);
    n.loaded = true;
    if (read_text_line(line.data(), int(line.size()), f) > 0) n.count = HG_Util::ParseInt(line.data());
    while (read_text_line(line.data(), int(line.size()), f) > 0 && line[0] != '\n') {
        auto fields = split_table_fields(line.data());
        std::string name = fields.empty() ? std::string() : std::string(fields[0].substr(0, 25));
        n.names.push_back(name);
    }
    std::fclose(f);
}

std::string pick_person_name(int side) {
    if (side < 0 || side > 1) return "Unknown";
    const NamesFile& n = g_names[side];
    // A missing or empty list draws nothing: there is no name to draw from.
    if (!n.loaded || n.count <= 0) return "Unknown";
    bool (&used)[kNameMarks] = person_name_marks().used[side];
    int k = draw_person_name(n.count);
    // No two men of a side share a name: draw again while the name is taken.
    for (int draws = 1; draws < kNameDraws && used[k]; ++draws) k = draw_person_name(n.count);
    if (used[k]) k = next_free_person_name(side, k, n.count);
    used[k] = true;
    if (n.names.empty()) return "Unknown";
    // A count above the names present gives the last name the file holds.
    return k <= int(n.names.size()) ? n.names[size_t(k) - 1] : n.names.back();
}

void clear_person_name_marks() {
    auto& used = person_name_marks().used;
    std::memset(used, 0, sizeof used);
}

void mark_person_name(int side, const std::string& name) {
    if (side < 0 || side > 1) return;
    const std::vector<std::string>& names = g_names[side].names;
    // The first name of the list that reads the same, as a draw of it would mark.
    const auto at = std::find(names.begin(), names.end(), name);
    const size_t k = size_t(at - names.begin()) + 1;
    if (at != names.end() && k < size_t(kNameMarks)) person_name_marks().used[side][k] = true;
}

const NamesFile& names_file(int side) { return g_names[side < 0 || side > 1 ? 0 : side]; }
