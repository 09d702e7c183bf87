// front_end_pictures.cpp -- the logos, the menus' plates and their controls.
#include "hgcontent/front_end_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "hgcontent/game_data.h"
#include "hgcontent/marks.h"
#include "hgcontent/screen_art.h"
#include "hgcontent/table_writer.h"
#include "platform/paths.h"
#include "platform/rand.h"

namespace content::front_end {

namespace {

using art::Align;
using art::Box;
using art::Face;
using paint::FillRect;
using pictures::Picture;

// Paints the front end's artwork in memory and saves it as bitmaps below out/menus.
// WriteFrontEndPictures takes the whole named list from FrontEndPictures, then makes the folders
// and writes the files. The screen painters lay a plate, then recesses, labels and controls, and
// later strokes cover earlier ones, so their order matters. A control's other states are separate
// pictures, made either alone by GizmoPicture or by repainting the control over a copy of the
// battle setup and cropping to its box. Those pictures fit only while their sizes equal the
// control's box on the screen.
constexpr int kW = 1024, kH = 768;

// ---- the controls every screen shares ------------------------------------

enum class Gizmo { RedLamp, BackCable, GoCable, Up, Down, Plus, Minus, Toggle, Khaki };

// Paints a control filling its box, so its pictures sit on any plate.
void PaintGizmo(Picture& p, Box b, Gizmo g, int state, const std::string& label = "") {
    // Indexed by the Gizmo value, so the names must stay in the enum's order and a new kind needs
    // its name at the same place.
    static const char* const kKinds[] = {"lamp", "back cable", "go cable", "up arrow", "down arrow", "button +", "button -", "toggle", "button"};
    // The object needs a name: it then lives until the function returns and spans all the painting
    // below, while an unnamed temporary would end with this statement. A label is appended after a
    // space, as in "button FINISH"; without one the kind stands alone.
    const pictures::ControlScope control(p, kKinds[int(g)] + (label.empty() ? "" : " " + label), b.left, b.top, b.right, b.bottom);
    const bool active = state != 0;
    switch (g) {
        case Gizmo::RedLamp:
            art::Recess(p, b, 0x262A1C);
            // The lamp is two pixels smaller on each side than its recess, so a rim of the recess
            // stays visible: a 51 x 31 box gives a 47 x 27 lamp.
            art::RedLamp(p, Box{b.left + 2, b.top + 2, b.right - 2, b.bottom - 2}, active);
            break;
        case Gizmo::BackCable:
        case Gizmo::GoCable:
            art::Recess(p, b, 0x2E3320);
            art::Cable(p, Box{b.left + 1, b.top + 1, b.right - 1, b.bottom - 1}, g == Gizmo::GoCable, active, label);
            break;
        case Gizmo::Up:
        case Gizmo::Down: art::ArrowButton(p, b, g == Gizmo::Up, active); break;
        case Gizmo::Plus:
        case Gizmo::Minus: art::SignButton(p, b, g == Gizmo::Plus ? '+' : '-', active); break;
        case Gizmo::Toggle: art::Toggle(p, b, active); break;
        // The last number varies with the button's place on the plate. GizmoPicture paints at the
        // origin, so there it is 0.
        case Gizmo::Khaki: art::KhakiButton(p, b, label, active, uint32_t(b.left * 13 + b.top)); break;
    }
}

// Paints one control alone, its box starting at (0, 0) and filling the picture. The width and
// height must be those of the control's box on the screen: a menu lamp's box from (148, 217) to
// (199, 248) needs a 51 x 31 picture.
Picture GizmoPicture(int w, int h, Gizmo g, int state, const std::string& label = "") {
    Picture p(w, h);
    art::Plate(p, Box{0, 0, w, h}, art::kOliveDrab, 7, false);
    PaintGizmo(p, Box{0, 0, w, h}, g, state, label);
    return p;
}

// A screen's steel plate with the game's title strip.
Picture ScreenPlate(uint32_t seed, const std::string& title) {
    Picture p(kW, kH);
    art::Plate(p, Box{0, 0, kW, kH}, art::kOliveDrab, seed);
    // An empty title leaves the plate bare. BattleSetup uses that to put its own title strip
    // further right, clear of its left-hand section.
    if (!title.empty()) {
        art::Recess(p, Box{24, 18, 620, 70}, 0x262B1B);
        art::Text(p, 44, 56, title, 30, art::kCream, Align::Left, Face::Stencil, 2);
    }
    return p;
}

// A label engraved into the plate.
void StencilLabel(Picture& p, int x, int y, const std::string& text, int pixels = 16, Align align = Align::Left) {
    // The paler olive copy goes down first, a pixel right and below, and the cream text covers all
    // but its edge. Painted the other way round, the olive would lie over the letters.
    art::Text(p, x + 1, y + 1, text, pixels, 0x7C8250, align, Face::Stencil, 1);
    art::Text(p, x, y, text, pixels, art::kCream, align, Face::Stencil, 1);
}

// ---- the menu previews and the logos --------------------------------------

// Normandy fields from a low hill: sky, hedgerows, a road; the scene's
// subject is painted over it.
Picture Landscape(int w, int h, uint32_t seed) {
    Picture p(w, h);
    // The same seed gives the same picture on each run. Grain, hedges and road draw from this one
    // sequence in turn, so an extra draw anywhere changes everything painted after it.
    platform::Lcg rng(seed);
    // Integer arithmetic: a menu preview 422 high has its horizon at row 168, a thumbnail 113 high
    // at row 45.
    const int horizon = h * 2 / 5;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (y < horizon) {
                p.At(x, y) = art::Mix(0x7C95A8, 0xC9D1C2, float(y) / float(horizon));
            } else {
                // Slanted bands 70 pixels wide, shifted by one more every 40 rows, choose among
                // three field colours. On the horizon x = 0 gives 0 and x = 70 gives 1; 40 rows
                // lower x = 0 gives 120 / 70 + 1 = 2. The sum is not negative here, so the
                // remainder stays within 0 to 2.
                const int field = ((x + (y - horizon) * 3) / 70 + (y - horizon) / 40) % 3;
                const uint32_t base = field == 0 ? 0x5F7032 : field == 1 ? 0x7A7A3A : 0x4E6A2C;
                // The grain is centred on 0, and the shade grows by one for every 12 rows below
                // the horizon, reaching 21 on the last row of a 422-high picture.
                p.At(x, y) = art::Shade(base, rng.Next() % 9 - 4 + (y - horizon) / 12);
            }
        }
    }
    // Hedgerows: dark bands of round crowns across the fields.
    for (int row = 0; row < 4; ++row) {
        // The rows lie 6, 30, 82 and 162 pixels below the horizon and their crowns grow from 4 to
        // 13, which gives depth. In a 113-high thumbnail the last two rows fall below the picture;
        // the bounds test drops their pixels, but their random draws are still made.
        const int y0 = horizon + 6 + row * row * 14 + row * 10;
        const int size = 4 + row * 3;
        for (int x = 0; x < w; x += size) {
            const int cy = y0 + rng.Next() % 3;
            // The radius is at least half the step between crowns, so neighbours touch and the
            // hedge shows no gaps.
            const int r = size / 2 + rng.Next() % 3;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    if (dx * dx + dy * dy <= r * r && x + dx >= 0 && x + dx < w && cy + dy >= 0 && cy + dy < h)
                        p.At(x + dx, cy + dy) = art::Shade(0x2F4020, -(dx + dy) * 2 + rng.Next() % 7 - 3);
        }
    }
    // The road, narrowing to the horizon.
    for (int y = horizon; y < h; ++y) {
        // Runs from 0 on the horizon to just under 1 on the last row. It drives both the road's
        // centre and its width.
        const float t = float(y - horizon) / float(h - horizon);
        // The road starts 8 % of the width right of the middle and swings back to the middle at
        // the bottom. In a preview 404 wide its centre moves from 234 to 202, while its half width
        // grows from 2 to 38. It is painted after the hedges so that it cuts through them.
        const int cx = w / 2 + int(std::lround((1.0f - t) * float(w) * 0.08f));
        const int half = 2 + int(t * float(w) * 0.09f);
        for (int x = cx - half; x <= cx + half; ++x)
            if (x >= 0 && x < w) p.At(x, y) = art::Shade(0x9A8A68, rng.Next() % 7 - 3);
    }
    return p;
}

// Sets every pixel whose centre lies within r of (cx, cy), with hard edges. The loops go a pixel
// beyond the radius because the conversions to int cut off fractions, and pixels outside the
// picture are skipped, so a disc may hang over an edge.
void FillDisc(Picture& p, float cx, float cy, float r, uint32_t c) {
    for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
        for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
            if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            if (dx * dx + dy * dy <= r * r) p.At(x, y) = c;
        }
}

