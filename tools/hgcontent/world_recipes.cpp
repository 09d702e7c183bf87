// world_recipes.cpp -- the data set's worlds: each one's seed, size,
// weather and the features painted on its rolling ground (farms, villages,
// woods, streams, roads, the cliffs above a beach, the test courses), and the
// plain farmland the tests use.
#include <vector>

#include "hgcontent/world_paint.h"
#include "platform/mathf.h"

namespace worldgen {

namespace {

void Farm(Map& m, float x, float z, float heading) {
    m.Flatten(x, z, 26.0f);
    m.Yard(x, z, 20.0f, terrain::kFarmyard);
    const float s = hgm::sin(heading), c = hgm::cos(heading);
    m.Building(terrain::kFarmhouse, x - 6.0f * c, z - 6.0f * s, heading, scenery::kFarmhouse01);
    m.Building(terrain::kBarn, x + 8.0f * c - 6.0f * s, z + 8.0f * s + 6.0f * c, heading + 1.5707964f,
               scenery::kBarn01);
    m.StaticObject(x + 2.0f, z - 9.0f, heading, scenery::kCart01);
    m.Yard(x - 22.0f * s, z + 22.0f * c, 12.0f, terrain::kGarden);
    // A board fence round the yard, its gate towards the cart.
    auto at = [&](float lx, float lz) { return P2{x + lx * c - lz * s, z + lx * s + lz * c}; };
    const float r = 21.0f;
    m.Walls({at(3.0f, -r), at(r, -r), at(r, r), at(-r, r), at(-r, -r), at(-3.0f, -r)}, 1.3f, 0.12f, "fence.bmp",
            terrain::kWoodenFence);
}

void Noon(Map& m) {
    m.Fields(58.0f);
    m.Woods(90.0f, 275.0f, 34.0f);
    m.Woods(300.0f, 40.0f, 20.0f, false);
    m.Road({{60, -10}, {95, 90}, {150, 160}, {230, 235}, {300, 370}}, 5.0f, terrain::kDirtTrack);
    Farm(m, 262.0f, 110.0f, 0.3f);
}

void Crossroads(Map& m) {
    m.Flatten(175.0f, 175.0f, 30.0f);
    m.Fields(55.0f);
    m.Woods(275.0f, 145.0f, 28.0f);
    m.Woods(40.0f, 40.0f, 24.0f, false);
    m.Road({{175, -10}, {171, 90}, {175, 175}, {181, 270}, {176, 370}}, 7.0f, terrain::kPavedRoad);
    m.Road({{-10, 178}, {90, 171}, {175, 175}, {262, 181}, {370, 176}}, 7.0f, terrain::kPavedRoad);
    m.Road({{84, 204}, {87, 172}}, 4.0f, terrain::kDirtTrack);
    Farm(m, 85.0f, 215.0f, 0.1f);
    m.Yard(190.0f, 190.0f, 9.0f, terrain::kGarden);
    m.Building(terrain::kStoneHouse, 192.0f, 191.0f, 0.0f, scenery::kHouse01);
    m.Building(terrain::kStoneHouse, 158.0f, 159.0f, 3.1415927f, scenery::kHouse02);
    m.Building(terrain::kShop, 160.0f, 192.0f, 1.5707964f, scenery::kShop01);
}

void Village(Map& m) {
    m.Flatten(180.0f, 230.0f, 55.0f);
    m.Fields(60.0f);
    const std::vector<P2> stream = {{-10, 300}, {55, 288}, {100, 274}, {128, 272}, {150, 300}, {168, 370}};
    m.Stream(stream, 4.5f, 2.5f);
    m.Woods(60.0f, 335.0f, 30.0f);
    m.Woods(300.0f, 300.0f, 40.0f, false);
    m.Road({{185, -10}, {182, 100}, {185, 205}}, 7.0f, terrain::kPavedRoad);
    m.Road({{110, 215}, {260, 216}}, 6.0f, terrain::kVillageStreet);
    m.Road({{180, 215}, {178, 244}}, 5.0f, terrain::kVillageStreet);
    m.Road({{150, 215}, {128, 240}, {118, 278}}, 4.0f, terrain::kDirtTrack);
    m.Yard(185.0f, 215.0f, 13.0f, terrain::kVillageSquare);
    m.Yard(175.0f, 258.0f, 19.0f, terrain::kChurchyard);
    m.Yard(160.0f, 266.0f, 8.0f, terrain::kGraveyard);
    m.Building(terrain::kChurch, 175.0f, 257.0f, 0.0f, scenery::kChurch01);
    m.Building(terrain::kMill, 115.0f, 286.0f, 0.2f, scenery::kMill01);
    m.StaticObject(186.0f, 214.0f, 0.0f, scenery::kWell01);
    // Houses and shops along the streets.
    const struct {
        float x, z, heading;
        Element element;
        const scenery::Building& model;
    } houses[] = {
        {130, 226, 0.0f, terrain::kStoneHouse, scenery::kHouse01},
        {145, 226, 0.0f, terrain::kStoneHouse, scenery::kHouse02},
        {200, 227, 0.0f, terrain::kShop, scenery::kShop01},
        {215, 227, 0.0f, terrain::kStoneHouse, scenery::kHouse01},
        {232, 226, 0.0f, terrain::kStoneHouse, scenery::kHouse02},
        {130, 205, 3.14f, terrain::kStoneHouse, scenery::kHouse02},
        {160, 204, 3.14f, terrain::kShop, scenery::kShop01},
        {205, 204, 3.14f, terrain::kStoneHouse, scenery::kHouse01},
        {222, 204, 3.14f, terrain::kShop, scenery::kShop01},
        {244, 205, 3.14f, terrain::kStoneHouse, scenery::kHouse02},
        {195, 240, 1.57f, terrain::kStoneHouse, scenery::kHouse01},
    };
    for (const auto& h : houses) {
        // A garden behind each house (its front faces along its heading).
        m.Yard(h.x - 8.0f * hgm::sin(h.heading), h.z + 8.0f * hgm::cos(h.heading), 7.0f, terrain::kGarden);
        m.Building(h.element, h.x, h.z, h.heading, h.model);
    }
    // A stone wall round the churchyard; the street is its gate.
    m.Walls({{150, 240}, {190, 240}, {190, 278}, {150, 278}, {150, 240}}, 1.1f, 0.5f, "wall.bmp",
            terrain::kStoneWall);
    Farm(m, 262.0f, 120.0f, 0.0f);
}

void Ridge(Map& m) {
    m.Ridge({{-20, 178}, {80, 176}, {175, 165}, {270, 182}, {380, 186}}, 22.0f, 75.0f);
    m.Ridge({{100, 172}, {105, 150}, {110, 112}}, 9.0f, 30.0f, 0.3f);
    m.Ridge({{258, 181}, {255, 172}, {250, 128}}, 8.0f, 30.0f, 0.3f);
    m.Fields(62.0f);
    m.Woods(60.0f, 125.0f, 38.0f);
    m.Woods(175.0f, 120.0f, 30.0f, false);
    m.Woods(300.0f, 130.0f, 36.0f);
    m.Woods(220.0f, 205.0f, 22.0f, false);
    m.Road({{30, -10}, {70, 90}, {120, 165}, {200, 250}, {240, 370}}, 4.0f, terrain::kDirtTrack);
    Farm(m, 120.0f, 300.0f, 0.4f);
}

// The cliffs above a beach: sea and sand in the south, a cratered plateau
// with bunkers and trenches, fields inland.
void PontDuHoc(Map& m) {
    // The foot of the cliff wanders along the coast.
    const uint32_t seed = m.spec.seed;
    auto coast = [&](float x) {
        return 45.0f + 18.0f * (Noise(x, 5.0f, 80.0f, seed) - 0.5f) + 6.0f * (Noise(x, 9.0f, 23.0f, seed + 1) - 0.5f);
    };
    for (int j = 0; j < m.points; ++j) {
        for (int i = 0; i < m.points; ++i) {
            const float x = float(i) * wld::kCellSize, z = float(j) * wld::kCellSize;
            const float cliff = std::clamp((z - coast(x)) / 20.0f, 0.0f, 1.0f);
            m.H(i, j) = m.H(i, j) * 0.3f * cliff - 1.0f + 27.0f * cliff * cliff * (3.0f - 2.0f * cliff);
        }
    }
    m.Fields(64.0f);
    for (int z = 0; z < m.n; ++z) {
        for (int x = 0; x < m.n; ++x) {
            const float pz = Map::CellCentre(z) - coast(Map::CellCentre(x));
            uint8_t& k = m.Kind(x, z);
            if (pz < -31.0f) k = uint8_t(terrain::kDeepWater);
            else if (pz < -3.0f) k = uint8_t(terrain::kBeachSand);
            else if (pz < 23.0f) k = uint8_t(((x / 3 + z) % 5) ? terrain::kSteepSlope : terrain::kRockOutcrop);
            else if (pz < 155.0f) k = uint8_t(terrain::kLongGrass);
        }
    }
    m.Craters(180.0f, 130.0f, 110.0f, 60, terrain::kShellCraters);
    m.Craters(180.0f, 120.0f, 90.0f, 14, terrain::kBombCrater);
    m.Road({{40, 95}, {90, 110}, {140, 96}, {200, 112}, {260, 98}, {320, 110}}, 2.5f, terrain::kTrench);
    m.Road({{180, 120}, {176, 250}, {172, 370}}, 4.0f, terrain::kDirtTrack);
    m.Road({{30, 80}, {330, 82}}, 1.5f, terrain::kBarbedWire);
    m.Building(terrain::kBunker, 120.0f, 130.0f, 0.0f, scenery::kBunker01);
    m.Building(terrain::kBunker, 240.0f, 135.0f, 0.0f, scenery::kBunker01);
    m.Building(terrain::kPillbox, 70.0f, 78.0f, 3.1415927f, scenery::kPillbox01);
    m.Building(terrain::kPillbox, 185.0f, 76.0f, 3.1415927f, scenery::kPillbox01);
    m.Building(terrain::kPillbox, 295.0f, 79.0f, 3.1415927f, scenery::kPillbox01);
    m.Woods(300.0f, 300.0f, 30.0f, false);
    Farm(m, 90.0f, 300.0f, 0.2f);
}

// Hedgerow country: a hamlet, farms, woods, a stream. Two patches a side,
// like every generated world, so that its cover map builds in seconds.
void Bocage(Map& m) {
    m.Ridge({{-10, 260}, {150, 280}, {370, 300}}, 10.0f, 60.0f);
    m.Flatten(180.0f, 180.0f, 40.0f);
    m.Fields(50.0f);
    m.Stream({{-10, 125}, {100, 145}, {200, 125}, {280, 150}, {370, 140}}, 4.0f, 2.0f);
    m.Woods(60.0f, 60.0f, 30.0f);
    m.Woods(300.0f, 75.0f, 28.0f, false);
    m.Woods(280.0f, 310.0f, 32.0f);
    m.Road({{180, -10}, {175, 100}, {180, 180}, {186, 280}, {182, 370}}, 7.0f, terrain::kPavedRoad);
    m.Road({{-10, 185}, {100, 178}, {180, 180}, {270, 190}, {370, 186}}, 6.0f, terrain::kPavedRoad);
    m.Road({{180, 180}, {235, 235}, {305, 240}}, 4.0f, terrain::kDirtTrack);
    m.Yard(180.0f, 180.0f, 14.0f, terrain::kVillageSquare);
    m.Yard(150.0f, 220.0f, 16.0f, terrain::kChurchyard);
    m.Building(terrain::kChurch, 150.0f, 220.0f, 0.0f, scenery::kChurch01);
    m.Building(terrain::kStoneHouse, 200.0f, 165.0f, 0.0f, scenery::kHouse01);
    m.Building(terrain::kShop, 160.0f, 165.0f, 0.0f, scenery::kShop01);
    m.Building(terrain::kStoneHouse, 200.0f, 198.0f, 3.14f, scenery::kHouse02);
    Farm(m, 100.0f, 240.0f, 0.3f);
    Farm(m, 280.0f, 215.0f, -0.2f);
}

// The meadow: level pasture from edge to edge with nothing on it, where no
// cover, slope or obstacle hides how the battle itself costs.
void Meadow(Map& m) {
    for (int j = 0; j < m.points; ++j)
        for (int i = 0; i < m.points; ++i) m.H(i, j) = 4.0f;
}

// The movement course: level pasture with one obstacle of each kind, far
// enough apart that a group at one meets none of the others. West: a low
// stone wall across a lane (men vault it). Middle: a bocage bank with a gap
// one cell wide (two groups meet head-on in it). East: a pen closed on all
// sides (its inside cannot be reached) and a pond (its cells are blocked).
// North-west a wheat field (men crouch in it), south a track through
// ploughland and marsh.
void Course(Map& m) {
    for (int j = 0; j < m.points; ++j)
        for (int i = 0; i < m.points; ++i) m.H(i, j) = 4.0f + 0.004f * float(i) * wld::kCellSize;
    // Obstacles along one row of cells, so that no diagonal step slips past.
    auto row = [&](float x0, float x1, float z, float height, float width, const char* texture, Element e) {
        std::vector<P2> run;
        for (float x = x0; x <= x1; x += 1.25f) run.push_back({x, z});
        m.AddDivider(run, height, width, texture, e);
    };
    auto column = [&](float x, float z0, float z1, float height, float width, const char* texture, Element e) {
        std::vector<P2> run;
        for (float z = z0; z <= z1; z += 1.25f) run.push_back({x, z});
        m.AddDivider(run, height, width, texture, e);
    };
    auto paint = [&](float x0, float z0, float x1, float z1, Element e) {
        for (int z = int(z0 / kGridCell); z < int(z1 / kGridCell); ++z)
            for (int x = int(x0 / kGridCell); x < int(x1 / kGridCell); ++x)
                if (m.InGrid(x, z)) m.Kind(x, z) = uint8_t(e);
    };
    const float line = 181.25f;  // the centre of cell row 72
    row(40.0f, 120.0f, line, 1.1f, 0.5f, "wall.bmp", terrain::kStoneWall);
    row(140.0f, 178.75f, line, 2.6f, 1.2f, "hedge.bmp", terrain::kBocageBank);
    row(183.75f, 222.5f, line, 2.6f, 1.2f, "hedge.bmp", terrain::kBocageBank);
    paint(180.0f, 180.0f, 182.5f, 182.5f, terrain::kHedgerowGap);
    // The pen: cells 105..112 by 69..76, its inside 106..111 by 70..75.
    row(263.75f, 281.25f, 173.75f, 2.6f, 1.2f, "hedge.bmp", terrain::kBocageBank);
    row(263.75f, 281.25f, 191.25f, 2.6f, 1.2f, "hedge.bmp", terrain::kBocageBank);
    column(263.75f, 176.25f, 188.75f, 2.6f, 1.2f, "hedge.bmp", terrain::kBocageBank);
    column(281.25f, 176.25f, 188.75f, 2.6f, 1.2f, "hedge.bmp", terrain::kBocageBank);
    m.ForCellsNear(300.0f, 250.0f, 7.5f, [&](int x, int z) { m.Kind(x, z) = uint8_t(terrain::kDeepWater); });
    paint(60.0f, 230.0f, 110.0f, 280.0f, terrain::kWheatField);
    m.Road({{20, 120}, {340, 120}}, 4.0f, terrain::kDirtTrack);
    paint(110.0f, 100.0f, 140.0f, 140.0f, terrain::kPloughedField);
    paint(170.0f, 95.0f, 195.0f, 140.0f, terrain::kMarsh);
    m.Woods(330.0f, 330.0f, 22.0f, false);
    m.Woods(30.0f, 330.0f, 18.0f);
}

// ---- the weather --------------------------------------------------------------

// The clear sky answers the names the sky starts with.
constexpr Atmosphere kClearDay = {
    {178, 190, 204}, 0.14f, 0.62f, {0.78f, 0.74f, 0.64f}, 0.42f, {0.45f, 0.6f},
    {"Sky7", "SkyBG_Standardblue2", "Horizon2", {62, 104, 176}, {246, 246, 242}, 0.38f, 0.85f, {46, 42, 34}}};
constexpr Atmosphere kMorningMist = {
    {198, 202, 204}, 0.05f, 0.42f, {0.66f, 0.64f, 0.6f}, 0.5f, {-0.5f, 0.4f},
    {"SkyMist", "SkyBG_Mist", "HorizonMist", {150, 164, 182}, {226, 228, 228}, 0.7f, 0.6f, {40, 40, 38}}};
constexpr Atmosphere kRain = {
    {148, 156, 162}, 0.08f, 0.5f, {0.55f, 0.56f, 0.58f}, 0.46f, {0.3f, 0.3f},
    {"SkyRain", "SkyBG_Rain", "HorizonRain", {104, 112, 122}, {150, 152, 156}, 0.85f, 0.95f, {18, 18, 20}}};
// Heavy fog: the far side of a field is lost in grey, the sky one pale lid.
constexpr Atmosphere kHeavyFog = {
    {176, 180, 180}, 0.0f, 0.14f, {0.5f, 0.5f, 0.5f}, 0.56f, {0.2f, 0.3f},
    {"SkyFog", "SkyBG_Fog", "HorizonFog", {168, 172, 174}, {196, 198, 198}, 1.0f, 0.9f, {8, 8, 8}}};
constexpr Atmosphere kSeaHaze = {
    {168, 176, 186}, 0.12f, 0.58f, {0.76f, 0.73f, 0.66f}, 0.44f, {0.5f, -0.4f},
    {"SkySeaHaze", "SkyBG_SeaHaze", "HorizonSeaHaze", {84, 118, 170}, {236, 236, 232}, 0.3f, 0.55f, {52, 50, 44}}};

}  // namespace

const std::vector<WorldSpec>& Worlds() {
    static const std::vector<WorldSpec> worlds = {
        {"models\\noon.wld", 2, 1944, kClearDay, 0.3f, Noon},
        {"models\\crossroads.wld", 2, 4401, kClearDay, 0.6f, Crossroads},
        {"models\\village.wld", 2, 1706, kMorningMist, 0.5f, Village},
        {"models\\ridge.wld", 2, 3110, kRain, 0.4f, Ridge},
        {"models\\world\\Pont du Hoc.wld", 2, 606, kSeaHaze, 0.45f, PontDuHoc},
        {"models\\world\\bocage.wld", 2, 1207, kClearDay, 0.7f, Bocage},
        {"models\\world\\course.wld", 2, 1717, kClearDay, 0.0f, Course},
        // The same ground in fog, for the fog battle.
        {"models\\world\\course_fog.wld", 2, 1717, kHeavyFog, 0.0f, Course},
        {"models\\world\\meadow.wld", 2, 2212, kClearDay, 0.0f, Meadow},
    };
    return worlds;
}

Plan SampleFarmland(int patches, int texture_size) {
    WorldSpec spec{"", patches, 7, kClearDay, 0.5f, nullptr};
    spec.features = [](Map& m) { m.Fields(50.0f); };
    return MakePlan(spec, texture_size);
}

}  // namespace worldgen
