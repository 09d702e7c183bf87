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
//
// Round the map's edge it draws a hedge just outside the ground, standing
// from the apron to a little above the edge's height: the map's own hedges
// run into it rather than stopping in the open, and the step from the map
// down to the apron is hidden. It follows the loaded land (size and edge
// heights) and, as the rest of the skirt, is only drawn.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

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
    // The border hedge as the last frame drew it (empty without a land).
    const std::vector<StaticMeshVertex>& BorderVertices() const { return border_; }
    static constexpr float kBorderHeight = 2.4f;     // above the map's edge
    static constexpr float kBorderThickness = 2.0f;  // outward from the edge
    HG_Util::Texture* PieceTexture(int i) const { return textures_[i].Get(); }
    // The skirt's world matrix: a quarter turn about x, then the map's centre
    // (the origin without a land).
    static DeviceMatrix Placement();

    // Builds the border again when the land's size or edge heights changed
    // (each frame calls it; it costs a few height lookups when nothing did).
    void FollowLand();

private:

    std::unique_ptr<StaticMesh> pieces_[kPieces];
    RefPtr<HG_Util::Texture> textures_[kPieces];
    RefPtr<HG_Util::Texture> hedge_;
    std::vector<StaticMeshVertex> border_;
    std::vector<uint16_t> border_indices_;
    std::vector<float> border_key_;  // the land's size and sampled edge heights it was built for
};