// A tank's side view, its tracks on the line `ground`.
void Tank(Picture& p, int x, int ground, int len, uint32_t colour) {
    // All of the tank's parts scale from its length. At 200 the hull line is 50 above the ground,
    // the tracks take the lower 25 of that and the turret adds 33 on top. The gun runs a third of
    // the length past the tracks, so the whole tank needs about 4/3 of len.
    const int h = len / 4;
    FillRect(p, x, ground - h / 2, x + len, ground, 0x2A2A22);                       // tracks
    // Six wheels, one in the middle of each sixth of the length: the first centre is at len / 12
    // and the others follow at steps of len / 6.
    for (int i = 0; i < 6; ++i) FillDisc(p, float(x + len / 12 + i * len / 6), float(ground - h / 4), float(h) / 5.0f, 0x55554A);
    FillRect(p, x + len / 16, ground - h, x + len - len / 16, ground - h / 2, colour); // hull
    FillRect(p, x + len / 4, ground - h - h * 2 / 3, x + len * 5 / 8, ground - h, art::Shade(colour, 10));  // turret
    FillRect(p, x + len * 5 / 8, ground - h - h / 3 - 2, x + len + len / 3, ground - h - h / 3 + 2, 0x2A2A22);  // gun
}

// A rifleman's silhouette standing at (x, ground); a German's helmet flares
// down over his ears and neck.
void Soldier(Picture& p, int x, int ground, int height, uint32_t colour, bool german = false) {
    // This is the head's radius, and the other parts are measured in it. A man 120 high has a
    // radius of 15, a trunk from 90 to 45 above the ground and a gap of 6 between his legs. At 22
    // high the radius is 2 and a quarter of it is 0, so the legs touch.
    const int head = height / 8;
    FillDisc(p, float(x), float(ground - height + head), float(head), colour);
    // Painted over the head, half a radius higher and a fifth larger, so the face shows only below
    // its rim.
    FillDisc(p, float(x), float(ground - height + head / 2), float(head) * 1.2f, art::Shade(colour, -12));  // helmet
    if (german)
        FillRect(p, x - head * 3 / 2, ground - height + head / 2, x + head * 3 / 2, ground - height + head + head / 2,
                 art::Shade(colour, -12));
    FillRect(p, x - head, ground - height + 2 * head, x + head, ground - height / 2 + head, colour);
    FillRect(p, x - head, ground - height / 2 + head, x - head / 4, ground, colour);
    FillRect(p, x + head / 4, ground - height / 2 + head, x + head, ground, colour);
    // The rifle across the chest.
    for (int i = 0; i < height / 2; ++i) {
        // The rifle climbs one pixel for every two across. For a man 120 high it runs from x - 30
        // to x + 29 and rises 29. It writes single pixels, so it needs its own bounds test below.
        const int px = x - head * 2 + i, py = ground - height / 2 - i / 2;
        if (px >= 0 && py >= 0 && px < p.width && py < p.height) p.At(px, py) = 0x2A2418;
    }
}

Picture MenuPreview(int which) {
    constexpr int w = 404, h = 422;
    // Each preview has its own seed, so the fields behind the five scenes differ in their grain
    // and hedges.
    Picture p = Landscape(w, h, uint32_t(1100 + which));
    const int ground = h * 3 / 4;
    switch (which) {
        case 0:  // play: armour and infantry on the road
            Tank(p, 70, ground, 200, 0x4B5A2A);
            Soldier(p, 300, ground + 30, 90, 0x3C4424);
            Soldier(p, 340, ground + 20, 80, 0x3C4424);
            break;
        case 1:  // training: targets on posts in front of a soldier
            for (int i = 0; i < 3; ++i) {
                const int x = 120 + i * 90;
                FillRect(p, x - 2, ground - 60, x + 2, ground, 0x5A4A30);
                // The rings go from the largest to the smallest, radii 26, 18, 10 and 4, because
                // each disc covers the middle of the one before.
                FillDisc(p, float(x), float(ground - 80), 26.0f, 0xE8E0C8);
                FillDisc(p, float(x), float(ground - 80), 18.0f, 0x202020);
                FillDisc(p, float(x), float(ground - 80), 10.0f, 0xE8E0C8);
                FillDisc(p, float(x), float(ground - 80), 4.0f, art::kRed);
            }
            Soldier(p, 60, ground + 60, 120, 0x3C4424);
            break;
        case 2:  // multiplayer: two sides facing each other
            Soldier(p, 90, ground + 40, 120, 0x4A5A2A);
            Soldier(p, 314, ground + 40, 120, 0x50564E);
            art::Text(p, w / 2, ground - 40, "VS", 40, art::kCream, Align::Centre, Face::Stencil, 2);
            break;
        case 3:  // options: a field telephone's dials
            for (int i = 0; i < 3; ++i) {
                const float cx = 100.0f + float(i) * 100.0f, cy = float(ground) - 50.0f;
                FillDisc(p, cx, cy, 38.0f, 0x1A1D0E);
                FillDisc(p, cx, cy, 34.0f, 0xD8CFA8);
                // The needle is a chain of overlapping 3 x 3 squares from the centre outwards. Its
                // angle depends on the dial alone: -2.3, -1.2 and -0.1 radians. Rows count
                // downwards, so negative angles point up: the first needle leans left, the second
                // stands nearly upright and the third points right.
                for (int k = 0; k < 30; ++k) {
                    const float a = -2.3f + float(i) * 1.1f;
                    const int px = int(cx + std::cos(a) * float(k)), py = int(cy + std::sin(a) * float(k));
                    FillRect(p, px - 1, py - 1, px + 2, py + 2, art::kRed);
                }
            }
            break;
        case 4: {  // editor: the map sheet with its grid and a pencil
            const Box sheet{50, 60, w - 50, h - 50};
            art::Panel(p, sheet);
            for (int x = sheet.left + 20; x < sheet.right; x += 28) FillRect(p, x, sheet.top + 4, x + 1, sheet.bottom - 4, 0x9C9470);
            for (int y = sheet.top + 20; y < sheet.bottom; y += 28) FillRect(p, sheet.left + 4, y, sheet.right - 4, y + 1, 0x9C9470);
            FillDisc(p, 150.0f, 180.0f, 22.0f, 0x3A6A3A);
            FillDisc(p, 240.0f, 250.0f, 30.0f, 0x3A6A3A);
            // The pencil is 160 overlapping strips, two pixels wide and six high, that rise one
            // pixel for every three across, from (90, 300) to about (250, 247).
            for (int i = 0; i < 160; ++i) FillRect(p, 90 + i, 300 - i / 3, 92 + i, 306 - i / 3, 0x2A2418);
            art::Text(p, 200, 140, "X", 28, art::kRed, Align::Centre, Face::Stencil);
            break;
        }
        default: break;
    }
    // The caption is looked up for any value, even one the switch passes over, so which must be 0
    // to 4. A sixth preview needs an entry here as well as a case above.
    static const char* const kCaptions[5] = {"PLAY GAME", "BASIC TRAINING", "MULTIPLAYER", "GAME OPTIONS", "EDITOR"};
    // A caption, not a plate: the lamps are the only buttons on the menu.
    art::Text(p, w / 2 + 2, h - 18, kCaptions[which], 20, 0x15180E, Align::Centre, Face::Stencil, 2);
    // Goes on after the dark copy and two pixels up and left of it, which leaves the dark one
    // showing as a shadow.
    art::Text(p, w / 2, h - 20, kCaptions[which], 20, art::kCream, Align::Centre, Face::Stencil, 2);
    return p;
}

// The publisher's mark: a compass rose in a ring over its name.
Picture PublisherLogo() {
    Picture p(kW, kH);
    const float cx = 512.0f, cy = 330.0f;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            // The ring takes distances between 136 and 150, and the next test takes 136 itself, so
            // no unpainted circle is left between ring and disc.
            if (d < 150.0f && d > 136.0f) p.At(x, y) = 0xC8A040;
            else if (d <= 136.0f) p.At(x, y) = art::Mix(0x1C2A44, 0x0A0F1A, d / 136.0f);
        }
    // Four points of the rose.
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 120; ++i) {
            // Half the point's width: 20 at the centre, shrinking to 0 at the tip, where a single
            // pixel remains.
            const int half = (120 - i) / 6;
            for (int j = -half; j <= half; ++j) {
                int x = int(cx), y = int(cy);
                if (k == 0) { x += j; y -= i; }
                else if (k == 1) { x += i; y += j; }
                else if (k == 2) { x += j; y += i; }
                else { x -= i; y += j; }
                // There is no bounds test here: the points reach 119 pixels from (512, 330), well
                // inside the picture and the ring. The half with negative j is light, the left of
                // the upright points and the top of the level ones, which makes them look faceted.
                p.At(x, y) = j < 0 ? 0xE8D090 : 0xA07A28;
            }
        }
    }
    art::Text(p, 512, 560, "NORTHGATE", 54, 0xE8D090, Align::Centre, Face::Stencil, 8);
    art::Text(p, 512, 610, "I N T E R A C T I V E", 22, 0xA09060, Align::Centre, Face::Stencil, 2);
    return p;
}

