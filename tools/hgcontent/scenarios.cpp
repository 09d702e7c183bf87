// scenarios.cpp -- the battles and their companions.
#include "hgcontent/scenarios.h"

#include <array>
#include <string>
#include <utility>

#include "hgcontent/table_writer.h"
#include "util/textwriter.h"

namespace scenarios {

namespace {

struct CellRect {
    int x0, z0, x1, z1;  // strategic-map cells, inclusive
};

struct Location {
    int x, z, value;
};

struct Battle {
    const char* file;
    const char* world;
    int weather;
    int supply;
    CellRect control[2];
    std::vector<Location> locations;
    std::vector<int> groups[2];
    std::vector<int> reserve[2];
    int points[2];
    std::array<int, 9> support[2];
    bool own_victory_texts;
    const char* briefing[2];
    std::vector<const char*> console;
    // The units wear the skin their group type names (VESKLOAD); without it
    // the models take the skins in turn.
    bool group_skins = true;
    // An operation's battles lie in its own folder ("game/operations/<Op>")
    // and name the battle that follows each result level 0..4.
    const char* folder = "game/battles";
    std::array<const char*, 5> links{};
};

const char* const kVictoryTexts[2][5] = {
    {"St. Aubin is ours and the road south is open. A major victory.",
     "We hold the church, but the Germans still watch the square. A minor victory.",
     "The village changed hands twice and belongs to no one. A draw.",
     "We were thrown back from the outskirts. A minor defeat.",
     "The attack broke on the walls of St. Aubin. A major defeat."},
    {"The attack is thrown back and the village stays ours. A major victory.",
     "The church is lost, but the square holds. A minor victory.",
     "The village belongs to no one. A draw.",
     "We had to give up the church and the square. A minor defeat.",
     "St. Aubin has fallen. A major defeat."},
};

// Each side starts holding one place of its own, behind its deployment
// area: the other side must win through to it before holding every place
// can decide the battle, so no battle is decided by the hold while the
// sides are still on their way.
std::vector<Location> WithRearLocations(std::vector<Location> centre, int own_row0 = 2, int own_row1 = 33) {
    centre.push_back({17, own_row0, 1});
    centre.push_back({18, own_row1, 1});
    return centre;
}

// The training ground and the meadow are open: each side deploys along its
// own edge, two rows deep, so the lines start out of each other's reach;
// the middle of the edge only, so the eye that starts behind the first
// group looks over the field and not past the map's side into the skirt.
constexpr CellRect kTrainingGroundEdges[2] = {{10, 0, 25, 1}, {10, 34, 25, 35}};
// The rows of the places each side holds behind its line there.
constexpr int kTrainingGroundOwnRows[2] = {1, 34};

// Rifle squads and the company's other groups.
std::vector<int> Company(int squads, int squad, std::vector<int> others) {
    std::vector<int> groups(size_t(squads), squad);
    groups.insert(groups.end(), others.begin(), others.end());
    return groups;
}

// Both sides' rifle, machine-gun, assault and mortar groups on the movement
// course.
Battle FireRange(const char* file, const char* world, int weather, std::array<const char*, 2> briefing) {
    return {file, world, weather, 1,
            {kTrainingGroundEdges[0], kTrainingGroundEdges[1]},
            WithRearLocations({{18, 18, 1}}, kTrainingGroundOwnRows[0], kTrainingGroundOwnRows[1]),
            {{101, 103, 102, 105}, {1201, 1203, 1202, 1205}},
            {{101, 103}, {1201, 1203}},
            {300, 300},
            // Off-map support of every kind: the Americans' 105 mm howitzers
            // once and their 4.2 inch mortars (-1) without end, a naval
            // shoot and one air strike of each kind; the Germans' 15 cm
            // howitzers once, a naval shoot and air strikes of kind 7 (-1)
            // without end.
            {std::array<int, 9>{1, 0, -1, 0, 1, 1, 1, 1, 1}, std::array<int, 9>{0, 1, 0, 0, 1, 0, 0, -1, 0}},
            false,
            {briefing[0], briefing[1]},
            {}};
}

std::vector<Battle> Battles() {
    return {
        // Each side deploys in the middle of its edge: the first view, from
        // behind the first group, then looks up the road and not past the
        // map's side.
        {"Crossroads", "models\\crossroads.wld", 0, 1,
         {{8, 0, 27, 2}, {8, 33, 27, 35}},
         WithRearLocations({{17, 17, 3}, {8, 21, 1}, {27, 14, 1}}),
         {{101, 101, 103, 107, 108}, {1201, 1201, 1203, 1207, 1208}},
         {{101, 102, 103, 105, 107, 110, 114}, {1201, 1202, 1203, 1205, 1206, 1210, 1214}},
         {400, 400},
         {std::array<int, 9>{1, 0, 0, 0, 0, 0, 0, 0, 0}, std::array<int, 9>{1, 0, 0, 0, 0, 0, 0, 0, 0}},
         false,
         {"Both sides are racing for the crossroads at La Croix. Take it, and hold the farm to the "
          "west and the copse to the east. The enemy is coming down the north road.",
          "Both sides are racing for the crossroads at La Croix. Take it before the Americans do, and hold "
          "the farm to the west and the copse to the east. The enemy is coming up from the south."},
         {}},
        {"StAubin", "models\\village.wld", 2, 1,
         {{0, 0, 35, 2}, {6, 24, 30, 35}},
         // The Germans hold the village, the Americans the road south; the
         // square lies between them.
         {{17, 25, 5}, {18, 21, 3}, {11, 28, 2}, {17, 2, 1}},
         {{101, 101, 102, 103, 105, 108, 111}, {1201, 1203, 1204, 1205, 1206, 1208}},
         {{101, 102, 104, 106, 107, 111, 112, 113}, {1201, 1204, 1207, 1209, 1211}},
         {600, 300},
         {std::array<int, 9>{1, 0, 0, 0, 0, 1, 0, 0, 0}, std::array<int, 9>{0, 0, 1, 0, 0, 0, 0, 0, 0}},
         true,
         {"St. Aubin sits astride the road south. Its church tower sees the whole valley. Clear the "
          "village: the church first, then the square and the mill by the stream. Morning mist will "
          "cover your approach across the fields.",
          "The Americans are attacking St. Aubin from the south. Hold the church, the square and the "
          "mill by the stream. The anti-tank guns stand on the village street."},
         {"treed 40", "rocks on"}},
        {"Ridge", "models\\ridge.wld", 1, 1,
         {{6, 2, 29, 9}, {0, 33, 35, 35}},
         // The Americans come up behind the ridge, out of sight of the
         // Germans' start line; the crest and its spurs lie between. Their
         // area stops short of the hedge before the slope, so the first
         // view looks over it at the ridge and not into it.
         {{17, 16, 5}, {10, 15, 2}, {25, 17, 2}, {17, 5, 1}, {18, 34, 1}},
         {{101, 101, 101, 103, 104, 106, 107, 107, 108}, {1201, 1201, 1202, 1204, 1205, 1211}},
         {{101, 103, 107, 109, 111}, {1201, 1202, 1206, 1211, 1212, 1213}},
         {250, 500},
         {std::array<int, 9>{1, 0, 0, 0, 0, 0, 0, 0, 0}, std::array<int, 9>{0, 0, 0, 1, 0, 0, 0, 0, 0}},
         false,
         {"Take the ridge ahead. The crest and both spurs must be in our hands when the relief arrives. "
          "Expect armour from the north in the rain. A march halts when it is fired on and its men shoot back "
          "where they stand: from the foot of the slope they seldom hit, so close in with a fresh order, and "
          "call the artillery on the crest with the artillery button at the right of the panel; your mortars "
          "fire on it when you give them a fire order (Fire, or N).",
          "The ridge must be taken: the crest and both spurs. The tanks support the attack from the "
          "north."},
         {},
         false},
        // The largest battle: two companies in twenty groups a side (as many
        // as force purchase lets a side take), 274 men and 6 vehicles that
        // fill the battle's 280 units, in hedgerow country; each side
        // deploys in the fields along its own edge, with the hamlet and the
        // farms between them.
        {"Bocage", "models\\world\\bocage.wld", 0, 1,
         {{0, 0, 35, 2}, {0, 33, 35, 35}},
         WithRearLocations({{18, 18, 5}, {15, 22, 3}, {10, 24, 2}, {28, 21, 2}}),
         {Company(10, 101, {102, 102, 113, 111, 112, 107, 109, 104, 105, 108}),
          Company(10, 1201, {1202, 1202, 1213, 1211, 1212, 1206, 1209, 1204, 1204, 1208})},
         {{101, 103, 106, 107, 109, 114}, {1201, 1203, 1206, 1207, 1209, 1214}},
         {300, 300},
         {std::array<int, 9>{1, 0, 0, 0, 0, 0, 0, 0, 0}, std::array<int, 9>{1, 0, 0, 0, 0, 0, 0, 0, 0}},
         false,
         {"Two companies meet in the hedgerows around the hamlet of Les Haies. Push north through the fields, "
          "take the church and the crossroads, and hold the farms beyond the stream.",
          "Two companies meet in the hedgerows around the hamlet of Les Haies. Push south through the "
          "fields, take the church and the crossroads, and hold the farms beyond the stream."},
         {}},
        // A duel of every kind of force: both sides field infantry, armour of
        // each band, commanders and indirect fire, buy from reserves, and
        // fight over locations of 4 and 2 in each area and in between. The
        // Germans are fewer and defend; the Americans have artillery, the
        // Germans air and naval support.
        {"Duel", "models\\crossroads.wld", 0, 1,
         {{0, 0, 35, 3}, {0, 32, 35, 35}},
         {{10, 2, 4}, {25, 3, 2}, {12, 33, 4}, {24, 32, 2}, {17, 17, 4}, {8, 21, 2}},
         {{101, 102, 108, 105, 106, 110, 111, 113, 114}, {1201, 1208, 1205, 1210, 1211, 1213}},
         {{101, 103, 107}, {1201, 1203, 1206}},
         {300, 200},
         {std::array<int, 9>{1, 1, 0, 0, 0, 0, 0, 0, 0}, std::array<int, 9>{0, 0, 0, 0, 1, 1, 0, 0, 0}},
         false,
         {"A German battle group holds the crossroads country to the north. Break it: take the crossroads, "
          "the farm and the high ground beyond. Every arm you have is in this fight. The odds are yours and "
          "meant to be: the Germans are fewer and must make every man count. Your artillery does more here than "
          "any rifle: click the artillery button at the right of the panel and left-click the German line. "
          "Rifles and machine guns do not go through a tank: leave the armour to your tanks and guns. Spend "
          "your 300 points on the force purchase first: a group you do not buy is not in the battle.",
          "The Americans are attacking with everything they have. Hold the crossroads, the farm and the "
          "high ground to the north. Air and naval support stand ready. You are outnumbered: every man "
          "counts. Spend your 200 points on the force purchase first: a group you do not buy is not in the "
          "battle."},
         {}},
        // The training ground: a wall to vault, a gap in a bank, a closed pen,
        // a pond, wheat and a track through plough and marsh.
        {"Course", "models\\world\\course.wld", 0, 1,
         {kTrainingGroundEdges[0], kTrainingGroundEdges[1]},
         WithRearLocations({{18, 18, 1}}, kTrainingGroundOwnRows[0], kTrainingGroundOwnRows[1]),
         {{101, 101, 101, 103, 108}, {1201, 1201, 1208}},
         {{101, 103}, {1201, 1203}},
         {200, 200},
         {std::array<int, 9>{0, 0, 0, 0, 0, 0, 0, 0, 0}, std::array<int, 9>{0, 0, 0, 0, 0, 0, 0, 0, 0}},
         false,
         {"The training ground at Le Mesnil. Take your squads over the wall in the west, through the gap in "
          "the bank, round the pen and the pond, and into the wheat. A short exercise: two small forces meet on "
          "the course and it is settled in minutes. It is meant to be one-sided: your three squads outnumber "
          "the German sections, and the lesson is moving under fire. A march halts when it is fired on and its "
          "men shoot back where they stand: at long range they seldom hit, so close in with a fresh order once "
          "the fire slackens. An assault holds its fire until your men are on the enemy.",
          "The training ground at Le Mesnil: over the wall, through the gap in the bank, round the pen and "
          "the pond, and into the wheat. A short exercise, settled in minutes. The Americans are three to "
          "one: hold out as long as you can."},
         {}},
        // Rifles, machine guns, mortars and flamethrowers of both sides on
        // the training ground's open fields, in clear weather and in fog.
        FireRange("Firefight", "models\\world\\course.wld", 0,
                  {"A German patrol has crossed the training ground at Le Mesnil. Engage it across the open "
                   "fields and drive it out of the wheat. A short fire-fight drill: on open fields the side that "
                   "fires first and best wins it in minutes. An assault holds its fire until your men are on the "
                   "enemy, and over open fields it is cut down: march or defend, and fight it out by fire. Your artillery "
                   "and mortars do most of the killing in this drill: call them on the wheat with the support "
                   "buttons at the right of the panel. Spend your 300 points on the force purchase first: a group you "
                   "do not buy is not in the battle.",
                   "An American patrol is on the training ground at Le Mesnil. Hold the open field and the "
                   "wheat. A short fire-fight drill: on open fields it is settled in minutes. An assault holds "
                   "its fire until your men are on the enemy, and over open fields it is cut down: march or "
                   "defend, and fight it out by fire. Spend your 300 points on the force purchase first: a group you "
                   "do not buy is not in the battle."}),
        FireRange("FirefightFog", "models\\world\\course_fog.wld", 3,
                  {"Fog lies on the training ground at Le Mesnil. The German patrol is out there somewhere: find "
                   "it before it finds you. A short drill: once the patrols meet in the fog it is over in "
                   "minutes.",
                   "Fog lies on the training ground. Find the Americans before they find you. A short drill: "
                   "once the patrols meet in the fog it is over in minutes."}),
        // Two companies, 280 men, on level open pasture: the battle whose
        // cost the benchmarks measure, with a strike a side. Fifteen rifle
        // squads a side first, so a battle keeping only its first groups is
        // made of squads.
        {"Meadow", "models\\world\\meadow.wld", 0, 1,
         {kTrainingGroundEdges[0], kTrainingGroundEdges[1]},
         WithRearLocations({{18, 18, 3}}, kTrainingGroundOwnRows[0], kTrainingGroundOwnRows[1]),
         {Company(15, 101, {108, 107}), Company(15, 1201, {1208, 1206})},
         {{101, 103}, {1201, 1203}},
         {300, 300},
         {std::array<int, 9>{1, 0, 0, 0, 0, 0, 0, 0, 0}, std::array<int, 9>{1, 0, 0, 0, 0, 0, 0, 0, 0}},
         false,
         {"Two companies face each other across the open meadow at Les Pres. There is no cover: whoever "
          "holds the centre when the guns fall silent holds the field. With nowhere to hide this fight is "
          "short and bloody, over in about five minutes: it shows what open ground costs. An assault runs "
          "at the enemy and holds its fire until it is on him: across this pasture it is cut down on the way. "
          "March, or defend where you stand, and your men fire as they go and stop to shoot back. Your artillery "
          "does more than any rifle: call it on the German line early with the artillery button.",
          "Two companies face each other across the open meadow at Les Pres. There is no cover: whoever "
          "holds the centre holds the field. With nowhere to hide this fight is short and bloody, over in "
          "about five minutes. An assault runs at the enemy and holds its fire until it is on him: across "
          "this pasture it is cut down on the way. March, or defend where you stand, and fight it out by fire."},
         {}},
        // Sections on the training ground: the company's command and its
        // heavier weapons on both sides, gun teams whose ammunition carriers
        // take up the weapons of the fallen, paratroops short of ammunition
        // who share it, officers with flare pistols, and a strike a side.
        {"Sections", "models\\world\\course.wld", 0, 1,
         {kTrainingGroundEdges[0], kTrainingGroundEdges[1]},
         WithRearLocations({{18, 18, 1}}, kTrainingGroundOwnRows[0], kTrainingGroundOwnRows[1]),
         {{120, 117, 101, 119, 118}, {1220, 1216, 1225, 1222, 1217, 1224}},
         {{101, 103}, {1201, 1203}},
         {300, 300},
         {std::array<int, 9>{1, 0, 0, 0, 0, 0, 0, 0, 0}, std::array<int, 9>{1, 0, 0, 0, 0, 0, 0, 0, 0}},
         false,
         {"Battalion wants the training ground at Le Mesnil cleared before the relief comes up. Company "
          "headquarters goes forward with the machine guns; the observer will mark targets with flares. A short "
          "exercise for a company's sections on open ground, settled in minutes. Call the artillery on the German "
          "line early with the artillery button at the right of the panel: it does more than any rifle. Spend "
          "your 300 points on the force purchase first: unspent, they leave your sections 21 men against 34.",
          "Paratroops and a heavy machine-gun team hold the training ground at Le Mesnil. Ammunition is "
          "short: take it from the fallen. A short exercise on open ground, settled in minutes. Spend your 300 "
          "points on the force purchase first: a group you do not buy is not in the battle."},
         {}},
        // Armour on the training ground: a tank, an anti-tank gun, a
        // half-track squad and a jeep a side, with a mortar section each.
        {"Tanks", "models\\world\\course.wld", 0, 1,
         {kTrainingGroundEdges[0], kTrainingGroundEdges[1]},
         WithRearLocations({{18, 18, 1}}, kTrainingGroundOwnRows[0], kTrainingGroundOwnRows[1]),
         {{111, 115, 113, 114, 105}, {1211, 1215, 1213, 1214, 1205}},
         {{101, 103}, {1201, 1203}},
         {300, 300},
         {std::array<int, 9>{0, 0, 0, 0, 0, 0, 0, 0, 0}, std::array<int, 9>{0, 0, 0, 0, 0, 0, 0, 0, 0}},
         false,
         {"German armour is crossing the training ground at Le Mesnil. Meet it with the Sherman and the "
          "anti-tank gun, and keep the half-track out of the mortar fire. An armour drill on open fields: the "
          "soft vehicles go first, and the tanks and guns that see each other across the course fight it out.",
          "American armour is on the training ground at Le Mesnil. The Panzer IV and the anti-tank gun hold "
          "the field; keep the half-track out of the mortar fire. An armour drill on open fields."},
         {}},
    };
}

// The five courses of basic training: small battles on the training ground
// and at the crossroads whose briefings teach what their names say.
std::vector<Battle> TrainingCourses() {
    const std::array<int, 9> none{0, 0, 0, 0, 0, 0, 0, 0, 0};
    auto course = [&](const char* file, const char* world, std::vector<int> ours, std::vector<int> theirs,
                      std::array<int, 9> support, const char* lesson) {
        Battle b{file, world, 0, 1,
                 {{0, 0, 35, 5}, {0, 30, 35, 35}},
                 {{18, 18, 3}},
                 {std::move(ours), std::move(theirs)},
                 {{}, {}},
                 {0, 0},
                 {support, none},
                 false,
                 {lesson, lesson},
                 {}};
        b.folder = "game/Basic";
        return b;
    };
    return {
        course("NCO School", "models\\world\\course.wld", {101, 101, 108}, {1201},
               none,
               "NCO School. A squad leader gives the orders. Left-click one of your men, or his group's icon on "
               "the panel, to select the group; the orders menu opens. Choose Assault, March or Caution, or press "
               "Z, X or C, then left-click the ground to move there. Hold Shift as you click to add waypoints; "
               "the order goes when Shift is let go. A right click cancels. Bring both squads and the "
               "headquarters over the wall and into the wheat, then take the flag in the centre."),
        course("Communications School", "models\\crossroads.wld", {101, 108, 105}, {1201, 1203},
               std::array<int, 9>{1, 1, 0, 0, 0, 0, 0, 0, 0},
               "Communications School. Your radioman calls the guns: click the artillery button at the right "
               "of the panel, then left-click where the rounds should land; a smoke round marks the spot before "
               "they fall. A group's own smoke (Smoke in the orders menu, or B) hides a move. Call a barrage on "
               "the machine gun at the crossroads before the squad crosses the road."),
        course("Viewing the Battlefield", "models\\world\\course.wld", {101, 103}, {1201},
               none,
               "Viewing the Battlefield. Move the eye ahead and back with W and S, slide it with Q and E, or push "
               "the mouse to the edge; turn with A and D or drag with the right button held, tilt with T and G, "
               "climb and dive with R and F or the wheel. ] follows the next man of a group, [ the next group, "
               "and a click on the small map at the upper right jumps there. Find the enemy team hiding by the "
               "pond before you move."),
        course("Infantry School", "models\\crossroads.wld", {101, 102, 103, 107}, {1201, 1201, 1203},
               none,
               "Infantry School. Move fast in the open and carefully near the enemy (Caution, or C); "
               "fire on a group to pin it (Fire, or N, then left-click one of its men), then flank it with a second "
               "squad. Machine guns hold ground, assault squads take it. Clear the farm west of the crossroads "
               "and hold the crossing."),
        course("Armor School", "models\\crossroads.wld", {111, 111, 101}, {1210, 1207},
               none,
               "Armor School. Tanks are strong in front and weak on the flanks and rear. Keep your infantry "
               "with the Shermans to find the Panzerfausts in the hedges, and move your tank so that its front "
               "faces the enemy tank before you fire. Destroy the Luchs guarding the crossroads."),
    };
}

bool WriteBattle(const std::string& folder, const Battle& b) {
    TextWriterClass w(folder + "/" + b.folder + "/" + b.file + ".scn");
    if (!w.Open()) return false;
    w.WriteSection("ENVIRONMENT");
    w.WriteString("WORLDFILE", b.world);
    w.WriteBlankLine();
    w.WriteSection("MISCELLANEOUS");
    w.WriteInt("SUPPLY_STATUS", b.supply);
    w.WriteInt("WEATHER", b.weather);
    w.WriteInt("PURCHASE_POINTS_0", b.points[0]);
    w.WriteInt("PURCHASE_POINTS_1", b.points[1]);
    w.WriteBlankLine();
    for (int side = 0; side < 2; ++side) {
        const CellRect& r = b.control[side];
        w.WriteSection("CONTROL_" + Num(side));
        w.WriteInt("NUM_CONTROL", (r.x1 - r.x0 + 1) * (r.z1 - r.z0 + 1));
        int k = 0;
        for (int z = r.z0; z <= r.z1; ++z)
            for (int x = r.x0; x <= r.x1; ++x) w.WriteVector("LOCATION_" + Num(k++), float(x), 0.0f, float(z));
        w.WriteBlankLine();
    }
    w.WriteSection("VICTORY_LOCATIONS");
    w.WriteInt("NUM_VLOCS", int(b.locations.size()));
    w.WriteBlankLine();
    for (size_t i = 0; i < b.locations.size(); ++i) {
        const Location& l = b.locations[i];
        w.WriteSection("VLOC_" + Num(int64_t(i)));
        w.WriteInt("CONTROL", 1);
        w.WriteVector("LOCATION", float(l.x), 0.0f, float(l.z));
        w.WriteInt("POINT_VALUE", l.value);
        w.WriteBlankLine();
    }
    for (int side = 0; side < 2; ++side) {
        w.WriteSection("GROUPS_" + Num(side));
        w.WriteInt("NUM_GROUPS", int(b.groups[side].size()));
        for (size_t i = 0; i < b.groups[side].size(); ++i) w.WriteInt("GROUP_ID_" + Num(int64_t(i)), b.groups[side][i]);
        w.WriteInt("NUM_RESERVE", int(b.reserve[side].size()));
        for (size_t i = 0; i < b.reserve[side].size(); ++i)
            w.WriteInt("RESERVE_ID_" + Num(int64_t(i)), b.reserve[side][i]);
        w.WriteBlankLine();
    }
    if (b.own_victory_texts) {
        const char* keys[5] = {"MAJOR_VICTORY", "MINOR_VICTORY", "DRAW", "MINOR_DEFEAT", "MAJOR_DEFEAT"};
        for (int side = 0; side < 2; ++side) {
            w.WriteSection("VICTORY_" + Num(side));
            for (int k = 0; k < 5; ++k) w.WriteString(keys[k], kVictoryTexts[side][k]);
            w.WriteBlankLine();
        }
    }
    if (b.links[0]) {
        w.WriteSection("LINKS");
        for (int r = 0; r < 5; ++r) w.WriteString("SCENARIO_" + Num(r), b.links[size_t(r)]);
        w.WriteBlankLine();
    }
    w.WriteSection("BRIEFING_TEXT");
    w.WriteString("BRIEFING_0", b.briefing[0]);
    w.WriteString("BRIEFING_1", b.briefing[1]);
    w.WriteBlankLine();
    for (int side = 0; side < 2; ++side) {
        w.WriteSection("SUPPORT_LIST_" + Num(side));
        for (int k = 0; k < 9; ++k) w.WriteInt("SUPPORT_" + Num(k), b.support[side][size_t(k)]);
        w.WriteBlankLine();
    }
    return w.Close();
}

bool WriteCompanion(const std::string& path, const std::vector<const char*>& console, bool group_skins) {
    TextWriterClass w(path);
    if (!w.Open()) return false;
    w.WriteSection("GENERAL");
    if (group_skins) w.WriteInt("VESKLOAD", 1);
    w.WriteInt("VERSION", 1);
    w.WriteBlankLine();
    w.WriteSection("END_STUFF");
    w.WriteInt("NUM_ENEMY_ARRAY_LOOPS", 2);
    for (int side = 0; side < 2; ++side) {
        w.WriteInt("WHICH_SIDE_" + Num(side), side);
        w.WriteInt("FIRST_ENEMY_SLOT_" + Num(side), 0);
        w.WriteInt("THE_ENEMY_" + Num(side), 1 - side);
    }
    for (size_t i = 0; i < console.size(); ++i) w.WriteString("CONSOLE" + Num(int64_t(i)), console[i]);
    w.WriteBlankLine();
    w.WriteSection("END");
    w.WriteInt("FILECHECK", 1);
    return w.Close();
}

}  // namespace

const std::vector<WorldUse>& Worlds() {
    static const std::vector<WorldUse> worlds = {
        {"models\\noon.wld", "", "the custom-battle world: open farmland with a road and a few hedgerows"},
        {"models\\crossroads.wld", "Crossroads",
         "two roads crossing at the centre (cell 17,17), a farm with buildings west of it (cell 8,21), a copse "
         "east (cell 27,14), hedgerows between fields"},
        {"models\\village.wld", "StAubin",
         "a village in the north half: church at cell 17,25, square at 18,21, a mill by a stream at 11,28; "
         "open fields and a road to the south"},
        {"models\\ridge.wld", "Ridge",
         "a ridge running east-west through cell 17,16 with spurs at 10,15 and 25,17; woods on the slopes, "
         "open ground to the north"},
        {"models\\world\\bocage.wld", "Bocage",
         "hedgerow country: a hamlet with its church and square at the centre (cell 18,18), farms at 10,24 "
         "and 28,21, a stream across the south, roads crossing at the square"},
        {"models\\world\\course.wld", "Course",
         "the movement course: a low wall across cell row 7 in the west, a bank with a one-cell gap at cell "
         "18,18, a closed pen at 27,18, a pond at 30,25, wheat at 6..10,23..27, a track along row 12 through plough at 11..13 and marsh at 17..19"},
        {"models\\world\\meadow.wld", "Meadow", "level pasture from edge to edge, nothing on it"},
        {"models\\world\\course_fog.wld", "FirefightFog", "the movement course under heavy fog"},
    };
    return worlds;
}

// Operation Cobra: the crossroads first, then, whatever the result, the
// village beyond it, fought by the groups that came through.
std::vector<Battle> Operations() {
    std::vector<Battle> battles;
    for (const Battle& b : Battles()) {
        if (std::string(b.file) != "Crossroads" && std::string(b.file) != "StAubin") continue;
        Battle op = b;
        op.folder = "game/operations/Cobra";
        op.console = {};
        if (std::string(b.file) == "Crossroads") {
            op.file = "Cobra";
            op.links = {"Cobra2", "Cobra2", "Cobra2", "Cobra2", "Cobra2"};
            // Longer than the map preview's panel: a teletype order in capitals.
            op.briefing[0] =
                "OPERATION COBRA. FIRST DAY. SITUATION: AFTER WEEKS IN THE HEDGEROWS THE DIVISION BREAKS OUT TO THE "
                "SOUTH. HEAVY BOMBERS STRIKE THE ENEMY LINE AT DAWN. ENEMY: REMNANTS OF PANZER LEHR, DAZED BUT NOT "
                "FINISHED. ANTI-TANK GUNS AND MACHINE GUNS DUG IN ALONG THE HEDGES COVER THE ROADS. MORTARS "
                "REGISTERED ON EVERY CROSSING. MISSION: YOUR COMPANY TAKES THE CROSSROADS AT LA CROIX, HINGE OF THE "
                "ENEMY'S DEFENCE IN THIS SECTOR, AND HOLDS IT. EXECUTION: FIRST PLATOON CLEARS THE FARM TO THE WEST, "
                "WHOSE STONE BARN OVERLOOKS THE JUNCTION. SECOND PLATOON TAKES THE COPSE TO THE EAST. DO NOT BUNCH "
                "ON THE ROADS. KEEP THE BAZOOKA TEAMS WITH THE TANKS AND THE MACHINE GUNS ON THE FLANKS. THE "
                "ARMOURED COLUMN PASSES THROUGH TOMORROW MORNING: THE ROAD MUST BE OPEN. SERVICE: CASUALTIES BACK "
                "ALONG THE NORTH ROAD TO THE AID STATION AT ST. GILLES. PRISONERS TO THE FARM AT ONCE. ONE BATTERY "
                "IN SUPPORT UNTIL NOON. COMMAND: BATTALION AT THE CHATEAU. GOOD LUCK.";
        } else {
            op.file = "Cobra2";
            // The same forces go on: the survivors fill them.
            op.groups[0] = {101, 101, 103, 107, 108};
            op.groups[1] = {1201, 1201, 1203, 1207, 1208};
        }
        battles.push_back(op);
    }
    return battles;
}

// The Normandy campaign: St. Aubin, then the ridge beyond it whatever the
// result.
std::vector<Battle> Campaigns() {
    std::vector<Battle> battles;
    for (const Battle& b : Battles()) {
        if (std::string(b.file) != "StAubin" && std::string(b.file) != "Ridge") continue;
        Battle c = b;
        c.folder = "game/campaigns/Normandy";
        c.console = {};
        if (std::string(b.file) == "StAubin") {
            c.file = "Normandy";
            c.links = {"Normandy2", "Normandy2", "Normandy2", "Normandy2", "Normandy2"};
            c.briefing[0] =
                "The campaign opens at St. Aubin. Take the village, then push on to the ridge beyond it: the men "
                "who survive this fight go on to the next.";
        } else {
            c.file = "Normandy2";
            c.briefing[0] =
                "The ridge above St. Aubin. What is left of the company must take the crest before the "
                "counterattack reaches it.";
        }
        battles.push_back(c);
    }
    return battles;
}

bool WriteScenarios(const std::string& folder) {
    bool ok = true;
    for (const Battle& b : Battles()) {
        ok = WriteBattle(folder, b) && ok;
        ok = WriteCompanion(folder + "/game/battles/" + b.file + ".ext", b.console, b.group_skins) && ok;
    }
    std::vector<Battle> linked = Operations();
    for (const Battle& b : Campaigns()) linked.push_back(b);
    for (const Battle& b : linked) {
        ok = WriteBattle(folder, b) && ok;
        ok = WriteCompanion(folder + "/" + b.folder + "/" + b.file + ".ext", b.console, b.group_skins) && ok;
    }
    ok = WriteCompanion(folder + "/game/battles/default.ext", {}, true) && ok;
    for (const Battle& b : TrainingCourses()) {
        ok = WriteBattle(folder, b) && ok;
        ok = WriteCompanion(folder + "/" + b.folder + "/" + b.file + ".ext", b.console, b.group_skins) && ok;
    }
    // Basic training: the fire range, where nobody sees anybody.
    Battle range = FireRange("Firefight", "models\\world\\course.wld", 0,
                             {"Basic training at Le Mesnil: practise giving fire orders at the targets across "
                              "the fields. Select a group, choose Fire in the orders menu or press N, then "
                              "left-click a target.",
                              "Basic training at Le Mesnil: practise giving fire orders at the targets across "
                              "the fields."});
    range.folder = "game/Basic";
    ok = WriteBattle(folder, range) && ok;
    ok = WriteCompanion(folder + "/game/Basic/Firefight.ext", range.console, range.group_skins) && ok;
    return ok;
}

}  // namespace scenarios
