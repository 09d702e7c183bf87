// world_plan.cpp -- encoding a plan as a world file.
#include "hgcontent/world_plan.h"

#include <algorithm>
#include <cmath>

namespace worldgen {

namespace {

// Writes the land chunk's body in one forward pass: size, height field, patches row by row, then
// the texture block. It notes positions in `layout` as it reaches them, so each must be read
// before the bytes it marks are written.
void PutLand(const Plan& plan, wld::WorldWriter* w, Layout* layout) {
    const int points = plan.HeightPoints();
    w->PutInt(plan.patches);
    w->PutInt(plan.patches);
    wld::HeightFieldRecord hf;
    hf.width = hf.depth = points;
    w->Put(hf);
    // The byte count comes from the vector, not from `points`, so heights must hold exactly points
    // x points floats: 37 x 37 = 1369 for two patches a side.
    w->PutBytes(plan.heights.data(), plan.heights.size() * 4);
    // Each step has to divide the 18 cells of a patch side; otherwise the cell loops in PatchMesh
    // would stop short and leave a strip bare.
    static const int kSteps[wld::kLevels] = {1, 2, 3};
    for (int row = 0; row < plan.patches; ++row) {
        for (int column = 0; column < plan.patches; ++column) {
            if (row == 0 && column == 0) layout->first_patch = w->Position();
            std::vector<wld::StoredVertex> v[wld::kLevels];
            std::vector<uint16_t> ix[wld::kLevels];
            wld::PatchHeadRecord head;
            head.column = column;
            head.row = row;
            // All levels are meshed before anything is written, because the head in front of them
            // carries their vertex and index counts.
            for (int l = 0; l < wld::kLevels; ++l) {
                PatchMesh(plan, column, row, kSteps[l], &v[l], &ix[l]);
                head.vertex_count[l] = int32_t(v[l].size());
                head.index_count[l] = int32_t(ix[l].size());
            }
            // Level 0 holds every point of the patch and the coarser levels pick from the same
            // points, so its height range bounds them too.
            float lo = v[0][0].position[1], hi = lo;
            for (const wld::StoredVertex& s : v[0]) lo = std::fmin(lo, s.position[1]), hi = std::fmax(hi, s.position[1]);
            const float x0 = float(column) * wld::kPatchSize, z0 = float(row) * wld::kPatchSize;
            const float box[6] = {x0, lo, z0, x0 + wld::kPatchSize, hi, z0 + wld::kPatchSize};
            std::copy(box, box + 6, head.box);
            w->Put(head);
            for (int l = 0; l < wld::kLevels; ++l) {
                w->PutBytes(v[l].data(), v[l].size() * sizeof(wld::StoredVertex));
                w->PutBytes(ix[l].data(), ix[l].size() * 2);
            }
            wld::PatchTailRecord tail;
            tail.origin[0] = x0;
            tail.origin[2] = z0;
            // Textures are matched to patches by position, so they must be stored row by row: with
            // two patches a side, row 1, column 0 takes texture 2. -1 marks a plan without
            // textures.
            tail.texture = plan.textures.empty() ? -1 : row * plan.patches + column;
            w->Put(tail);
        }
    }
    // The texture block: the table with offsets from its first byte, then
    // the textures entry by entry, level by level.
    const size_t base = w->Position();
    layout->texture_block = base;
    w->PutInt(int32_t(plan.textures.size()));
    // The count word takes 4 bytes and each table entry 16 (an index and three offsets), so with
    // four textures the first one starts at byte 68.
    int32_t offset = int32_t(4 + 16 * plan.textures.size());
    for (size_t e = 0; e < plan.textures.size(); ++e) {
        wld::LandTextureRecord r;
        r.index = int32_t(e);
        for (int l = 0; l < wld::kLevels; ++l) {
            r.offset[l] = offset;
            const StoredTexture& t = plan.textures[e][size_t(l)];
            // Must match what the loop below writes: 8 bytes of width and height, then 2 a pixel,
            // so 64 x 64 takes 8200. A pixel vector of another size, or an entry without exactly
            // kLevels levels, would put the later offsets out.
            offset += 8 + 2 * t.width * t.height;
        }
        w->Put(r);
    }
    for (const std::vector<StoredTexture>& levels : plan.textures) {
        for (const StoredTexture& t : levels) {
            wld::StoredTextureRecord r;
            r.width = t.width;
            r.height = t.height;
            w->Put(r);
            w->PutBytes(t.pixels.data(), t.pixels.size() * 2);
        }
    }
}

void PutPlaced(wld::WorldWriter* w, const std::vector<wld::PlacedObjectRecord>& records) {
    w->PutInt(int32_t(records.size()));
    for (const wld::PlacedObjectRecord& r : records) w->Put(r);
}

}  // namespace

// Numbers the points the level keeps, then walks the coarse cells and triangulates each one's
// outline. Whatever the two output vectors held is replaced.
void PatchMesh(const Plan& plan, int column, int row, int step, std::vector<wld::StoredVertex>* vertices,
               std::vector<uint16_t>* indices) {
    constexpr int kSide = wld::kPatchCells + 1;
    const int points = plan.HeightPoints();
    vertices->clear();
    indices->clear();
    // The level's points: every step-th point, and every point of the border.
    auto kept = [&](int i, int j) {
        return (i % step == 0 && j % step == 0) || i == 0 || j == 0 || i == kSide - 1 || j == kSide - 1;
    };
    // Vertex number of each patch point, -1 where the level drops it. Steps 1, 2 and 3 keep 361,
    // 136 and 97 points, well within 16-bit indices.
    int index[kSide][kSide];
    for (int j = 0; j < kSide; ++j) {
        for (int i = 0; i < kSide; ++i) {
            index[j][i] = -1;
            if (!kept(i, j)) continue;
            index[j][i] = int(vertices->size());
            // Points are looked up in the whole world's grid, so patches sharing a border compute
            // the same position and normal there. Slopes use the full-resolution neighbours
            // whatever the step.
            const int gi = column * wld::kPatchCells + i, gj = row * wld::kPatchCells + j;
            // The slope from the neighbouring points (one-sided at the edges).
            const int il = gi > 0 ? gi - 1 : gi, ir = gi < points - 1 ? gi + 1 : gi;
            const int jl = gj > 0 ? gj - 1 : gj, jr = gj < points - 1 ? gj + 1 : gj;
            const float sx = (plan.Height(ir, gj) - plan.Height(il, gj)) / (float(ir - il) * wld::kCellSize);
            const float sz = (plan.Height(gi, jr) - plan.Height(gi, jl)) / (float(jr - jl) * wld::kCellSize);
            // The upward normal of a height surface is (-sx, 1, -sz) scaled to length 1; a slope
            // of 1 along x gives about (-0.71, 0.71, 0).
            const float len = std::sqrt(sx * sx + 1.0f + sz * sz);
            wld::StoredVertex v;
            v.position[0] = float(gi) * wld::kCellSize;
            v.position[1] = plan.Height(gi, gj);
            v.position[2] = float(gj) * wld::kCellSize;
            v.normal[0] = -sx / len;
            v.normal[1] = 1.0f / len;
            v.normal[2] = -sz / len;
            vertices->push_back(v);
        }
    }
    // A triangle, turned to face up (counter-clockwise seen from above).
    auto triangle = [&](int a, int b, int c) {
        const float* pa = (*vertices)[size_t(a)].position;
        const float* pb = (*vertices)[size_t(b)].position;
        const float* pc = (*vertices)[size_t(c)].position;
        // The y part of the cross product (b - a) x (c - a): positive when the triangle already
        // faces up, negative when b and c must change places.
        const float up = (pb[2] - pa[2]) * (pc[0] - pa[0]) - (pb[0] - pa[0]) * (pc[2] - pa[2]);
        if (up < 0.0f) std::swap(b, c);
        const uint16_t t[3] = {uint16_t(a), uint16_t(b), uint16_t(c)};
        indices->insert(indices->end(), t, t + 3);
    };
    for (int j0 = 0; j0 + step < kSide; j0 += step) {
        for (int i0 = 0; i0 + step < kSide; i0 += step) {
            const int i1 = i0 + step, j1 = j0 + step;
            // The cell's outline, with every border point on its border edges.
            std::vector<int> outline;
            // Each run stops before its far corner, which the next run adds, so no corner appears
            // twice. Dropped points are skipped.
            for (int i = i0; i < i1; ++i) if (index[j0][i] >= 0) outline.push_back(index[j0][i]);
            for (int j = j0; j < j1; ++j) if (index[j][i1] >= 0) outline.push_back(index[j][i1]);
            for (int i = i1; i > i0; --i) if (index[j1][i] >= 0) outline.push_back(index[j1][i]);
            for (int j = j1; j > j0; --j) if (index[j][i0] >= 0) outline.push_back(index[j][i0]);
            const int a = index[j0][i0], b = index[j0][i1], c = index[j1][i0], d = index[j1][i1];
            // True for every cell of level 0 and for coarser cells away from the border.
            if (outline.size() == 4) {
                // Split along the diagonal the height field uses.
                triangle(a, c, d);
                triangle(a, d, b);
                continue;
            }
            // A fan from a corner off the border: it sees the whole outline.
            const bool inner_i0 = i0 != 0, inner_j0 = j0 != 0;
            // The apex must touch no border edge, or fan triangles along that edge would have no
            // area. At step 2 the corner cell at (0, 0) has six outline points and fans from d
            // into four triangles.
            const int apex = inner_i0 ? (inner_j0 ? a : c) : (inner_j0 ? b : d);
            const auto at = std::find(outline.begin(), outline.end(), apex);
            std::rotate(outline.begin(), at, outline.end());
            for (size_t k = 1; k + 1 < outline.size(); ++k) triangle(apex, outline[k], outline[k + 1]);
        }
    }
}

std::vector<uint8_t> Encode(const Plan& plan, Layout* layout) {
    Layout scratch;
    // Lets the rest record positions without testing for null.
    if (!layout) layout = &scratch;
    wld::WorldWriter w;
    w.BeginChunk(wld::kHeaderChunk);
    wld::HeaderRecord header;
    header.version = plan.version;
    w.Put(header);
    w.EndChunk(false);

    w.BeginChunk(wld::kSettingsChunk);
    w.Put(plan.settings);
    w.EndChunk();

    // Taken before BeginChunk, so that it marks the chunk's type word and not its contents.
    layout->land = w.Position();
    w.BeginChunk(wld::kLandChunk);
    PutLand(plan, &w, layout);
    w.EndChunk();

    layout->grid = w.Position();
    w.BeginChunk(wld::kElementGridChunk);
    wld::ElementGridRecord grid;
    grid.width = grid.height = plan.grid;
    w.Put(grid);
    w.PutBytes(plan.cells.data(), plan.cells.size());
    w.EndChunk();

    w.BeginChunk(wld::kLightsChunk);
    w.Put(plan.lights_head);
    for (const wld::LightRecord& l : plan.lights) w.Put(l);
    w.EndChunk();

    // One chunk for each divider, so a plan without any writes none, while the trees chunk below
    // is written even with a count of zero.
    for (const Divider& d : plan.dividers) {
        w.BeginChunk(wld::kDividerChunk);
        w.Put(d.head);
        w.PutInt(int32_t(d.points.size()));
        for (const wld::DividerPointRecord& p : d.points) w.Put(p);
        w.EndChunk();
    }

    w.BeginChunk(wld::kTreesChunk);
    w.PutInt(int32_t(plan.trees.size()));
    for (const wld::TreeRecord& t : plan.trees) w.Put(t);
    w.EndChunk();

    layout->buildings = w.Position();
    w.BeginChunk(wld::kBuildingsChunk);
    PutPlaced(&w, plan.buildings);
    w.EndChunk();

    w.BeginChunk(wld::kStaticObjectsChunk);
    PutPlaced(&w, plan.static_objects);
    w.EndChunk();

    layout->end = w.Position();
    w.End();
    return w.Take();
}

}  // namespace worldgen