// The developer's mark: a larkspur's spike of blossoms.
Picture DeveloperLogo() {
    Picture p(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) p.At(x, y) = art::Mix(0x0E1410, 0x1E2A1E, float(y) / float(kH));
    FillRect(p, 510, 180, 514, 470, 0x3A6A30);
    // Nine pairs of blossoms grow from radius 12 to 28 down the stem. Each centre lies one radius
    // from x = 512, so every blossom touches the stem's middle. The right one sits 12 lower; the
    // last of them ends at 430 + 12 + 28 = 470, exactly the stem's foot.
    for (int i = 0; i < 9; ++i) {
        const float y = 190.0f + float(i) * 30.0f;
        const float r = 12.0f + float(i) * 2.0f;
        FillDisc(p, 512.0f - r, y, r, art::Mix(0x6A4AC8, 0xB8A0F0, float(i) / 9.0f));
        FillDisc(p, 512.0f + r, y + 12.0f, r, art::Mix(0x5A3AB0, 0xA890E8, float(i) / 9.0f));
    }
    art::Text(p, 512, 560, "LARKSPUR", 60, 0xD8D0F0, Align::Centre, Face::Serif, 6);
    art::Text(p, 512, 604, "STUDIOS", 24, 0x9A90B8, Align::Centre, Face::Stencil, 10);
    return p;
}

// The product: the game's name stencilled on a steel plate.
Picture ProductLogo() {
    Picture p(kW, kH);
    const Box plate{162, 254, 862, 514};
    art::Plate(p, plate, art::kOliveDrab, 808);
    art::Recess(p, Box{192, 284, 832, 420}, 0x1F2417);
    // The shadow, two pixels right and four down. It has to come before the cream lettering that
    // covers most of it.
    art::Text(p, 514, 392, "HEDGEROW", 92, 0x0C0E08, Align::Centre, Face::Stencil, 6);
    art::Text(p, 512, 388, "HEDGEROW", 92, art::kCream, Align::Centre, Face::Stencil, 6);
    art::Text(p, 512, 470, "NORMANDY  1944", 26, 0xD6C890, Align::Centre, Face::Stencil, 4);
    return p;
}

// ---- the main menu --------------------------------------------------------

constexpr Box kMenuButtons[5] = {{148, 217, 199, 248}, {148, 308, 199, 339}, {148, 400, 199, 431},
                                 {148, 493, 199, 524}, {148, 586, 199, 617}};
// 77 x 79, like kSetupBack and the back cable of the map panel, so the one active picture
// A_cable_1 has the right size for all three. Resizing one means resizing them all.
constexpr Box kExitCable{31, 660, 108, 739};

Picture MainMenu() {
    Picture p = ScreenPlate(501, "HEDGEROW");
    static const char* const kNames[5] = {"PLAY GAME", "BASIC TRAINING", "MULTIPLAYER", "OPTIONS", "EDITOR"};
    art::Recess(p, Box{120, 190, 470, 645}, 0x2A3020);
    // The lamp is the button: its word beside it is engraved in the plate,
    // as the exit cable's is, so nothing else looks pressable.
    for (int i = 0; i < 5; ++i) {
        const Box& b = kMenuButtons[i];
        // Painted unlit, because this is the background. The lit state is the separate 51 x 31
        // picture Red_Button_1.
        PaintGizmo(p, b, Gizmo::RedLamp, 0);
        StencilLabel(p, b.right + 20, (b.top + b.bottom) / 2 + 8, kNames[i], 20);
    }
    // The preview's frame, and the picture it shows before any hover.
    art::Recess(p, Box{500, 104, 928, 550}, 0x15180E);
    // The 404 x 422 preview goes in at (512, 116), which leaves 12 pixels of the recess on all
    // four sides. The copy loop does not check bounds, so the preview has to fit.
    const Picture first = MenuPreview(0);
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x) p.At(512 + x, 116 + y) = first.At(x, y);
    // The offset here must be the one used by the pixel loop above; change both together.
    pictures::CarryMarks(p, first, 512, 116);
    PaintGizmo(p, kExitCable, Gizmo::BackCable, 0);
    StencilLabel(p, 120, 705, "EXIT TO DESKTOP", 14);
    // The version text's strip, black on pale.
    art::Panel(p, Box{820, 16, 1010, 46});
    return p;
}

// ---- the options ----------------------------------------------------------

// A titled section of a screen: a darker recess with its name.
void Section(Picture& p, Box b, const std::string& title) {
    art::Recess(p, b, 0x30361F);
    // Without a title only the recess is painted, as BattleSetup wants for its left-hand section.
    if (!title.empty()) art::Text(p, b.left + 14, b.top + 24, title, 17, 0xD6C890, Align::Left, Face::Stencil, 2);
}

// A pale window for a number shown in black, right-aligned on the box's
// edge: the window reaches a little past it so the last digit stays clear.
void ValueWindow(Picture& p, Box b) { art::Panel(p, Box{b.left - 2, b.top - 2, b.right + 6, b.bottom + 2}); }

Picture Options() {
    Picture p = ScreenPlate(610, "GAME OPTIONS");
    Section(p, Box{40, 120, 490, 500}, "DISPLAY");
    Section(p, Box{530, 120, 990, 440}, "SOUND");
    Section(p, Box{140, 530, 990, 720}, "BATTLE INTERFACE");
    // View range.
    StencilLabel(p, 60, 168, "UNIT VIEW RANGE", 14);
    ValueWindow(p, Box{238, 188, 298, 210});
    // The minus and plus boxes on the screens are 23 x 17, the size of Minus_Down and Plus_Down.
    // They can be moved freely but not resized alone.
    PaintGizmo(p, Box{204, 198, 227, 215}, Gizmo::Minus, 0);
    PaintGizmo(p, Box{311, 198, 334, 215}, Gizmo::Plus, 0);
    StencilLabel(p, 346, 212, "METRES", 12);
    // Texture detail.
    StencilLabel(p, 60, 265, "TEXTURE DETAIL", 14);
    PaintGizmo(p, Box{182, 280, 228, 297}, Gizmo::Toggle, 0);
    StencilLabel(p, 120, 295, "HIGH", 13);
    PaintGizmo(p, Box{300, 280, 346, 297}, Gizmo::Toggle, 0);
    StencilLabel(p, 356, 295, "LOW", 13);
    // A switch with its words. The label's height comes from the box's bottom, so moving the box
    // moves the text with it, while the label's x is fixed by each loop. All the switches are
    // painted off, since the on state is the separate 46 x 17 picture Editor_but_1.
    struct Row {
        Box box;
        const char* text;
    };
    const Row left[] = {{{300, 344, 346, 361}, "SHOW TREES"},
                        {{300, 398, 346, 415}, "MARK ALL SOLDIERS"},
                        {{300, 453, 346, 470}, "MARK FALLEN SOLDIERS"}};
    for (const Row& r : left) {
        PaintGizmo(p, r.box, Gizmo::Toggle, 0);
        StencilLabel(p, 60, r.box.bottom - 2, r.text, 13);
    }
    const Row sound[] = {{{794, 179, 840, 196}, "MUSIC"}, {{794, 227, 840, 244}, "ENGINE SOUNDS"}};
    for (const Row& r : sound) {
        PaintGizmo(p, r.box, Gizmo::Toggle, 0);
        StencilLabel(p, 560, r.box.bottom - 2, r.text, 13);
    }
    StencilLabel(p, 560, 288, "BATTLE AMBIENCE", 14);
    // The left edges differ by a pixel between rows, but each box is still 46 wide. Shift both
    // edges together when moving one.
    const Row ambience[] = {{{795, 306, 841, 323}, "BIRDSONG"},
                            {{794, 349, 840, 366}, "DISTANT GUNFIRE"},
                            {{795, 390, 841, 407}, "SILENCE"}};
    for (const Row& r : ambience) {
        PaintGizmo(p, r.box, Gizmo::Toggle, 0);
        StencilLabel(p, 600, r.box.bottom - 2, r.text, 13);
    }
    const Row bottom[] = {{{299, 582, 345, 599}, "JUMP MAP"}, {{299, 661, 345, 678}, "ORDERS MENU"}};
    for (const Row& r : bottom) {
        PaintGizmo(p, r.box, Gizmo::Toggle, 0);
        StencilLabel(p, 160, r.box.bottom - 2, r.text, 13);
    }
    StencilLabel(p, 440, 590, "CAMERA LOWEST", 13);
    ValueWindow(p, Box{698, 571, 758, 593});
    PaintGizmo(p, Box{667, 581, 690, 598}, Gizmo::Minus, 0);
    PaintGizmo(p, Box{769, 581, 792, 598}, Gizmo::Plus, 0);
    StencilLabel(p, 440, 673, "CAMERA HIGHEST", 13);
    ValueWindow(p, Box{700, 654, 760, 676});
    PaintGizmo(p, Box{667, 665, 690, 682}, Gizmo::Minus, 0);
    PaintGizmo(p, Box{769, 665, 792, 682}, Gizmo::Plus, 0);
    PaintGizmo(p, kExitCable, Gizmo::BackCable, 0);
    StencilLabel(p, 120, 705, "BACK", 14);
    return p;
}

