// world_gen.cpp -- a world's plan from its recipe: the map painted (see
// world_paint.h and world_recipes.cpp), then its land textures, lights and
// settings; and the writing of every world with its cover map, jump and
// editor maps, skies, divider textures and the terrain's detail texture.
#include "hgcontent/world_gen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "battle/cover_map.h"
#include "battle/databases.h"
#include "battle/map_grid.h"
#include "hgcontent/battle_pictures.h"
#include "hgcontent/editor_pictures.h"
#include "hgcontent/table_writer.h"
#include "hgcontent/world_paint.h"
#include "hgcontent/world_textures.h"
#include "platform/kit/image.h"
#include "platform/paths.h"
#include "world/math_helpers.h"

namespace worldgen {

namespace {

struct RgbF {
    float r, g, b;
};

// The ground colour of each element.
RgbF Palette(int kind) {
    switch (kind) {
        case terrain::kOpenGround: return {122, 112, 80};
        case terrain::kShortGrass: return {96, 128, 60};
        case terrain::kLongGrass: return {112, 132, 64};
        case terrain::kPavedRoad: return {122, 118, 110};
        case terrain::kDirtTrack: return {142, 120, 88};
        case terrain::kSunkenLane: return {112, 96, 70};
        case terrain::kPloughedField: return {118, 92, 64};
        case terrain::kPasture: return {86, 124, 54};
        case terrain::kOrchard: return {92, 120, 58};
        case terrain::kLightWoods: return {72, 92, 48};
        case terrain::kDenseWoods: return {52, 68, 38};
        case terrain::kWoodsEdge: return {74, 96, 50};
        case terrain::kScrub: return {104, 112, 66};
        case terrain::kHedgerow: return {58, 82, 40};
        case terrain::kHedgerowGap: return {104, 112, 72};
        case terrain::kStoneWall: return {130, 126, 116};
        case terrain::kWoodenFence: return {110, 100, 80};
        case terrain::kWheatField: return {184, 162, 92};
        case terrain::kShallowStream: return {70, 92, 98};
        case terrain::kDeepWater: return {48, 70, 88};
        case terrain::kMarsh: return {86, 100, 72};
        case terrain::kStoneBridge: return {134, 128, 118};
        case terrain::kFarmyard: return {128, 112, 84};
        case terrain::kVillageStreet: return {128, 122, 112};
        case terrain::kVillageSquare: return {142, 134, 120};
        case terrain::kChurchyard: return {98, 124, 70};
        case terrain::kGraveyard: return {108, 116, 92};
        case terrain::kShellCraters: return {96, 84, 66};
        case terrain::kTrench: return {90, 74, 54};
        case terrain::kFoxholes: return {104, 92, 70};
        case terrain::kSandbagWall: return {150, 136, 104};
        case terrain::kBarbedWire: return {110, 104, 84};
        case terrain::kEmbankment: return {104, 112, 70};
        case terrain::kRailwayTrack: return {96, 90, 84};
        case terrain::kRockOutcrop: return {128, 124, 116};
        case terrain::kSteepSlope: return {118, 114, 90};
        case terrain::kBeachSand: return {194, 180, 140};
        case terrain::kDunes: return {176, 166, 120};
        case terrain::kGarden: return {84, 116, 56};
        case terrain::kHayField: return {160, 150, 86};
        case terrain::kPotatoField: return {96, 100, 56};
        case terrain::kFloodedField: return {80, 96, 92};
        case terrain::kDitch: return {84, 90, 60};
        case terrain::kBombCrater: return {80, 70, 56};
        case terrain::kBurntGround: return {70, 62, 52};
        case terrain::kBurntWoods: return {60, 56, 46};
        case terrain::kTankDitch: return {98, 86, 66};
        case terrain::kRubble: return {120, 114, 104};
        case terrain::kBocageBank: return {62, 78, 42};
        default: return {112, 106, 98};  // building floors
    }
}

// ---- textures, lights, settings ---------------------------------------------

struct Colour8 {
    int r, g, b;
};

uint16_t To565(const Colour8& c) {
    const int r = (std::clamp(c.r, 0, 255) * 31 + 127) / 255;
    const int g = (std::clamp(c.g, 0, 255) * 63 + 127) / 255;
    const int b = (std::clamp(c.b, 0, 255) * 31 + 127) / 255;
    return uint16_t(r << 11 | g << 5 | b);
}

// The ground colour at a point: the four nearest cells' colours blended,
// with the grain of each kind of ground and broad variation across fields.
RgbF GroundColour(Map& m, float x, float z) {
    const float gx = x / kGridCell - 0.5f, gz = z / kGridCell - 0.5f;
    const int x0 = std::clamp(int(std::floor(gx)), 0, m.n - 1), z0 = std::clamp(int(std::floor(gz)), 0, m.n - 1);
    const int x1 = std::min(x0 + 1, m.n - 1), z1 = std::min(z0 + 1, m.n - 1);
    const float fx = std::clamp(gx - float(x0), 0.0f, 1.0f), fz = std::clamp(gz - float(z0), 0.0f, 1.0f);
    const uint32_t seed = m.spec.seed;
    auto cell = [&](int cx, int cz) {
        const int k = m.Kind(cx, cz);
        RgbF c = Palette(k);
        const uint16_t f = m.field[size_t(cz) * size_t(m.n) + size_t(cx)];
        float shade = 1.0f + (Unit(Hash(f, 7, seed)) - 0.5f) * 0.16f;
        if (k == terrain::kPloughedField || k == terrain::kWheatField || k == terrain::kPotatoField ||
            k == terrain::kHayField) {
            // Furrows along one of eight directions, the field's own.
            static const float kDirection[8][2] = {{1.0f, 0.0f},         {0.9238795f, 0.3826834f},
                                                   {0.7071068f, 0.7071068f}, {0.3826834f, 0.9238795f},
                                                   {0.0f, 1.0f},         {-0.3826834f, 0.9238795f},
                                                   {-0.7071068f, 0.7071068f}, {-0.9238795f, 0.3826834f}};
            const float* dir = kDirection[Hash(f, 3, seed) & 7u];
            const float along = x * dir[0] + z * dir[1];
            const float phase = along * 0.55f - std::floor(along * 0.55f);
            shade *= phase < 0.5f ? 0.9f : 1.06f;
        }
        return RgbF{c.r * shade, c.g * shade, c.b * shade};
    };
    const RgbF a = cell(x0, z0), b = cell(x1, z0), c = cell(x0, z1), d = cell(x1, z1);
    auto mix = [&](float p, float q, float r, float s) {
        const float top = p + (q - p) * fx, bottom = r + (s - r) * fx;
        return top + (bottom - top) * fz;
    };
    RgbF out{mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b)};
    const float grain = 1.0f + (Noise(x, z, 1.6f, seed + 11) - 0.5f) * 0.22f +
                        (Noise(x, z, 7.0f, seed + 12) - 0.5f) * 0.14f + (Noise(x, z, 45.0f, seed + 13) - 0.5f) * 0.12f;
    return {out.r * grain, out.g * grain, out.b * grain};
}

// The textures of a patch, level by level. Edge texels sit on the patch's
// border, so two neighbours' textures agree where they meet; each texel
// averages the ground over its own spacing (more samples at coarser levels).
std::vector<StoredTexture> PatchTextures(Map& m, int column, int row, int size) {
    std::vector<StoredTexture> levels;
    for (int l = 0, s = size; l < wld::kLevels; ++l, s = std::max(1, s / 2)) {
        const float spacing = wld::kPatchSize / float(std::max(1, s - 1));
        const int n = 1 << l;
        StoredTexture t;
        t.width = t.height = s;
        for (int y = 0; y < s; ++y) {
            for (int x = 0; x < s; ++x) {
                RgbF sum{0, 0, 0};
                for (int sy = 0; sy < n; ++sy) {
                    for (int sx = 0; sx < n; ++sx) {
                        const float ox = ((float(sx) + 0.5f) / float(n) - 0.5f) * spacing;
                        const float oz = ((float(sy) + 0.5f) / float(n) - 0.5f) * spacing;
                        const RgbF c = GroundColour(m, float(column) * wld::kPatchSize + float(x) * spacing + ox,
                                                   float(row) * wld::kPatchSize + float(y) * spacing + oz);
                        sum.r += c.r, sum.g += c.g, sum.b += c.b;
                    }
                }
                const float k = 1.0f / float(n * n);
                t.pixels.push_back(To565({int(sum.r * k + 0.5f), int(sum.g * k + 0.5f), int(sum.b * k + 0.5f)}));
            }
        }
        levels.push_back(std::move(t));
    }
    return levels;
}

void SetAtmosphere(Plan* plan, const worldgen::Atmosphere& a) {
    wld::SettingsRecord& s = plan->settings;
    for (int i = 0; i < 3; ++i) {
        s.ambient[i] = a.ambient;
        s.sun[i] = a.sun[i];
        s.fog[i] = a.fog[i];
    }
    s.sun_direction_x = a.sun_direction[0];
    s.sun_direction_z = a.sun_direction[1];
    s.fog_start = a.fog_start;
    s.fog_end = a.fog_end;
    wld::SetFieldText(s.sky, worldtex::SkyPath(a.sky.cloud));
    wld::SetFieldText(s.background, worldtex::SkyPath(a.sky.background));
    wld::SetFieldText(s.horizon, worldtex::SkyPath(a.sky.horizon));

    plan->lights.assign(wld::kLightRecords, wld::LightRecord{});
    for (wld::LightRecord& l : plan->lights) wld::SetFieldText(l.name, "UnNamed");
    const float dx = a.sun_direction[0], dz = a.sun_direction[1];
    const float len = std::sqrt(dx * dx + 1.0f + dz * dz);
    wld::LightRecord& sun = plan->lights[0];
    wld::SetFieldText(sun.name, "Sun");
    sun.enabled = sun.in_world = 1;
    sun.kind = 3;
    sun.range = 2000.0f;
    const float sun_colour[4] = {a.sun[0], a.sun[1], a.sun[2], 1.0f};
    std::copy(sun_colour, sun_colour + 4, sun.diffuse);
    const float sun_dir[3] = {dx / len, -1.0f / len, dz / len};
    std::copy(sun_dir, sun_dir + 3, sun.direction);
    sun.attenuation[0] = 1.0f;
    // A weak sky light from the other side keeps the shaded slopes readable.
    wld::LightRecord& fill = plan->lights[1];
    wld::SetFieldText(fill.name, "Sky");
    fill.enabled = fill.in_world = 1;
    fill.kind = 3;
    fill.range = 2000.0f;
    const float fill_colour[4] = {a.sun[0] * 0.22f, a.sun[1] * 0.24f, a.sun[2] * 0.3f, 1.0f};
    std::copy(fill_colour, fill_colour + 4, fill.diffuse);
    const float fill_dir[3] = {-dx / len, -0.6f, -dz / len};
    std::copy(fill_dir, fill_dir + 3, fill.direction);
    fill.attenuation[0] = 1.0f;
    plan->lights_head.count = 2;
    const float ambient[4] = {a.ambient, a.ambient, a.ambient, 1.0f};
    std::copy(ambient, ambient + 4, plan->lights_head.ambient);
}

// The detail texture: grey grain about the middle value, so that adding it
// (signed) keeps the land texture's colour on average.
kit::Image DetailImage(int size, uint32_t seed) {
    kit::Image img;
    img.width = img.height = size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Tiled noise: the lattice wraps at the image size.
            auto tiled = [&](float wave) {
                const int cells = std::max(1, int(float(size) / wave));
                const float gx = float(x) / wave, gz = float(y) / wave;
                const int ix = int(gx), iz = int(gz);
                float fx = gx - float(ix), fz = gz - float(iz);
                fx = fx * fx * (3.0f - 2.0f * fx);
                fz = fz * fz * (3.0f - 2.0f * fz);
                auto v = [&](int i, int j) { return Unit(Hash(i % cells, j % cells, seed + uint32_t(wave))); };
                const float top = v(ix, iz) + (v(ix + 1, iz) - v(ix, iz)) * fx;
                const float bottom = v(ix, iz + 1) + (v(ix + 1, iz + 1) - v(ix, iz + 1)) * fx;
                return top + (bottom - top) * fz - 0.5f;
            };
            // Strong enough to read close up: the ground's colour is moved by
            // about a fifth either way in blades and tufts a few texels wide.
            const float g = 128.0f + 60.0f * tiled(3.0f) + 36.0f * tiled(10.0f) + 24.0f * (Unit(Hash(x, y, seed)) - 0.5f);
            const uint32_t v = uint32_t(std::clamp(int(g + 0.5f), 0, 255));
            img.pixels.push_back(0xFF000000u | v << 16 | v << 8 | v);
        }
    }
    return img;
}

