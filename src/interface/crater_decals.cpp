// crater_decals.cpp -- the craters drawn.
#include "interface/crater_decals.h"

#include "battle/battle_view.h"
#include "battle/shell_holes.h"
#include "platform/kit/engine.h"
#include "world/math_helpers.h"

ShellHoleDecals* g_shell_hole_decals = nullptr;

namespace {

constexpr MaskedTextures::Name kCraterNames[ShellHole::kTextures] = {
    {"Blast_A", "Blast_A_Mask"}, {"Blast_B", "Blast_B_Mask"}, {"Blast_C", "Blast_C_Mask"},
    {"Burn_a", "burn_a_Mask"},   {"Burn_a", "burn_a_Mask"},
};

}  // namespace

ShellHoleDecals::ShellHoleDecals() : Renderable(kPriority, "ShellHole"), textures_(kCraterNames, ShellHole::kTextures) {}

ShellHoleDecals::~ShellHoleDecals() {
    if (g_shell_hole_decals == this) g_shell_hole_decals = nullptr;
}

void ShellHoleDecals::Render() {
    const ShellHole* table = battle_view().Craters();
    gfx::Device* dev = kit::EngineDevice();
    if (!dev || !battle_view().Loaded() || !table || table->Count() == 0) return;
    // Craters never move and none goes before the battle does: the batch is
    // laid again only when the table changed.
    if (table->Serial() != batch_serial_ || table->Count() != batch_count_) {
        batch_.Clear();
        for (int i = 0; i < ShellHole::kMaxHoles; ++i) {
            const ShellHole::Hole& h = table->At(i);
            if (!h.in_use) continue;
            const KitV3d at{h.position[0], h.position[1], h.position[2]};
            batch_.Add(GroundQuadMatrix({h.size, 1.0f, h.size}, h.rotation, at), textures_.TileOf(h.texture));
        }
        batch_serial_ = table->Serial();
        batch_count_ = table->Count();
    }
    if (batch_.Empty()) return;
    // Those in view in one draw, in the table's order.
    OverlayPass pass(dev);
    pass.SetAdditive(false);
    pass.SetTexture(textures_.AtlasSurface());
    batch_.DrawVisible(pass, dev);
}
