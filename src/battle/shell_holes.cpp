// shell_holes.cpp -- the battle's decal table.
#include "battle/shell_holes.h"

#include "util/random_draws.h"

// Fills a fixed table of decals: an add takes the slot found by the add before it, then looks for
// the lowest free one.
uint32_t ShellHole::next_serial_ = 0;

int ShellHole::AddHole(const float position[3], int kind, float rotation, float size, bool blast) {
    if (count_ >= kMaxHoles) return -1;
    const int index = next_free_;
    Hole& h = holes_[index];
    for (int i = 0; i < 3; ++i) h.position[i] = position[i];
    if (!blast) h.texture = int(counted_kit_random() % 2u);
    else if (kind == 2) h.texture = 3 + int(counted_kit_random() % 2u);
    else h.texture = 2;
    h.rotation = rotation;
    h.size = size * kSizeScale;
    // Set before the scan below, which would otherwise find this same slot again.
    h.in_use = 1;
    next_free_ = 0;  // when the table has just become full
    for (int i = 0; i < kMaxHoles; ++i) {
        if (!holes_[i].in_use) {
            next_free_ = i;
            break;
        }
    }
    ++count_;
    return index;
}