// ---- the save box ----------------------------------------------------------

constexpr int kSaveW = 351, kSaveH = 130;

Picture SaveWindow() {
    Picture p(kSaveW, kSaveH);
    art::Plate(p, Box{0, 0, kSaveW, kSaveH}, art::kOliveDrab, 4411);
    // One box names an operation's save and the editor's scenario alike.
    art::Text(p, kSaveW / 2, 36, "SAVE AS", 17, art::kCream, Align::Centre, Face::Stencil, 2);
    // These boxes are written as screen coordinates less the window's corner at (337, 319), about
    // where a 351 x 130 window sits centred on a 1024 x 768 screen. Here that gives (28, 58) to
    // (325, 89), the name field with four pixels of recess around it.
    art::Recess(p, Box{369 - 337 - 4, 381 - 319 - 4, 658 - 337 + 4, 404 - 319 + 4}, 0x1F2417);
    art::KhakiButton(p, Box{396 - 337, 414 - 319, 490 - 337, 439 - 319}, "CANCEL", false, 12, 13);
    // Comes to (200, 95) to (294, 120), that is 94 x 25, the size of Finish_brf and
    // Finish_brf_Off. SaveFinishOff repeats the last two arguments so that its button matches this
    // one.
    art::KhakiButton(p, Box{537 - 337, 414 - 319, 631 - 337, 439 - 319}, "FINISH", false, 13, 13);
    // Chamfered corners, black: transparent.
    for (int y = 0; y < kSaveH; ++y)
        for (int x = 0; x < kSaveW; ++x) {
            // Distances to the nearest side and the nearest of top and bottom. Where they add up
            // to less than 5 the pixel is cleared, so a corner loses 5 pixels on its first row,
            // then 4, 3, 2 and 1. This runs last so that nothing is painted over the cut.
            const int dx = std::min(x, kSaveW - 1 - x), dy = std::min(y, kSaveH - 1 - y);
            if (dx + dy < 5) p.At(x, y) = 0;
        }
    return p;
}

// The save box's FINISH while no name is typed: the window's own button,
// grey and dim, with its label faded, so that it reads as not to be pressed.
Picture SaveFinishOff() {
    Picture p(94, 25);
    art::Plate(p, Box{0, 0, 94, 25}, art::kOliveDrab, 4411);
    art::KhakiButton(p, Box{0, 0, 94, 25}, "FINISH", false, 13, 13);
    for (uint32_t& c : p.pixels) {
        const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
        // The weights add up to 100, so the grey stays within 0 to 255.
        const int grey = (r * 30 + g * 59 + b * 11) / 100;
        // Mixes one part colour with three parts grey, then keeps 55 % of it, cutting off
        // fractions at each division. For the colour (200, 160, 80) the grey is 163 and red
        // becomes 689 / 4 = 172, then 94; the result is (94, 89, 78). No channel can pass 140, so
        // the shifts below cannot spill into a neighbour.
        auto dim = [grey](int v) { return (v + 3 * grey) / 4 * 55 / 100; };
        c = uint32_t(dim(r)) << 16 | uint32_t(dim(g)) << 8 | uint32_t(dim(b));
    }
    return p;
}

// ---- battle setup ---------------------------------------------------------

// A dial in the box: a pale face with ticks and a needle at `at` (0..1 of a
// half turn, left to right).
void Gauge(Picture& p, Box b, float at, const char* const* marks, int mark_count) {
    art::Recess(p, b, 0x262B1B);
    const float cx = float(b.left + b.right) / 2.0f, cy = float(b.bottom) - 14.0f;
    // The smaller of what the width and the height allow, measured from a pivot 14 pixels above
    // the lower edge. The realism dial is limited by its width, 152 / 2 - 8 = 68, and the speed
    // dial by its height, 53 - 24 = 29.
    const float r = std::min(float(b.Width()) / 2.0f - 8.0f, float(b.Height()) - 24.0f);
    for (int y = b.top + 2; y < b.bottom - 2; ++y)
        for (int x = b.left + 2; x < b.right - 2; ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Only the upper half of the disc is filled, plus two rows below the pivot. The outer
            // three pixels form the dark rim, and the paper darkens gradually towards it.
            if (dy <= 2.0f && d <= r) p.At(x, y) = d > r - 3.0f ? 0x1A1D0E : art::Shade(art::kPaper, int(-d / r * 14.0f));
        }
    for (int m = 0; m < mark_count; ++m) {
        // Runs from a half turn at the first mark, on the left, to 0 at the last, on the right;
        // five marks stand at 180, 135, 90, 45 and 0 degrees. There must be at least two marks, as
        // one would divide by zero. The sine is subtracted because rows count downwards.
        const float a = 3.14159265f * (1.0f - float(m) / float(mark_count - 1));
        for (float k = r - 12.0f; k < r - 4.0f; k += 0.5f)
            FillRect(p, int(cx + std::cos(a) * k), int(cy - std::sin(a) * k), int(cx + std::cos(a) * k) + 2,
                     int(cy - std::sin(a) * k) + 2, 0x1A1D0E);
        // With null marks the dial has ticks only, as on the speed gauge.
        if (marks) {
            // The ends' marks stand above the face's flat edge, where the
            // needle lies at either end of its sweep.
            const float tr = r - 24.0f;
            art::Text(p, int(cx + std::cos(a) * tr), std::min(int(cy - std::sin(a) * tr) + 5, int(cy) - 5), marks[m], 11,
                      0x2A2418, Align::Centre, Face::Stencil);
        }
    }
    // The needle uses the same scale as the marks: 0 is left, 0.5 straight up and 1 right. It is
    // painted after the ticks and stops 10 pixels short of the radius. Steps of half a pixel keep
    // its squares joined.
    const float a = 3.14159265f * (1.0f - at);
    for (float k = 0.0f; k < r - 10.0f; k += 0.5f) {
        const int x = int(cx + std::cos(a) * k), y = int(cy - std::sin(a) * k);
        FillRect(p, x - 1, y - 1, x + 2, y + 2, art::kRed);
    }
    FillDisc(p, cx, cy, 5.0f, 0x2A2418);
}

// BattleSetup paints the controls into these boxes, and FrontEndPictures repaints their other
// states in the same boxes and crops to them. Changing a box therefore changes the size of its
// separate pictures too.
constexpr Box kSideBox{189, 38, 288, 201};
constexpr Box kAlliedExp{82, 236, 169, 303}, kGermanExp{314, 239, 401, 306};
constexpr Box kRealismBox{163, 308, 315, 452};
constexpr Box kSpeedBox{322, 344, 407, 413};
constexpr Box kTimerBox{474, 633, 583, 737};
constexpr Box kSavedBox{676, 640, 817, 705};
constexpr Box kMissionBox{473, 515, 881, 578};
constexpr Box kListBox{542, 121, 906, 454};
// Each is 51 x 31, the size of the main menu's lamps, so the same lit picture fits here.
constexpr Box kAids[4] = {{343, 445, 394, 476}, {343, 506, 394, 537}, {343, 568, 394, 599}, {343, 632, 394, 663}};
// The two go cables are 83 x 84, as are B_cable_1 and B_cable_2; the back cable is 77 x 79, as is
// A_cable_1.
constexpr Box kProceedCable{908, 655, 991, 739}, kMapCable{906, 537, 989, 621}, kSetupBack{32, 657, 109, 736};

