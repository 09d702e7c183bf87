// skirt.cpp -- the world skirt's pieces and drawing.
#include "world/skirt.h"

#include "platform/gfx/device.h"
#include "platform/kit/clump.h"
#include "world/environment.h"
#include "world/land_system.h"
#include "world/model_link.h"
#include "world/tick_priorities.h"
#include "world/world_format.h"

const char* const SkirtClass::kModels[kPieces] = {
    "models\\World\\world_skirt1.dff", "models\\World\\world_skirt2.dff", "models\\World\\world_skirt3.dff",
    "models\\World\\world_skirt4.dff"};
const char* const SkirtClass::kTextures[kPieces] = {"Textures\\skirt_grass.bmp", "skirt_h.bmp", "skirt_h.bmp",
                                                    "skirt_h.bmp"};

SkirtClass::SkirtClass() : Renderable(kRenderSkirt, "Skirt") {
    for (int i = 0; i < kPieces; ++i) {
        kit::Clump* clump = WorldModels().ReadModel(kModels[i]);
        if (!clump) continue;
        pieces_[i] = MakeStaticMesh(clump);
        clump->Destroy();
        textures_[i] = HG_Util::Texture::Load(kTextures[i], kTextureFlags);
    }
    if (pieces_[0]) pieces_[0]->SetNormals({0.0f, 0.0f, 1.0f});
    SetEnvironmentSkirtHidden(false);
}

SkirtClass::~SkirtClass() = default;

void SkirtClass::Hide() { SetEnvironmentSkirtHidden(true); }
void SkirtClass::Show() { SetEnvironmentSkirtHidden(false); }
bool SkirtClass::IsHidden() const { return EnvironmentSkirtHidden(); }

DeviceMatrix SkirtClass::Placement() {
    DeviceMatrix turn, move, out;
    MakeRotationXMatrix(&turn, 1.5707964f);
    KitV3d centre{0.0f, 0.0f, 0.0f};
    if (LandSystemClass* land = EnvironmentLand())
        centre = {float(land->PatchesX()) * wld::kPatchSize * 0.5f, 0.0f,
                  float(land->PatchesZ()) * wld::kPatchSize * 0.5f};
    MakeTranslationMatrix(&move, &centre);
    MultiplyMatrices(&out, &turn, &move);
    return out;
}

void SkirtClass::Render() {
    gfx::Device* dev = EnvironmentDevice();
    if (!dev || IsHidden()) return;
    BeginCutOutMeshes(dev);
    const gfx::Matrix4 saved = dev->GetTransform(gfx::TransformType::World);
    SetWorldMatrix(dev, Placement());
    for (int i = 0; i < kPieces; ++i) {
        if (!pieces_[i]) continue;
        // The hills share one texture: pieces 3 and 4 draw with piece 2's.
        if (i < 2) dev->SetTexture(0, textures_[i] ? textures_[i]->GetSurface() : nullptr);
        pieces_[i]->DrawGroup(dev, 0);
    }
    EndCutOutMeshes(dev);
    dev->SetTransform(gfx::TransformType::World, saved);
}
