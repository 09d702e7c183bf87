// editor_local.h -- what the editor's sources share.
#pragma once
#include <cstdio>
#include <string>

namespace editor_local {

// The strategic map's cells a side.
inline constexpr int kGridCells = 36;

inline std::string Number(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

}  // namespace editor_local