kit::Image HalfImage(const kit::Image& src) {
    kit::Image out;
    out.width = std::max(1, src.width / 2);
    out.height = std::max(1, src.height / 2);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            uint32_t sum = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) sum += src.At(std::min(src.width - 1, 2 * x + dx),
                                                             std::min(src.height - 1, 2 * y + dy)) & 255u;
            const uint32_t v = (sum + 2) / 4;
            out.pixels.push_back(0xFF000000u | v << 16 | v << 8 | v);
        }
    }
    return out;
}

bool WriteWorldBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    return WriteTextFile(path, std::string(bytes.begin(), bytes.end()));
}

std::string HostPath(const std::string& folder, const std::string& game_path) {
    std::string p = game_path;
    std::replace(p.begin(), p.end(), '\\', '/');
    return folder + "/" + p;
}

}  // namespace

Plan MakePlan(const WorldSpec& spec, int texture_size) {
    Map m(spec);
    m.RollingGround(8.0f);
    if (spec.features) spec.features(m);
    // Hedgerows last: they grow only where the ground is still field.
    m.Hedgerows(spec.hedge_chance);
    m.OrchardTrees();
    m.SettleOnGround();
    Plan& p = m.plan;
    p.patches = spec.patches;
    p.version = 2;
    p.heights = m.heights;
    p.grid = m.n;
    p.cells.assign(size_t(m.n) * size_t(m.n) * 4, 0);
    for (size_t i = 0; i < m.kind.size(); ++i) {
        p.cells[i * 4] = m.kind[i];
        p.cells[i * 4 + 1] = m.building[i];
    }
    for (int row = 0; row < spec.patches; ++row)
        for (int column = 0; column < spec.patches; ++column)
            p.textures.push_back(PatchTextures(m, column, row, texture_size));
    SetAtmosphere(&p, spec.atmosphere);
    return std::move(m.plan);
}