// The side plate: the star of the Allies or the cross of the Axis, labelled.
void SidePlate(Picture& p, Box b, int side) {
    const pictures::ControlScope control(p, "side switch", b.left, b.top, b.right, b.bottom);
    art::Recess(p, b, 0x262B1B);
    // The face stops 34 pixels above the bottom, which leaves a strip for the button with the
    // side's name.
    const Box face{b.left + 6, b.top + 6, b.right - 6, b.bottom - 34};
    art::Panel(p, face);
    const float cx = float(face.left + face.right) / 2.0f, cy = float(face.top + face.bottom) / 2.0f;
    if (side == 0) {
        FillDisc(p, cx, cy, 36.0f, 0x1E3A6A);
        // A five-pointed star.
        for (int y = int(cy) - 34; y <= int(cy) + 34; ++y)
            for (int x = int(cx) - 34; x <= int(cx) + 34; ++x) {
                const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
                // With the arguments in this order the angle is 0 straight up and grows clockwise,
                // so one point of the star stands upright.
                const float ang = std::atan2(dx, -dy), d = std::sqrt(dx * dx + dy * dy);
                // Folds the angle into one of five sectors of 72 degrees, giving -36 to 36 with 0
                // on a point. The added full turn keeps the value given to fmod positive, since
                // atan2 goes down to minus a half turn; fmod would otherwise return negative
                // remainders.
                const float seg = std::fmod(ang + 3.14159265f * 2.0f + 3.14159265f / 5.0f, 2.0f * 3.14159265f / 5.0f) -
                                  3.14159265f / 5.0f;
                // The star's edge at this angle: 30 pixels on a point, falling evenly to 30 x
                // 0.382 = 11.46 in the notch between two points. Halfway, at 18 degrees, it is
                // about 20.7.
                const float limit = 30.0f * 0.382f / std::cos(std::fabs(seg) * 0.0f + 0.0f) +
                                    (30.0f - 30.0f * 0.382f) * (1.0f - std::fabs(seg) / (3.14159265f / 5.0f));
                if (d <= limit) p.At(x, y) = 0xF2F0E6;
            }
    } else {
        // Both arms are painted in one colour before the next, smaller colour starts. Finishing
        // one arm first would let the second arm's black edge cut across it at the crossing.
        FillRect(p, int(cx) - 30, int(cy) - 8, int(cx) + 30, int(cy) + 8, 0x101010);
        FillRect(p, int(cx) - 8, int(cy) - 30, int(cx) + 8, int(cy) + 30, 0x101010);
        FillRect(p, int(cx) - 27, int(cy) - 5, int(cx) + 27, int(cy) + 5, 0xF2F0E6);
        FillRect(p, int(cx) - 5, int(cy) - 27, int(cx) + 5, int(cy) + 27, 0xF2F0E6);
        FillRect(p, int(cx) - 24, int(cy) - 3, int(cx) + 24, int(cy) + 3, 0x101010);
        FillRect(p, int(cx) - 3, int(cy) - 24, int(cx) + 3, int(cy) + 24, 0x101010);
    }
    art::KhakiButton(p, Box{b.left + 6, b.bottom - 30, b.right - 6, b.bottom - 6}, side == 0 ? "ALLIES" : "AXIS", false,
                     uint32_t(90 + side), 13);
}

// An experience plate: three chevrons, as many lit as the level.
void ExperiencePlate(Picture& p, Box b, int level) {
    const pictures::ControlScope control(p, "experience switch", b.left, b.top, b.right, b.bottom);
    art::Recess(p, b, 0x262B1B);
    static const char* const kNames[3] = {"RECRUIT", "VETERAN", "EXPERT"};
    for (int c = 0; c < 3; ++c) {
        // The comparison includes the level itself, so level 0 already lights one chevron and
        // level 2 all three. The first chevron is the lowest, 24 pixels below the third.
        const uint32_t colour = c <= level ? 0xE0C060 : 0x4A4A34;
        const int top = b.top + 8 + (2 - c) * 12, cx = (b.left + b.right) / 2;
        // Each step paints a piece of both arms, which start 26 pixels out and meet in the middle
        // 8 pixels lower, so the chevron points down. The comma joins the two calls into one
        // statement; with a semicolon there, the second would fall outside the loop.
        for (int i = 0; i < 26; ++i)
            FillRect(p, cx - 26 + i, top + i / 3, cx - 24 + i, top + i / 3 + 5, colour),
                FillRect(p, cx + 24 - i, top + i / 3, cx + 26 - i, top + i / 3 + 5, colour);
    }
    art::Text(p, (b.left + b.right) / 2, b.bottom - 6, kNames[level], 12, art::kCream, Align::Centre, Face::Stencil);
}

void RealismGauge(Picture& p, Box b, int clear) {
    const pictures::ControlScope control(p, "realism gauge", b.left, b.top, b.right, b.bottom);
    art::Recess(p, b, 0x262B1B);
    static const char* const kMarks[5] = {"0", "25", "50", "75", "100"};
    // The level counts quarters from 0 to 4, so 3 puts the needle at 0.75, on the mark 75. The
    // dial gets the box less 22 rows, which are kept for the caption.
    Gauge(p, Box{b.left, b.top, b.right, b.bottom - 22}, float(clear) / 4.0f, kMarks, 5);
    art::Text(p, (b.left + b.right) / 2, b.bottom - 5, "REALISM %", 13, art::kCream, Align::Centre, Face::Stencil);
}

void SpeedGauge(Picture& p, Box b, int speed) {
    const pictures::ControlScope control(p, "speed gauge", b.left, b.top, b.right, b.bottom);
    art::Recess(p, b, 0x262B1B);
    // Speeds 0, 1 and 2 put the needle at 0.15, 0.5 and 0.85 of its sweep, so slow and fast stop
    // short of the end ticks. The speed also indexes the names and must stay within 0 to 2.
    Gauge(p, Box{b.left, b.top, b.right, b.bottom - 16}, 0.15f + 0.35f * float(speed), nullptr, 3);
    static const char* const kNames[3] = {"SLOW", "NORMAL", "FAST"};
    art::Text(p, (b.left + b.right) / 2, b.bottom - 3, kNames[speed], 12, art::kCream, Align::Centre, Face::Stencil);
}

void TimerDial(Picture& p, Box b, int index) {
    const pictures::ControlScope control(p, "time limit dial", b.left, b.top, b.right, b.bottom);
    art::Recess(p, b, 0x262B1B);
    const float cx = float(b.left + b.right) / 2.0f, cy = float(b.top) + 44.0f;
    FillDisc(p, cx, cy, 38.0f, 0x1A1D0E);
    FillDisc(p, cx, cy, 35.0f, art::kPaper);
    // Indexes 0 to 2 fill a quarter, a half and three quarters of the face; 3 has no limit and
    // shows a word instead.
    if (index < 3) {
        // The filled sector of the limit, a quarter hour a step.
        const float end = float(index + 1) * 3.14159265f / 2.0f;
        for (int y = int(cy) - 33; y <= int(cy) + 33; ++y)
            for (int x = int(cx) - 33; x <= int(cx) + 33; ++x) {
                const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
                float a = std::atan2(dx, -dy);
                // atan2 gives negative angles on the left half of the face. Moving them up by a
                // full turn makes the angle run clockwise from the top, 0 to 360 degrees; without
                // it the whole left half would pass the test against end and be filled even for 15
                // minutes.
                if (a < 0.0f) a += 2.0f * 3.14159265f;
                if (dx * dx + dy * dy <= 31.0f * 31.0f && a <= end) p.At(x, y) = 0x9A3020;
            }
    } else {
        art::Text(p, int(cx), int(cy) + 10, "OPEN", 16, 0x2A2418, Align::Centre, Face::Stencil);
    }
    FillDisc(p, cx, cy, 3.0f, 0x1A1D0E);
    static const char* const kNames[4] = {"15 MINUTES", "30 MINUTES", "45 MINUTES", "NO LIMIT"};
    art::Text(p, int(cx), b.bottom - 8, kNames[index], 12, art::kCream, Align::Centre, Face::Stencil);
}

void SavedSwitch(Picture& p, Box b, bool saved) {
    const pictures::ControlScope control(p, "new or saved switch", b.left, b.top, b.right, b.bottom);
    art::Recess(p, b, 0x262B1B);
    // The halves stop a pixel either side of the middle: with kSavedBox they cover 680 to 745 and
    // 747 to 813.
    const Box left{b.left + 4, b.top + 4, b.left + b.Width() / 2 - 1, b.bottom - 4};
    const Box right{b.left + b.Width() / 2 + 1, b.top + 4, b.right - 4, b.bottom - 4};
    art::KhakiButton(p, left, "NEW", !saved, 31, 13);
    art::KhakiButton(p, right, "SAVED", saved, 32, 13);
    art::RedLamp(p, Box{saved ? right.right - 16 : left.right - 16, b.top + 8, saved ? right.right - 6 : left.right - 6, b.top + 18}, true);
}

void MissionPlate(Picture& p, Box b, int type) {
    const pictures::ControlScope control(p, "mission switch", b.left, b.top, b.right, b.bottom);
    art::Recess(p, b, 0x262B1B);
    static const char* const kNames[3] = {"BATTLE", "OPERATION", "CAMPAIGN"};
    // These are screen coordinates and do not follow b, so the plate can only be painted in
    // kMissionBox on a full-size screen. Moving that box means changing these numbers too.
    const Box parts[3] = {{473, 515, 608, 578}, {609, 515, 744, 578}, {745, 515, 881, 578}};
    for (int i = 0; i < 3; ++i) {
        const Box q{parts[i].left + 3, parts[i].top + 3, parts[i].right - 3, parts[i].bottom - 3};
        art::KhakiButton(p, q, kNames[i], i == type, uint32_t(40 + i), 14);
        if (i == type) art::RedLamp(p, Box{q.left + 6, q.top + 6, q.left + 16, q.top + 16}, true);
    }
}

