// skirt.h -- the scenery round the playable map: a grass apron under and
// around it and low hills farther out, so the terrain does not end in empty
// space.
//
// Four models, modelled lying down (their ground the x-y plane, up along
// +z), flattened into static meshes and drawn turned a quarter about x and
// moved to the map's centre. One skirt exists from start-up to shutdown. It
// is hidden while the world named kSkirtlessWorld is loaded and shown for
// every other (LoadEnvironment decides before it opens the file); the
// console's skirt command toggles it. The hidden flag is the environment's,
// so the loader and the console need no skirt to set it.
#pragma once
#include <memory>

#include "util/refptr.h"
#include "util/texture.h"
#include "world/math_helpers.h"
#include "world/registry.h"
#include "world/static_mesh.h"

class SkirtClass : public Renderable {
public:
    static constexpr int kPieces = 4;
    static constexpr unsigned kTextureFlags = 10;  // kept, black transparent (one-bit alpha)
    static const char* const kModels[kPieces];
    static const char* const kTextures[kPieces];

    // Reads the four models through the world's model reader; a piece whose
    // model does not read stays empty and gets no texture. Shown.
    SkirtClass();
    ~SkirtClass() override;

    void Hide();
    void Show();
    bool IsHidden() const;

    // Nothing while hidden, not even a state change.
    void Render() override;

    const StaticMesh* Piece(int i) const { return pieces_[i].get(); }
    HG_Util::Texture* PieceTexture(int i) const { return textures_[i].Get(); }
    // The skirt's world matrix: a quarter turn about x, then the map's centre
    // (the origin without a land).
    static DeviceMatrix Placement();

private:
    std::unique_ptr<StaticMesh> pieces_[kPieces];
    RefPtr<HG_Util::Texture> textures_[kPieces];
};