namespace {

// A map grid over a plan. The grids take numbers from one counter as they
// are made, so worlds made side by side make theirs one at a time.
std::unique_ptr<OwnedMapGrid> GridOf(const Plan& plan) {
    static std::mutex made;
    const std::lock_guard<std::mutex> lock(made);
    return std::make_unique<OwnedMapGrid>(plan.grid, plan.cells, plan.HeightPoints(), plan.heights);
}

std::string CoverPath(const std::string& world_path) {
    std::string base;
    StripExtension(world_path.c_str(), &base);
    return base + ".cov";
}

// The cover map of a ground once, beside every world on that ground: read
// back where a file's stamp matches, else built on every core and written.
// The build reads nothing but the grid, so the same ground gives the same
// bytes whoever builds it.
bool WriteSharedCoverMap(const std::vector<std::string>& world_paths, const MapGrid& grid) {
    CoverMaps maps;
    bool have = false;
    for (const std::string& path : world_paths)
        if (!have && read_cover_file(CoverPath(path), grid, maps)) have = true;
    if (!have) build_cell_cover(grid, maps, 0);
    bool ok = true;
    for (const std::string& path : world_paths) {
        CoverMaps check;
        if (read_cover_file(CoverPath(path), grid, check) && check.cells == maps.cells) continue;
        ok = write_cover_file(CoverPath(path), grid, maps) && read_cover_file(CoverPath(path), grid, check) && ok;
    }
    return ok;
}

}  // namespace