// The states painted here are the ones a player sees before any other picture is laid over them:
// full realism, normal speed, 15 minutes, a new game, a single battle. FrontEndPictures makes no
// separate picture for those five, so changing a default here also means changing its lists.
Picture BattleSetup() {
    Picture p = ScreenPlate(702, "");
    art::Recess(p, Box{530, 24, 1000, 76}, 0x262B1B);
    art::Text(p, 550, 62, "BATTLE SETUP", 30, art::kCream, Align::Left, Face::Stencil, 2);
    // The section ends short of the mission plate and the time dial, whose
    // labels would straddle its edge.
    Section(p, Box{24, 20, 458, 680}, "");
    StencilLabel(p, 40, 60, "COMMAND", 14);
    SidePlate(p, kSideBox, 0);
    StencilLabel(p, 84, 228, "ALLIED", 13);
    ExperiencePlate(p, kAlliedExp, 0);
    StencilLabel(p, 316, 231, "GERMAN", 13);
    ExperiencePlate(p, kGermanExp, 0);
    RealismGauge(p, kRealismBox, 4);
    StencilLabel(p, 326, 337, "GAME SPEED", 12);
    SpeedGauge(p, kSpeedBox, 1);
    static const char* const kAidNames[4] = {"MORALE OFF", "FIXED SKILLS", "REVEAL ALL UNITS", "HOLD TO WIN"};
    // Each aid's name ends at its lamp, clear of the back cable below.
    for (int i = 0; i < 4; ++i) {
        PaintGizmo(p, kAids[i], Gizmo::RedLamp, 0);
        StencilLabel(p, kAids[i].left - 14, kAids[i].top + 22, kAidNames[i], 14, Align::Right);
    }
    StencilLabel(p, 316, 712, "LEVEL", 14, Align::Right);
    ValueWindow(p, Box{330, 696, 360, 716});
    PaintGizmo(p, Box{362, 728, 385, 745}, Gizmo::Plus, 0);
    PaintGizmo(p, Box{327, 728, 350, 745}, Gizmo::Minus, 0);
    // The list of battles.
    art::Recess(p, Box{530, 100, 918, 466}, 0x262B1B);
    art::Panel(p, Box{kListBox.left - 5, kListBox.top, kListBox.right, kListBox.bottom});  // names start on its left edge
    // Arrow boxes are 21 x 45 on this screen, on the force purchase screen and on the map panel,
    // to match Up_Arrow_2 and Down_Arrow_2.
    PaintGizmo(p, Box{468, 142, 489, 187}, Gizmo::Up, 0);
    PaintGizmo(p, Box{468, 197, 489, 242}, Gizmo::Down, 0);
    MissionPlate(p, kMissionBox, 0);
    StencilLabel(p, 473, 505, "MISSION", 13);
    TimerDial(p, kTimerBox, 0);
    StencilLabel(p, 476, 626, "TIME LIMIT", 12);
    SavedSwitch(p, kSavedBox, false);
    StencilLabel(p, 678, 632, "GAMES", 12);
    PaintGizmo(p, kSetupBack, Gizmo::BackCable, 0);
    StencilLabel(p, 116, 702, "BACK", 14);
    PaintGizmo(p, kProceedCable, Gizmo::GoCable, 0);
    StencilLabel(p, 950, 650, "FORCES", 12, Align::Centre);
    PaintGizmo(p, kMapCable, Gizmo::GoCable, 0);
    StencilLabel(p, 948, 532, "VIEW MAP", 12, Align::Centre);
    return p;
}

// ---- force purchase -------------------------------------------------------

constexpr Box kAvailBox{140, 141, 424, 473}, kBoughtBox{609, 141, 892, 473};
constexpr Box kDetailBox{246, 552, 622, 718};
// 54 x 54, the size of the pressed picture A_button_1 that FrontEndPictures paints separately.
constexpr Box kResetBox{699, 662, 753, 716};

void RoundButton(Picture& p, Box b, bool pressed, const std::string& label) {
    const pictures::ControlScope control(p, "round button " + label, b.left, b.top, b.right, b.bottom);
    art::Recess(p, b, 0x262B1B);
    const float cx = float(b.left + b.right) / 2.0f, cy = float(b.top + b.bottom) / 2.0f;
    const float r = float(std::min(b.Width(), b.Height())) / 2.0f - 4.0f;
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Pixels outside the circle keep the recess painted before, which becomes the button's
            // dark surround.
            if (d > r) continue;
            // About 1 at the upper left edge and -1 at the lower right, as if lit from the upper
            // left. Pressing turns the sign round, so the same button looks hollow; the label
            // below also moves a pixel right and down.
            const float light = -(dx + dy) / (r * 1.4142f) * (pressed ? -1.0f : 1.0f);
            p.At(x, y) = d > r - 2.0f ? 0x1A1D0E : art::Shade(pressed ? 0x8E7F4A : art::kKhaki, int(light * 30.0f));
        }
    art::Engraved(p, b, label, 10, art::kStencil, 0xD6C890, pressed ? 1 : 0, pressed ? 1 : 0);
}

Picture TaskForce() {
    Picture p = ScreenPlate(903, "FORCE PURCHASE");
    // The lists' names start on their boxes' left edges and the free
    // groups' counts end on the right one: the paper reaches past both.
    for (Box b : {kAvailBox, kBoughtBox}) {
        art::Recess(p, Box{b.left - 12, b.top - 40, b.right + 12, b.bottom + 12}, 0x262B1B);
        art::Panel(p, Box{b.left - 5, b.top, b.right + 5, b.bottom});
    }
    StencilLabel(p, 140, 122, "AVAILABLE", 14);
    StencilLabel(p, 365, 122, "COST", 11, Align::Right);
    StencilLabel(p, 395, 122, "No.", 11, Align::Right);
    StencilLabel(p, 609, 122, "IN BATTLE", 14);
    StencilLabel(p, 834, 122, "COST", 11, Align::Right);
    StencilLabel(p, 864, 122, "No.", 11, Align::Right);
    for (int x : {480, 536}) {
        PaintGizmo(p, Box{x, 159, x + 21, 204}, Gizmo::Up, 0);
        PaintGizmo(p, Box{x, 214, x + 21, 259}, Gizmo::Down, 0);
    }
    StencilLabel(p, 515, 300, "SHOW", 12, Align::Centre);
    // 99 x 163, the same size as kSideBox, so the Side_Selection pictures cropped from the battle
    // setup have the right size here too.
    SidePlate(p, Box{466, 318, 565, 481}, 0);
    // The detail panel: emblems, names, size, description and thumbnail.
    art::Recess(p, Box{kDetailBox.left - 8, kDetailBox.top - 8, kDetailBox.right + 8, kDetailBox.bottom + 8}, 0x262B1B);
    art::Panel(p, kDetailBox);
    // On the line of the size the screen prints right-aligned at 365.
    art::Text(p, 328, 594, "SIZE", 9, 0x4A4430, Align::Right, Face::Stencil);
    PaintGizmo(p, Box{178, 585, 199, 630}, Gizmo::Up, 0);
    PaintGizmo(p, Box{178, 640, 199, 685}, Gizmo::Down, 0);
    // Points.
    StencilLabel(p, 700, 600, "POINTS", 14);
    art::Panel(p, Box{770, 594, 842, 624});
    RoundButton(p, kResetBox, false, "RESET");
    PaintGizmo(p, kSetupBack, Gizmo::BackCable, 0);
    StencilLabel(p, 120, 702, "BACK", 14);
    PaintGizmo(p, kProceedCable, Gizmo::GoCable, 0);
    StencilLabel(p, 950, 650, "TO BATTLE", 12, Align::Centre);
    // The done cable stays dark until the force can go: say what it needs.
    StencilLabel(p, 950, 757, "1 TO 20 GROUPS", 11, Align::Centre);
    return p;
}