bool WriteCoverMap(const std::string& world_path, const Plan& plan) {
    const std::unique_ptr<OwnedMapGrid> grid = GridOf(plan);
    return WriteSharedCoverMap({world_path}, grid->grid());
}

bool WriteWorlds(const std::string& folder, bool cover_maps) {
    bool ok = platform::MakeFolders(folder + "/models/world") && platform::MakeFolders(folder + "/menus/JumpMaps") &&
              platform::MakeFolders(folder + "/menus/Editor");
    if (cover_maps) {
        // The rows the battle will read, from the element table just written.
        platform::SetDataFolder(folder);
        if (!terrain_kind_table) terrain_kind_table = new TerrainKindTable{};
        load_terrain_kinds();
    }
    // Each world on a thread of its own: its plan, its files, and the grid
    // and stamp of its cover map. Nothing a world writes depends on another.
    const std::vector<WorldSpec>& worlds = Worlds();
    const size_t count = worlds.size();
    std::vector<std::unique_ptr<OwnedMapGrid>> grids(count);
    std::vector<std::string> stamps(count);
    std::vector<char> written(count, 0);
    {
        std::vector<std::thread> threads;
        for (size_t i = 0; i < count; ++i) {
            threads.emplace_back([&, i] {
                const WorldSpec& spec = worlds[i];
                const Plan plan = MakePlan(spec);
                bool w = WriteWorldBytes(HostPath(folder, spec.path), Encode(plan));
                w = content::pictures::WriteJumpMap(folder, spec.path, plan) && w;
                // The scenario editor shows each world from above.
                w = content::pictures::WriteEditorMap(folder, spec.path, plan) && w;
                if (cover_maps) {
                    grids[i] = GridOf(plan);
                    stamps[i] = cover_stamp(grids[i]->grid());
                }
                written[i] = w;
            });
        }
        for (std::thread& t : threads) t.join();
    }
    for (char w : written) ok = w && ok;
    if (cover_maps) {
        // One cover map for each ground, the grounds side by side (a world in
        // other weather on the same ground shares it), each build on every
        // core: a small world's build ends early while a large one's goes on.
        std::vector<char> covered(count, 1);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < count; ++i) {
            bool first = true;
            for (size_t j = 0; j < i; ++j) first = first && stamps[j] != stamps[i];
            if (!first) continue;
            threads.emplace_back([&, i] {
                std::vector<std::string> paths;
                for (size_t j = i; j < count; ++j)
                    if (stamps[j] == stamps[i]) paths.push_back(worlds[j].path);
                covered[i] = WriteSharedCoverMap(paths, grids[i]->grid());
            });
        }
        for (std::thread& t : threads) t.join();
        for (char c : covered) ok = c && ok;
    }
    // Each atmosphere's sky once, and the dividers' textures.
    std::vector<std::string> skies;
    for (const WorldSpec& spec : Worlds()) {
        if (std::find(skies.begin(), skies.end(), spec.atmosphere.sky.cloud) != skies.end()) continue;
        skies.push_back(spec.atmosphere.sky.cloud);
        ok = worldtex::WriteSky(folder, spec.atmosphere) && ok;
    }
    ok = worldtex::WriteDividerTextures(folder) && ok;
    // The terrain's detail texture and its mip levels, in both detail sets.
    kit::Image detail = DetailImage(128, 1303);
    for (const char* set : {"textures", "textureslr"}) {
        kit::Image level = detail;
        ok = WriteWorldBytes(folder + "/" + set + "/detail.bmp", kit::WriteBmp24(level)) && ok;
        for (int n = 2; n <= 4; ++n) {
            level = HalfImage(level);
            ok = WriteWorldBytes(folder + "/" + set + "/detail_MIP" + std::to_string(n) + ".bmp", kit::WriteBmp24(level)) && ok;
        }
    }
    return ok;
}

}  // namespace worldgen