// A neutral badge with its label: a nation or formation mark.
Picture Badge(int w, int h, uint32_t field, uint32_t ink, const std::string& label, int mark) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.At(x, y) = art::kPaper;
    art::Bevel(p, Box{0, 0, w, h}, 2, 20, -30);
    const Box inner{3, 3, w - 3, h - 3};
    for (int y = inner.top; y < inner.bottom; ++y)
        for (int x = inner.left; x < inner.right; ++x) p.At(x, y) = field;
    if (mark == 1) {  // a star
        // The star's centre is raised by three pixels to leave room for the label below it.
        const float cx = float(w) / 2.0f, cy = float(h) / 2.0f - 3.0f;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
                const float ang = std::atan2(dx, -dy);
                // The angle's distance from the nearest point of the star, 0 to 36 degrees. Adding
                // 252 degrees, three sectors and a half, keeps the value given to fmod positive
                // and puts a point straight up. The edge below then runs from 11 pixels on a point
                // to 4 in a notch.
                const float seg = std::fabs(std::fmod(ang + 7.0f * 3.14159265f / 5.0f, 2.0f * 3.14159265f / 5.0f) -
                                            3.14159265f / 5.0f);
                const float limit = 4.0f + 7.0f * (1.0f - seg / (3.14159265f / 5.0f));
                if (std::sqrt(dx * dx + dy * dy) <= limit) p.At(x, y) = ink;
            }
    } else if (mark == 2) {  // a plain cross
        FillRect(p, w / 2 - 2, 5, w / 2 + 2, h - 12, ink);
        FillRect(p, 6, h / 2 - 5, w - 6, h / 2 - 1, ink);
    }
    // Under its mark, or alone in the middle of the field.
    art::Text(p, w / 2, mark ? h - 4 : (h + 9) / 2, label, mark ? 8 : 12, ink, Align::Centre, Face::Stencil);
    return p;
}

// A thumbnail of a group type by its number: its men or its vehicle in the field.
// One picture per group kind (a group type's key modulo 100), the Germans'
// kinds numbered from kGermanThumbnails on, in field grey.
constexpr int kThumbnails = 16;

Picture Thumbnail(int numbered) {
    // The German numbers start one above kGermanThumbnails, so that value plus 1 is their kind 1.
    // The comparison must stay strict for the subtraction below to give 1 and up.
    const bool german = numbered > gamedata::kGermanThumbnails;
    const int number = german ? numbered - gamedata::kGermanThumbnails : numbered;
    constexpr int w = 148, h = 113;
    // Seeded with the full number, so the two sides' pictures of one kind stand in different
    // landscapes.
    Picture p = Landscape(w, h, uint32_t(3000 + numbered));
    const int ground = h - 18;
    const uint32_t olive = german ? 0x4E5348 : 0x3C4424;
    const uint32_t armour = german ? 0x5A5C56 : 0x4B5A2A;
    // Spreads n men evenly between 18 pixels from either side, every second one four pixels
    // higher. Five men stand at x = 18, 46, 74, 102 and 130. The max keeps a single man from
    // dividing by zero.
    auto squad = [&](int n, int height) {
        for (int i = 0; i < n; ++i)
            Soldier(p, 18 + i * (w - 36) / std::max(1, n - 1), ground - (i % 2) * 4, height, olive, german);
    };
    switch (number) {
        case 1: squad(5, 44); break;
        case 2: squad(4, 48); break;
        case 3:
        case 4:
            squad(2, 40);
            FillRect(p, 50, ground - 14, 100, ground - 9, 0x1E1E18);  // the gun
            FillRect(p, 60, ground - 9, 63, ground, 0x1E1E18);
            FillRect(p, 85, ground - 9, 88, ground, 0x1E1E18);
            // The two machine guns share the rest of the picture; this block at the right end is
            // all that sets the heavy one apart.
            if (number == 4) FillRect(p, 96, ground - 16, 112, ground - 7, 0x1E1E18);
            break;
        case 5:
        case 6: {
            squad(2, 40);
            const int len = number == 5 ? 26 : 36;
            // The tube rises two pixels for each one to the right. Its length, 26 or 36, is the
            // only difference between the two mortars' pictures.
            for (int i = 0; i < len; ++i) FillRect(p, 70 + i / 2, ground - i, 75 + i / 2, ground - i + 3, 0x1E1E18);
            break;
        }
        case 7:
            squad(2, 46);
            FillRect(p, 30, ground - 36, 84, ground - 31, 0x1E1E18);
            break;
        case 8:
            squad(3, 46);
            FillRect(p, 70, ground - 50, 72, ground - 20, 0x1E1E18);  // the radio's aerial
            break;
        case 9:
            Soldier(p, 50, ground, 46, olive, german);
            FillRect(p, 20, ground - 30, 90, ground - 27, 0x1E1E18);
            break;
        case 10: Tank(p, 14, ground, 96, armour); break;
        case 11: Tank(p, 8, ground, 110, armour); break;
        case 12: Tank(p, 4, ground, 124, armour); break;
        case 13:
            FillRect(p, 14, ground - 30, 134, ground - 10, armour);
            FillRect(p, 14, ground - 10, 80, ground, 0x2A2A22);
            FillDisc(p, 110.0f, float(ground - 6), 7.0f, 0x2A2A22);
            // Small men, painted after the vehicle so that they stand in front of it.
            squad(3, 22);
            break;
        case 14:
            FillRect(p, 30, ground - 22, 118, ground - 10, armour);
            FillRect(p, 44, ground - 30, 48, ground - 22, 0x2A2A22);
            FillDisc(p, 46.0f, float(ground - 6), 8.0f, 0x2A2A22);
            FillDisc(p, 102.0f, float(ground - 6), 8.0f, 0x2A2A22);
            break;
        case 15:
            // A towed anti-tank gun: long barrel over a split trail and shield.
            squad(2, 40);
            FillRect(p, 40, ground - 16, 120, ground - 12, 0x1E1E18);
            FillRect(p, 52, ground - 24, 66, ground - 8, 0x2A2A22);
            FillDisc(p, 60.0f, float(ground - 5), 6.0f, 0x2A2A22);
            for (int i = 0; i < 24; ++i) FillRect(p, 30 - i, ground - 8 + i / 4, 33 - i, ground - 6 + i / 4, 0x1E1E18);
            break;
        case 16:
            // A command jeep with its radio aerial.
            FillRect(p, 30, ground - 22, 118, ground - 10, armour);
            FillRect(p, 44, ground - 30, 48, ground - 22, 0x2A2A22);
            FillDisc(p, 46.0f, float(ground - 6), 8.0f, 0x2A2A22);
            FillDisc(p, 102.0f, float(ground - 6), 8.0f, 0x2A2A22);
            FillRect(p, 108, ground - 62, 110, ground - 22, 0x1E1E18);
            break;
        // An unknown number still gives a usable picture: three men, with the label GROUP from the
        // range test below.
        default: squad(3, 44); break;
    }
    // Indexed by the kind's number, which starts at 1, so the first entry is only a filler.
    // Raising kThumbnails without adding a name would leave a null pointer here, which must not be
    // turned into the button's label.
    static const char* const kKinds[kThumbnails + 1] = {
        "",          "RIFLES",     "ASSAULT",    "MG",         "HEAVY MG", "MORTAR",    "MORTAR",  "ANTI-TANK", "HEADQUARTERS",
        "SNIPER",    "LIGHT TANK", "MEDIUM TANK", "HEAVY TANK", "HALF-TRACK", "SCOUT CAR", "AT GUN", "COMMAND"};
    art::KhakiButton(p, Box{4, h - 17, w - 4, h - 2}, number >= 1 && number <= kThumbnails ? kKinds[number] : "GROUP", false,
                     uint32_t(number), 10);
    return p;
}

// ---- the map preview's panel ------------------------------------------------

Picture MapPanel() {
    // A strip as wide as the screen but only 198 high. Its boxes count from the strip's own
    // corner, not from the screen's.
    Picture p(kW, 198);
    art::Plate(p, Box{0, 0, kW, 198}, art::kOliveDrab, 1401);
    art::Recess(p, Box{210, 30, 966, 170}, 0x262B1B);
    art::Panel(p, Box{218, 38, 958, 162});
    art::Text(p, 230, 26, "BRIEFING", 15, art::kCream, Align::Left, Face::Stencil, 2);
    art::Text(p, 40, 26, "MAP PREVIEW", 15, art::kCream, Align::Left, Face::Stencil, 2);
    PaintGizmo(p, Box{141, 55, 162, 100}, Gizmo::Up, 0);
    PaintGizmo(p, Box{141, 111, 162, 156}, Gizmo::Down, 0);
    PaintGizmo(p, Box{33, 110, 110, 189}, Gizmo::BackCable, 0);
    // Over its cable: the arrows fill the room to its right.
    art::Text(p, 71, 100, "BACK", 14, art::kCream, Align::Centre, Face::Stencil, 1);
    return p;
}

// The picture is taken by value and then moved into the list. Temporaries go in without a copy
// where the type can be moved, while a named picture such as setup is copied and can still be used
// afterwards.
void AddPicture(std::vector<NamedPicture>& out, const std::string& name, Picture p) {
    out.push_back(NamedPicture{name, std::move(p)});
}

}  // namespace

std::vector<NamedPicture> FrontEndPictures() {
    std::vector<NamedPicture> out;
    // Logos.
    AddPicture(out, "Logos\\NGI-Icon.bmp", PublisherLogo());
    AddPicture(out, "Logos\\Larkspur_logo_1024.bmp", DeveloperLogo());
    AddPicture(out, "Logos\\HGRLogo.bmp", ProductLogo());
    // The shared controls.
    AddPicture(out, "Gizmos\\Red_Button_1.bmp", GizmoPicture(51, 31, Gizmo::RedLamp, 1));
    AddPicture(out, "Gizmos\\A_cable_1.bmp", GizmoPicture(77, 79, Gizmo::BackCable, 1));
    // The main menu.
    AddPicture(out, "MainMenu\\Main_Screen.bmp", MainMenu());
    static const char* const kPreviews[5] = {"Play_Game_Pic", "Basic_Train_Pic", "Multi_Player_Pic", "Game_Options_Pic",
                                             "Editor_Pic"};
    for (int i = 0; i < 5; ++i) AddPicture(out, std::string("MainMenu\\") + kPreviews[i] + ".bmp", MenuPreview(i));
    // The options.
    AddPicture(out, "Gizmos\\Minus_Down.bmp", GizmoPicture(23, 17, Gizmo::Minus, 1));
    AddPicture(out, "Gizmos\\Plus_Down.bmp", GizmoPicture(23, 17, Gizmo::Plus, 1));
    AddPicture(out, "Gizmos\\Editor_but_1.bmp", GizmoPicture(46, 17, Gizmo::Toggle, 1));
    AddPicture(out, "Options\\OptionScreen.bmp", Options());
    // The save box (its Cancel shares the message box's pressed button).
    AddPicture(out, "Debriefing\\Savegame_Window.bmp", SaveWindow());
    AddPicture(out, "Gizmos\\Finish_brf.bmp", GizmoPicture(94, 25, Gizmo::Khaki, 1, "FINISH"));
    AddPicture(out, "Gizmos\\Finish_brf_Off.bmp", SaveFinishOff());
    // Battle setup: its background, then each control's other states.
    const Picture setup = BattleSetup();
    AddPicture(out, "GameScreen\\Scenario_Selection.bmp", setup);
    // Repaints one control on a fresh copy of the whole setup screen and cuts out its box. The
    // painters can thus work in screen coordinates, which MissionPlate depends on, and pixels a
    // painter leaves alone match the background. The painter runs before the call returns, so the
    // lambdas may capture loop variables by reference.
    auto over_setup = [&](Box b, const std::function<void(Picture&)>& paint) {
        Picture p = setup;
        paint(p);
        return art::Crop(p, b);
    };
    static const char* const kRealism[4] = {"Realism_0", "Realism_25", "Realism_50", "Realism_75"};
    // Levels 0 to 3 only, since the background already shows 4, which is 100 %.
    for (int i = 0; i < 4; ++i)
        AddPicture(out, std::string("Gizmos\\") + kRealism[i] + ".bmp",
            over_setup(kRealismBox, [&](Picture& p) { RealismGauge(p, kRealismBox, i); }));
    static const char* const kTimers[3] = {"Timer_30", "Timer_45", "Timer_Open"};
    // The dial's index is one more than the name's: Timer_30 is index 1. Index 0, 15 minutes, is
    // already in the background.
    for (int i = 0; i < 3; ++i)
        AddPicture(out, std::string("Gizmos\\") + kTimers[i] + ".bmp",
            over_setup(kTimerBox, [&](Picture& p) { TimerDial(p, kTimerBox, i + 1); }));
    AddPicture(out, "Gizmos\\save_game_1.bmp", over_setup(kSavedBox, [&](Picture& p) { SavedSwitch(p, kSavedBox, true); }));
    AddPicture(out, "Gizmos\\Mission_Operation.bmp", over_setup(kMissionBox, [&](Picture& p) { MissionPlate(p, kMissionBox, 1); }));
    AddPicture(out, "Gizmos\\Mission_Campaign.bmp", over_setup(kMissionBox, [&](Picture& p) { MissionPlate(p, kMissionBox, 2); }));
    static const char* const kLevels[3] = {"Recruit", "Vet", "Exp"};
    // All three levels get a picture for both sides, even the recruit level that the background
    // shows.
    for (int i = 0; i < 3; ++i) {
        AddPicture(out, std::string("Gizmos\\A_") + kLevels[i] + "_Pos.bmp",
            over_setup(kAlliedExp, [&](Picture& p) { ExperiencePlate(p, kAlliedExp, i); }));
        AddPicture(out, std::string("Gizmos\\G_") + kLevels[i] + "_Pos.bmp",
            over_setup(kGermanExp, [&](Picture& p) { ExperiencePlate(p, kGermanExp, i); }));
    }
    AddPicture(out, "Gizmos\\GS_Low.bmp", over_setup(kSpeedBox, [&](Picture& p) { SpeedGauge(p, kSpeedBox, 0); }));
    AddPicture(out, "Gizmos\\GS_High.bmp", over_setup(kSpeedBox, [&](Picture& p) { SpeedGauge(p, kSpeedBox, 2); }));
    for (int side = 0; side < 2; ++side)
        AddPicture(out, "Gizmos\\Side_Selection_" + std::to_string(side) + ".bmp",
            over_setup(kSideBox, [&](Picture& p) { SidePlate(p, kSideBox, side); }));
    AddPicture(out, "Gizmos\\B_cable_1.bmp", GizmoPicture(83, 84, Gizmo::GoCable, 1));
    {
        // Disabled: the socket dark and empty.
        Picture off(83, 84);
        art::Plate(off, Box{0, 0, 83, 84}, art::kOliveDrab, 7, false);
        art::Recess(off, Box{0, 0, 83, 84}, 0x1A1D12);
        // A dark disc of radius 30 in the middle of the 83 x 84 socket takes the place of the
        // cable.
        FillDisc(off, 41.5f, 42.0f, 30.0f, 0x14160C);
        AddPicture(out, "Gizmos\\B_cable_2.bmp", std::move(off));
    }
    AddPicture(out, "Gizmos\\Up_Arrow_2.bmp", GizmoPicture(21, 45, Gizmo::Up, 1));
    AddPicture(out, "Gizmos\\Down_Arrow_2.bmp", GizmoPicture(21, 45, Gizmo::Down, 1));
    // Force purchase.
    AddPicture(out, "TaskForce\\TaskForce_Screen.bmp", TaskForce());
    {
        Picture reset(54, 54);
        art::Plate(reset, Box{0, 0, 54, 54}, art::kOliveDrab, 7, false);
        RoundButton(reset, Box{0, 0, 54, 54}, true, "RESET");
        AddPicture(out, "Gizmos\\A_button_1.bmp", std::move(reset));
    }
    AddPicture(out, "Gizmos\\Star_BW.bmp", Badge(34, 36, 0x1E3A6A, 0xF2F0E6, "US", 1));
    AddPicture(out, "Gizmos\\Cross_BW.bmp", Badge(34, 36, 0x5A5E58, 0xF2F0E6, "DE", 2));
    // File names and labels, with the order setting the colour: the loop gives the first three
    // rows the green field and the other four the grey one. A new row has to go into the right
    // group and the split be adjusted.
    static const char* const kFormations[7][2] = {{"Army_BW", "ARMY"},   {"AB_BW", "AIRBORNE"}, {"Ranger_BW", "RANGERS"},
                                                  {"Heer_BW", "HEER"},   {"Ost_BW", "OST"},     {"SS_BW", "W-SS"},
                                                  {"FJ_BW", "FJ"}};
    for (int i = 0; i < 7; ++i)
        AddPicture(out, std::string("Gizmos\\") + kFormations[i][0] + ".bmp",
            Badge(64, 38, i < 3 ? 0x3E4A26 : 0x50564E, 0xF2F0E6, kFormations[i][1], 0));
    // Writes each kind twice, once under its plain number and once under that number plus
    // kGermanThumbnails, so the file name tells the side as well.
    for (int n = 1; n <= kThumbnails; ++n)
        for (int numbered : {n, gamedata::kGermanThumbnails + n})
            AddPicture(out, "Thumbnails\\" + std::to_string(numbered) + ".bmp", Thumbnail(numbered));
    // The map preview's panel.
    AddPicture(out, "MapScreen\\MapScreen.bmp", MapPanel());
    return out;
}

// All the pictures are painted and held in memory before the first file is written. Writing stops
// at the first failure and returns false; the files written before it stay in place.
bool WriteFrontEndPictures(const std::string& out) {
    for (const NamedPicture& n : FrontEndPictures()) {
        std::string path = out + "/menus/" + n.name;
        // The names use backslashes; turning them into slashes lets the next step find the folder.
        // The search for the last slash always succeeds, because "/menus/" is part of every path.
        for (char& c : path)
            if (c == '\\') c = '/';
        const std::string folder = path.substr(0, path.rfind('/'));
        // Called for each picture before its file is written, so a name in a new subfolder needs
        // no further preparation.
        if (!platform::MakeFolders(folder)) {
            ReportWriteFailure(folder);
            return false;
        }
        if (!pictures::WriteBmp(path, n.picture)) return false;
    }
    return true;
}

}  // namespace content::front_end
