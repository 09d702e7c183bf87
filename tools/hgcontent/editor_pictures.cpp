// editor_pictures.cpp -- the editor's steel screen, its khaki controls, its
// markers and the worlds' plan views.
#include "hgcontent/editor_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "util/editor_layout.h"
#include "hgcontent/box_pictures.h"
#include "hgcontent/fonts.h"
#include "hgcontent/marks.h"
#include "hgcontent/mottle.h"
#include "hgcontent/paint.h"
#include "hgcontent/screen_art.h"
#include "hgcontent/typeface.h"
#include "platform/paths.h"
#include "platform/rand.h"

namespace content::pictures {

namespace {

using namespace paint;
using namespace editor_layout;
using Area = paint::Area;

constexpr uint32_t kPaintInk = 0xD9CB95;   // stencilled lettering on the plate
constexpr uint32_t kAlliedBlue = 0x2C5CD8, kAxisRed = 0xC8302A, kNeutralGrey = 0xC8C4B0;
constexpr uint32_t kLamp = 0xF2D35A;       // a lit switch

// Faces by pixel size, opened once.
class Faces {
public:
    // Call this before Get or Fit, which need the source it stores. Opening the 12-pixel face at
    // once shows a bad font here, before any picture is painted.
    bool Open(std::string* error) {
        const fonts::FontSpec* spec = fonts::FindGameFont("Cornerstone_AA_14");
        if (!spec) {
            if (error) *error = "no Cornerstone_AA_14 among the game fonts";
            return false;
        }
        source_ = spec->source;
        return Get(12, error) != nullptr;
    }
    // Opens a size on first use and hands out the same face afterwards. The pointer belongs to
    // this object and stays good as long as it lives, even when further sizes are added. A size
    // that fails is not stored, so a later call tries it again.
    const Typeface* Get(int pixels, std::string* error = nullptr) {
        auto it = faces_.find(pixels);
        if (it != faces_.end()) return it->second.get();
        auto face = std::make_unique<Typeface>();
        std::string why;
        if (!face->Open(source_, pixels, &why)) {
            if (error) *error = why;
            return nullptr;
        }
        return (faces_[pixels] = std::move(face)).get();
    }
    // The text at the largest size up to `pixels` that fits the width.
    Label Fit(const char* text, int pixels, int width, int tracking = 1) {
        // Letter spacing is dropped below 10 pixels, which gains width as well as legibility. A
        // size that won't open ends the search.
        for (int size = pixels; size >= 7; --size) {
            const Typeface* face = Get(size);
            if (!face) break;
            Label l = RenderLabel(*face, text, size >= 10 ? tracking : 0);
            if (l.width <= width) return l;
        }
        // The last resort: 7 pixels, even if the text is still wider than asked, or an empty label
        // if that face won't open. Callers get no sign that the text overflows.
        const Typeface* face = Get(7);
        return face ? RenderLabel(*face, text, 0) : Label{};
    }

private:
    std::string source_;
    // Owns the faces through pointers, so they don't move when the map grows.
    std::map<int, std::unique_ptr<Typeface>> faces_;
};

// A pale card sunk into the plate, for black text: shadowed along its top
// and left, lit along its lip.
void EditorPanel(Picture& p, const Area& r, platform::Lcg& rng) {
    // The rim lies one pixel outside the area on all sides, so the right and bottom given here are
    // one beyond the last rim pixel.
    NoteCover(p, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
    // Draws on the caller's generator, as the grain below does, so the order of the panels affects
    // how each of them looks.
    const Mottle stain(p.width, p.height, 22, rng);
    for (int y = r.top - 1; y <= r.bottom; ++y) {
        for (int x = r.left - 1; x <= r.right; ++x) {
            uint32_t c;
            // The dark edge is tested first and so takes the top right and bottom left corners,
            // where it meets the lit lip. Inside the rim comes one dimmer row and column, then the
            // card with its stain and a grain of -1 to 1.
            if (y == r.top - 1 || x == r.left - 1) c = 0x2A3014;
            else if (y == r.bottom || x == r.right) c = 0x69703A;
            else if (y == r.top || x == r.left) c = 0x8F8867;
            else c = Shade(0xD8CFA8, int(std::lround(stain.At(x, y) * 6.0f)) + rng.Next() % 3 - 1);
            p.At(x, y) = c;
        }
    }
}

// Lettering painted on the plate: its ink with a dark shadow below and right.
void Letter(Picture& p, const Label& l, int left, int top) {
    // The shadow goes first, so that the ink covers it wherever the two overlap.
    StampAt(p, l, left + 1, top + 1, 0x1B1F0C);
    StampAt(p, l, left, top, kPaintInk);
}

// A label centred on a point.
void LetterCentred(Picture& p, const Label& l, int cx, int cy) { Letter(p, l, cx - l.width / 2, cy - l.height / 2); }

// A filled triangle pointing up or down inside a box (the arrows).
void Arrow(Picture& p, const Area& b, bool up, uint32_t c) {
    // Each row widens from the tip to the base. For the idle arrows' box, 10 by 13, an upward
    // arrow has half widths 0 at the top, 3 in the middle and 5 at the bottom; the last would
    // reach x = 10 and is cut off at 9.
    const int w = b.right - b.left, h = b.bottom - b.top;
    for (int y = 0; y < h; ++y) {
        // The lower bound of 1 keeps a box one row high from dividing by zero.
        const float t = up ? float(y) / float(std::max(h - 1, 1)) : 1.0f - float(y) / float(std::max(h - 1, 1));
        const int half = int(std::lround(t * float(w) / 2.0f));
        for (int x = w / 2 - half; x <= w / 2 + half; ++x)
            if (x >= 0 && x < w) p.At(b.left + x, b.top + y) = c;
    }
}

// A five-pointed star or a cross, white, centred in a box.
void Emblem(Picture& p, const Area& b, int kind, uint32_t c) {
    // The half pixel taken off moves the centre from box edges to pixel positions: a box from 6 to
    // 16 covers pixels 6 to 15, with its middle at 10.5.
    const float cx = float(b.left + b.right) / 2.0f - 0.5f, cy = float(b.top + b.bottom) / 2.0f - 0.5f;
    const float r = float(std::min(b.right - b.left, b.bottom - b.top)) / 2.0f;
    for (int y = b.top; y < b.bottom; ++y) {
        for (int x = b.left; x < b.right; ++x) {
            const float dx = float(x) - cx, dy = float(y) - cy;
            bool in = false;
            if (kind == 0) {  // a star: inside the pentagram by angle and radius
                // Measured from straight up, because y grows downwards, so the star stands on two
                // points.
                const float a = std::atan2(dx, -dy);
                const float d = std::sqrt(dx * dx + dy * dy);
                // Folds the angle into the tenth of a turn on either side of the nearest point.
                // The full turn added first keeps the value positive, since fmod takes the sign of
                // what it divides.
                const float sector = std::fmod(a + 6.2831853f + 0.6283185f, 1.2566371f) - 0.6283185f;
                // The star's outline at this angle: the full radius at a point, where the sector
                // is 0, falling to about 0.45 of it in the notch between two points.
                const float limit = r * 0.38f / std::cos(std::fabs(sector) * 0.9f) + r * 0.62f * (1.0f - std::fabs(sector) / 0.6283185f);
                in = d <= std::min(limit, r);
            } else if (kind == 1) {  // a cross of bars
                in = (std::fabs(dx) <= r * 0.28f && std::fabs(dy) <= r) || (std::fabs(dy) <= r * 0.28f && std::fabs(dx) <= r);
            } else {  // a ring
                // Solid between half the radius and the full radius, open in the middle.
                const float d = std::sqrt(dx * dx + dy * dy);
                in = d <= r && d >= r * 0.5f;
            }
            if (in) p.At(x, y) = c;
        }
    }
}

// A victory-location marker: an enamel badge of the holder's colour with its
// emblem, outlined dark so it reads over any ground.
Picture Marker(int w, int h, int holder) {
    Picture p(w, h);
    // The holder is 0 for the Allies, 1 for the Axis and 2 for neutral, and the same number picks
    // the emblem below: star, cross or ring.
    const uint32_t base = holder == 0 ? kAlliedBlue : holder == 1 ? kAxisRed : kNeutralGrey;
    // Shaded in steps from top to bottom: for a height of 13 the amount runs from 6 * 40 / 13 = 18
    // down to -18, with 0 at the middle row.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.At(x, y) = Shade(base, (h / 2 - y) * 40 / h);
    Frame(p, 2, 1, 50, -50);
    // The neutral badge is pale, so its ring is dark where the other emblems are white.
    const uint32_t mark = holder == 2 ? 0x2A2A20 : 0xFFFFFF;
    // A near-square box in the middle of the badge: 10 by 9 pixels at 22 by 13, and 6 by 5 at 16
    // by 9.
    Emblem(p, {w / 2 - h / 2 + 1, 2, w / 2 + h / 2 - 1, h - 2}, holder, mark);
    return p;
}

// A khaki plate with an object on it: the tools and scroll buttons.
Picture KhakiTile(int w, int h, bool pressed, uint32_t seed) {
    Picture b = Button(w, h, pressed, Label{}, seed);
    return b;
}

// ---- the screen ----

struct Control {
    Area box;
    Picture idle, active;
};

// Used in the pressed pictures' file names, such as "Editor_Save", while the captions are what the
// button shows. Both run in the order of kFileButtonRects.
constexpr const char* kFileNames[5] = {"Save", "Load", "Saved", "New", "Exit"};
constexpr const char* kFileCaptions[5] = {"SAVE", "LOAD", "SAVED", "NEW", "EXIT"};
// The support rows of side 0 and, on the swap labels, side 1.
constexpr const char* kAlliedSupport[9] = {"105mm How", "155mm How", "4.2in Mortar", "8in How",  "Heavy guns",
                                           "P-47 Strafe", "Strafe+Bomb", "Strafe+HVAR", "Bombing"};
// Row for row with the Allied list. Row 4 reads the same on both sides, which is why the swap
// pictures leave it out.
constexpr const char* kAxisSupport[9] = {"10.5cm leFH", "15cm sFH", "12cm GrW",   "Nebelwerfer", "Heavy guns",
                                         "Fw190 Strafe", "Strafe+Bomb", "Strafe+Cannon", "Bombing"};
constexpr int kLabelLeft = 322, kLabelWidth = 57;

// The support rows' names for rows [first, last] in the label column.
void SupportNames(Picture& p, Faces& f, const char* const* names, int first, int last, int dx, int dy) {
    // The positions are those of the whole screen; dx and dy are the corner of the picture painted
    // into, 0 and 0 for the screen itself. Each name is centred in its 17-pixel row: a label 9
    // high starts 4 below the row's top.
    for (int k = first; k <= last; ++k) {
        const Label l = f.Fit(names[k], 10, kLabelWidth - 2, 0);
        Letter(p, l, kLabelLeft - dx + 1, kSupportTops[k] - dy + (17 - l.height) / 2);
    }
}

// Returns the screen with every control idle. The two Axis pictures are pieces of the plate with
// other names, and gizmos receives the pressed looks by file name. The plate, its recesses and the
// titles have to come before the controls, which are pasted over them.
Picture EditorScreenPicture(Faces& f, Picture* axis_arty, Picture* axis_air, std::map<std::string, Picture>* gizmos) {
    Picture p(1024, 768);
    // One generator runs through the plate, the scratches and all the recesses, so adding,
    // dropping or moving one of them changes the grain of those after it.
    platform::Lcg rng(2709);
    Paint(p, rng);
    Scratches(p, rng, 160, {kMapRect.left - 8, kMapRect.top - 8, kMapRect.right + 8, kMapRect.bottom + 8});
    // Recesses under everything the screen draws text or pictures into.
    for (const auto& l : kListRects) EditorPanel(p, {l.left - 4, l.top - 3, l.right + 4, l.bottom + 3}, rng);
    Recess(p, {kMapRect.left - 3, kMapRect.top - 3, kMapRect.right + 3, kMapRect.bottom + 3}, rng);
    EditorPanel(p, {kFileListRect.left - 5, kFileListRect.top - 3, kFileListRect.right + 3, kFileListRect.bottom + 3}, rng);
    EditorPanel(p, {kPointsRect.left - 4, kPointsRect.top - 3, kPointsRect.right + 4, kPointsRect.bottom + 3}, rng);
    EditorPanel(p, {226, 448, 296, 467}, rng);   // the reserve's total
    EditorPanel(p, {226, 683, 296, 702}, rng);   // the forces' total
    Recess(p, {435, 189, 457, 382}, rng);   // the support counts
    Frame(p, 8, 4, 30, -30);
    // Six rivets along the top and bottom edges; the next loop adds three down each side between
    // them.
    for (float x : {14.0f, 512.0f, 1009.0f})
        for (float y : {14.0f, 753.0f}) Rivet(p, x, y);
    for (float y : {200.0f, 384.0f, 568.0f}) {
        Rivet(p, 14.0f, y);
        Rivet(p, 1009.0f, y);
    }
    // Titles.
    Letter(p, f.Fit("SCENARIO EDITOR", 16, 260, 2), 26, 16);
    Letter(p, f.Fit("VICTORY LOCATIONS", 10, 220), 562, 8);
    Letter(p, f.Fit("CONTROL AREAS", 10, 140), 870, 8);
    const char* tab_names[3] = {"INFANTRY", "SUPPORT", "VEHICLES"};
    // Centred on the tab but placed by its own height, so the captions stay apart from the one
    // button picture that all three tabs share.
    for (int i = 0; i < 3; ++i) LetterCentred(p, f.Fit(tab_names[i], 10, 78), (kTabRects[i].left + kTabRects[i].right) / 2, 88);
    Letter(p, f.Fit("AVAILABLE", 10, 120), 67, 84 - 44);
    Letter(p, f.Fit("RESERVE", 11, 120), 67, 236);
    Letter(p, f.Fit("FORCES", 11, 120), 67, 471);
    Letter(p, f.Fit("RESERVE COST", 9, 150), 67, 452);
    Letter(p, f.Fit("FORCES COST", 9, 150), 67, 687);
    Letter(p, f.Fit("PURCHASE POINTS", 9, 88), 86, 727);
    Letter(p, f.Fit("SIDE", 10, 100), 324, 50);
    Letter(p, f.Fit("SUPPORT", 11, 120), 322, 170);
    Letter(p, f.Fit("SUPPLY", 11, 120), 322, 434);
    const char* supply_names[3] = {"Full", "Reduced", "Short"};
    for (int i = 0; i < 3; ++i) Letter(p, f.Fit(supply_names[i], 10, 75), 324, kSupplyRects[i].top + 3);
    Letter(p, f.Fit("WEATHER", 11, 120), 317, 620);
    // Two-word names in two lines: side by side, 47 pixels apart, Light Fog
    // and Heavy Fog read as one name. Every name's last line sits on one line.
    const std::string weather_names[5] = {"Clear", "Rain", "Light Fog", "Heavy Fog", "Night"};
    for (int i = 0; i < 5; ++i) {
        // The middle of the 46-pixel switch painted below the name.
        const int cx = kWeatherLefts[i] + 23;
        auto line = [&](const std::string& text, int top) {
            const Label l = f.Fit(text.c_str(), 9, 46, 0);
            Letter(p, l, cx - l.width / 2, top);
        };
        // "Light Fog" puts "Light" at 634 and "Fog" at 645; a single word such as "Rain" goes at
        // 645 alone, right above the switch at 657.
        const size_t space = weather_names[i].find(' ');
        if (space != std::string::npos) line(weather_names[i].substr(0, space), 634);
        line(space == std::string::npos ? weather_names[i] : weather_names[i].substr(space + 1), 645);
    }
    Letter(p, f.Fit("BRIEFING", 10, 90), 476, 703);
    Letter(p, f.Fit("SCENARIOS AND WORLDS", 9, 200), 606, 600);
    // The Axis names go over rows 0-3 and 5-8 on the plate as it is under
    // the Allied names, so the swap shows no seam.
    *axis_arty = Crop(p, {322, 191, 379, 275});
    *axis_air = Crop(p, {323, 296, 380, 380});
    SupportNames(p, f, kAlliedSupport, 0, 8, 0, 0);

    // Idle looks in place and the pressed or lit looks beside them.
    auto add = [&](const std::string& name, const Picture& active) { (*gizmos)[name] = active; };
    const Label none;
    {  // tabs: one picture for the three, captions below them
        // The same seed, 31, for all three tabs and for the pressed look, so that the single
        // "Editor_Button" picture matches whichever tab it is laid over.
        for (int i = 0; i < 3; ++i) Paste(p, Button(62, 22, false, none, 31), kTabRects[i].left, kTabRects[i].top);
        Picture on = Button(62, 22, true, none, 31);
        FillRect(on, {8, 9, 54, 13}, kLamp);
        add("Editor_Button", on);
    }
    // Even numbers point up and odd ones down. The first six are the list arrows and the last two
    // the file list's.
    for (int i = 0; i < 8; ++i) {
        Picture a = KhakiTile(18, 33, false, 40 + uint32_t(i % 2));
        Arrow(a, {4, 10, 14, 23}, i % 2 == 0, kStencil);
        const editor_layout::Rect& at = i < 6 ? kArrowRects[i] : kFileArrowRects[i - 6];
        Paste(p, a, at.left, at.top);
    }
    // The seeds cross over so that pressed matches idle: up has 40 in both loops and down has 41.
    // The arrow's box is moved one pixel right and down to look pushed in.
    for (int up = 0; up < 2; ++up) {
        Picture a = KhakiTile(18, 33, true, 40 + uint32_t(1 - up));
        Arrow(a, {5, 11, 15, 24}, up == 1, kStencil);
        add(up ? "Up_Arrow_1" : "Down_Arrow_1", a);
    }
    const char* sides[2] = {"ALLIED", "AXIS"};
    for (int i = 0; i < 2; ++i) {
        // One label and one seed serve both looks of a side, so pressing changes the plate and the
        // lamp and not the lettering.
        const Label l = f.Fit(sides[i], 13, 110, 2);
        Paste(p, Button(130, 27, false, l, 50 + uint32_t(i)), kSideRects[i].left, kSideRects[i].top);
        Picture on = Button(130, 27, true, l, 50 + uint32_t(i));
        FillRect(on, {8, 11, 16, 17}, i == 0 ? kAlliedBlue : kAxisRed);
        add(i == 0 ? "Allied_Select" : "Axis_Select", on);
    }
    {
        // The switches' pressed look is the front end's shared toggle.
        auto toggle = [&](int left, int top) { art::Toggle(p, art::Box{left, top, left + 46, top + 17}, false); };
        for (const auto& b : kSupplyRects) toggle(b.left, b.top);
        for (int l : kWeatherLefts) toggle(l, 657);
        toggle(kBriefingRect.left, kBriefingRect.top);
    }
    // The tools are 0 to 5, a major and a minor marker for each holder, and the area tools are 6
    // to 8. Tool 3 has holder 1 and is minor, so it is a 16 by 9 Axis badge named "VL_X2".
    const int holders[9] = {0, 0, 1, 1, 2, 2, 0, 1, 2};
    const char* tool_names[6] = {"VL_A1", "VL_A2", "VL_X1", "VL_X2", "VL_N1", "VL_N2"};
    for (int t = 0; t < 9; ++t) {
        const bool major = t >= 6 || t % 2 == 0;
        const Picture m = major ? Marker(22, 13, holders[t]) : Marker(16, 9, holders[t]);
        for (int pressed = 0; pressed < 2; ++pressed) {
            Picture tile = KhakiTile(28, 28, pressed == 1, 70);
            if (t >= 6) {  // the area tools: a square of the side's colour under the marker
                const uint32_t c = holders[t] == 0 ? kAlliedBlue : holders[t] == 1 ? kAxisRed : 0x7E8A5A;
                FillRect(tile, {5, 5, 23, 23}, Mix(c, 0xB09F64, 0.35f));
            }
            // Pressed tiles carry the marker one pixel further right and down. A 22 by 13 marker
            // on the 28-pixel tile starts at 3 and 7, or at 4 and 8 when pressed.
            Paste(tile, m, (28 - m.width) / 2 + pressed, (28 - m.height) / 2 + pressed);
            // The pressed looks of the six location tools become pictures of their own; the idle
            // tiles are painted straight into the screen.
            if (pressed) {
                if (t < 6) add(tool_names[t], tile);
            } else {
                if (t < 6) Paste(p, tile, kToolLefts[t], 24);
                else Paste(p, tile, kAreaToolRects[t - 6].left, kAreaToolRects[t - 6].top);
            }
        }
    }
    {
        // Idle looks of the front end's shared plus and minus buttons.
        for (int k = 0; k < 9; ++k) {
            // Plus and minus stand side by side, 387 to 410 and 410 to 433, just left of the
            // recess for the counts.
            art::SignButton(p, art::Box{387, kSupportTops[k], 410, kSupportTops[k] + 17}, '+', false);
            art::SignButton(p, art::Box{410, kSupportTops[k], 433, kSupportTops[k] + 17}, '-', false);
        }
    }
    for (int i = 0; i < 5; ++i) {
        // The caption is fitted once and used for both looks, so its size can't change when the
        // button is pressed.
        const Label l = f.Fit(kFileCaptions[i], 11, 46, 1);
        Paste(p, Button(54, 22, false, l, 90 + uint32_t(i)), kFileButtonRects[i].left, kFileButtonRects[i].top);
        add(std::string("Editor_") + kFileNames[i], Button(54, 22, true, l, 90 + uint32_t(i)));
    }
    // The offsets are the corners the two pieces were cropped from and have to change together
    // with them. Row 4 is skipped, as it lies between the pieces.
    SupportNames(*axis_arty, f, kAxisSupport, 0, 3, 322, 191);
    SupportNames(*axis_air, f, kAxisSupport, 5, 8, 323, 296);
    return p;
}

Picture BriefingPopup(Faces& f) {
    Picture p(625, 505);
    platform::Lcg rng(3105);
    Paint(p, rng);
    Scratches(p, rng, 40, {80, 50, 590, 470});
    // Written as screen positions less 199 and 131, the corner that centres a 625 by 505 picture
    // on the 1024 by 768 screen. The first field starts at 91 and 59 in the popup; both are 485 by
    // 168.
    const Area fields[2] = {{290 - 199, 190 - 131, 775 - 199, 358 - 131}, {290 - 199, 422 - 131, 775 - 199, 590 - 131}};
    for (const Area& b : fields) Recess(p, {b.left - 6, b.top - 5, b.right + 6, b.bottom + 5}, rng);
    Frame(p, 8, 4, 34, -30);
    for (float x : {12.0f, 612.0f})
        for (float y : {12.0f, 492.0f}) Rivet(p, x, y);
    Letter(p, f.Fit("BRIEFINGS", 16, 300, 2), 30, 18);
    Letter(p, f.Fit("ALLIED", 11, 80), 20, fields[0].top + 2);
    Letter(p, f.Fit("AXIS", 11, 80), 20, fields[1].top + 2);
    const Label cancel = f.Fit("CANCEL", 13, 80, 1);
    // At 369 and 470 in the popup, with the finish button beside it at 486 in the same row and
    // size.
    Paste(p, Button(94, 25, false, cancel, 12), 568 - 199, 601 - 131);
    art::KhakiButton(p, art::Box{685 - 199, 601 - 131, 685 - 199 + 94, 601 - 131 + 25}, "FINISH", false, 13);
    return p;
}

// ---- the plan view ----

struct Colour {
    float r, g, b;
};

Colour Texel(const worldgen::StoredTexture& t, int x, int y) {
    // Holding the position inside the texture lets Ground ask for the neighbour past the last
    // texel; it gets the edge texel again.
    x = std::clamp(x, 0, t.width - 1);
    y = std::clamp(y, 0, t.height - 1);
    // Five bits of red, six of green and five of blue, red highest, each scaled to 0 to 255:
    // 0xF800 gives 255, 0, 0.
    const uint16_t v = t.pixels[size_t(y) * size_t(t.width) + size_t(x)];
    return {float((v >> 11) & 31) * 255.0f / 31.0f, float((v >> 5) & 63) * 255.0f / 63.0f, float(v & 31) * 255.0f / 31.0f};
}

// The land's colour at a world point, from its patch's largest texture.
Colour Ground(const worldgen::Plan& plan, float wx, float wz) {
    const int n = plan.patches;
    // Points beyond the land take the nearest border patch instead of reading outside the list.
    const int column = std::clamp(int(wx / wld::kPatchSize), 0, n - 1), row = std::clamp(int(wz / wld::kPatchSize), 0, n - 1);
    // The patches are stored row by row, with z choosing the row.
    const worldgen::StoredTexture& t = plan.textures[size_t(row * n + column)][0];
    // The first and last texels lie on the patch's edges, so a texture has one interval fewer than
    // its width. The same spacing serves both directions, which takes the textures to be square.
    const float spacing = wld::kPatchSize / float(std::max(1, t.width - 1));
    const float fx = (wx - float(column) * wld::kPatchSize) / spacing, fz = (wz - float(row) * wld::kPatchSize) / spacing;
    const int x0 = int(std::floor(fx)), z0 = int(std::floor(fz));
    const float ax = fx - float(x0), az = fz - float(z0);
    const Colour a = Texel(t, x0, z0), b = Texel(t, x0 + 1, z0), c = Texel(t, x0, z0 + 1), d = Texel(t, x0 + 1, z0 + 1);
    // Blends the four texels around the point, first along x and then along z, so the plan shows
    // no blocks where a texel covers several pixels.
    auto mix = [&](float p, float q, float r, float s) { return (p * (1 - ax) + q * ax) * (1 - az) + (r * (1 - ax) + s * ax) * az; };
    return {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b)};
}

float HeightAt(const worldgen::Plan& plan, float wx, float wz) {
    const int points = plan.HeightPoints();
    // Height points are 10 units apart. Positions outside the land are held at its edge, which
    // lets EditorMap ask a little way beyond the border.
    const float fx = std::clamp(wx / 10.0f, 0.0f, float(points - 1)), fz = std::clamp(wz / 10.0f, 0.0f, float(points - 1));
    // Stops one point short of the last, so that i + 1 and j + 1 exist. On the far edge the
    // fraction becomes 1 and picks the last point exactly. At wx = 25 the value lies halfway
    // between points 2 and 3.
    const int i = std::min(int(fx), points - 2), j = std::min(int(fz), points - 2);
    const float ax = fx - float(i), az = fz - float(j);
    return (plan.Height(i, j) * (1 - ax) + plan.Height(i + 1, j) * ax) * (1 - az) +
           (plan.Height(i, j + 1) * (1 - ax) + plan.Height(i + 1, j + 1) * ax) * az;
}

void Dot(Picture& p, float px, float py, float radius, uint32_t c, float strength) {
    for (int y = int(py - radius) - 1; y <= int(py + radius) + 1; ++y) {
        for (int x = int(px - radius) - 1; x <= int(px + radius) + 1; ++x) {
            // A dot near the border loses the part that falls outside the picture.
            if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
            const float dx = float(x) + 0.5f - px, dy = float(y) + 0.5f - py;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Full strength up to half a pixel inside the radius, then fading to half strength at
            // the rim. Each dot mixes with what is there already, so overlapping dots along a line
            // grow denser.
            if (d <= radius) p.At(x, y) = Mix(p.At(x, y), c, strength * std::min(1.0f, radius - d + 0.5f));
        }
    }
}

}  // namespace

Picture EditorMap(const worldgen::Plan& plan) {
    // Paints in layers: the lit ground first, then dividers, trees and buildings, each covering
    // what lies below it. World x runs to the right and world z down the picture.
    Picture p(kEditorMapSize, kEditorMapSize);
    const float extent = float(plan.patches) * wld::kPatchSize;
    // A screen pixel of the map area spans the same world as a 534th of the
    // strategic map's 36 cells.
    const float per_pixel = (extent - 2.0f) / 534.0f;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            // Sampled at the middle of the pixel rather than at its corner.
            const float wx = (float(x) + 0.5f) * per_pixel, wz = (float(y) + 0.5f) * per_pixel;
            const Colour c = Ground(plan, wx, wz);
            // Light from the upper left of the picture.
            const float slope = (HeightAt(plan, wx + 2.0f, wz + 2.0f) - HeightAt(plan, wx - 2.0f, wz - 2.0f)) / 4.0f;
            // Level ground gives 1 and keeps its texture's colour; the limits keep steep ground
            // from turning too dark or too bright.
            const float light = std::clamp(1.0f - slope * 0.9f, 0.6f, 1.35f);
            p.At(x, y) = Rgb(int(c.r * light), int(c.g * light), int(c.b * light));
        }
    }
    auto to_pixel = [&](float w) { return w / per_pixel; };
    for (const worldgen::Divider& d : plan.dividers) {
        const std::string texture = d.head.texture;
        // The first letters are left off so that both "Wall" and "wall", "Stone" and "stone"
        // match; the fence test below does the same.
        const bool wall = texture.find("all") != std::string::npos || texture.find("tone") != std::string::npos;
        const bool fence = texture.find("ence") != std::string::npos;
        // A wall is tested before a fence. What is neither counts as a hedge, in dark green and
        // twice as wide.
        const uint32_t c = wall ? 0x8A877C : fence ? 0x6B5636 : 0x223A14;
        const float r = wall || fence ? 0.8f : 1.6f;
        // Written as i + 1 < size because the size is unsigned: with no points, size - 1 would
        // wrap round to a huge count.
        for (size_t i = 0; i + 1 < d.points.size(); ++i) {
            const float* a = d.points[i].position;
            const float* b = d.points[i + 1].position;
            // Length on the ground, from x and z alone; the height at index 1 doesn't count in a
            // plan.
            const float len = std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[2] - a[2]) * (b[2] - a[2]));
            // Two dots for each pixel of length leave no gaps: 10 pixels give 20 steps and 21
            // dots. At least one step keeps the division below valid when both points fall
            // together.
            const int steps = std::max(1, int(to_pixel(len) * 2.0f));
            for (int s = 0; s <= steps; ++s) {
                const float t = float(s) / float(steps);
                Dot(p, to_pixel(a[0] + (b[0] - a[0]) * t), to_pixel(a[2] + (b[2] - a[2]) * t), r, c, 0.85f);
            }
        }
    }
    for (const wld::TreeRecord& t : plan.trees) Dot(p, to_pixel(t.x), to_pixel(t.z), 2.2f, 0x1C3010, 0.8f);
    // Every building gets the same upright box of 11 by 9 pixels with a dark outline, centred on
    // its position; its real size and direction are not shown.
    for (const wld::PlacedObjectRecord& b : plan.buildings) {
        const float cx = to_pixel(b.position[0]), cy = to_pixel(b.position[2]);
        for (int y = int(cy) - 4; y <= int(cy) + 4; ++y)
            for (int x = int(cx) - 5; x <= int(cx) + 5; ++x)
                if (x >= 0 && y >= 0 && x < p.width && y < p.height)
                    p.At(x, y) = (std::abs(x - int(cx)) == 5 || std::abs(y - int(cy)) == 4) ? 0x2A2219 : 0x9C6B4E;
    }
    return p;
}

bool WriteEditorMap(const std::string& out, const std::string& world_path, const worldgen::Plan& plan) {
    // Without a slash, find_last_of gives npos and adding 1 makes it 0, so the whole name is kept.
    // A name without a dot likewise passes through the next line unchanged.
    std::string name = world_path.substr(world_path.find_last_of("\\/") + 1);
    name = name.substr(0, name.rfind('.'));
    const std::string folder = out + "/menus/Editor/";
    // The plan is painted only once the folder is there, since && stops at the first failure.
    return platform::MakeFolders(folder) && WriteBmp(folder + name + ".bmp", EditorMap(plan));
}

bool WriteEditorPictures(const std::string& out) {
    Faces faces;
    std::string error;
    if (!faces.Open(&error)) {
        std::fprintf(stderr, "hgcontent: %s\n", error.c_str());
        return false;
    }
    const std::string editor = out + "/menus/Editor/", gizmos = out + "/menus/Gizmos/";
    // Both folders are made before the painting starts, so a failure here costs no work.
    if (!platform::MakeFolders(editor) || !platform::MakeFolders(gizmos)) return false;
    Picture arty, air;
    std::map<std::string, Picture> states;
    const Picture screen = EditorScreenPicture(faces, &arty, &air, &states);
    // These three stop at the first file that fails. From the popup on, the write stands before &&
    // ok, so the remaining files are still tried and the result remembers an earlier failure.
    bool ok = WriteBmp(editor + "Editor_Screen.bmp", screen) && WriteBmp(editor + "Arty_Support_Swap.bmp", arty) &&
              WriteBmp(editor + "Air_Support_Swap.bmp", air);
    // The white box the areas are tinted through is the soldier records'
    // "Editor\WhiteBox.bmp": one file, which the names' case does not split.
    ok = WriteBmp(editor + "Briefing_Popup.bmp", BriefingPopup(faces)) && ok;
    for (const auto& [name, picture] : states) ok = WriteBmp(gizmos + name + ".bmp", picture) && ok;
    const char* markers[6] = {"Allied_VL_Major", "Allied_VL_Minor", "Axis_VL_Major", "Axis_VL_Minor",
                              "Neutral_VL_Major", "Neutral_VL_Minor"};
    // Half of i is the holder, and an even i means the major size: i = 3 is "Axis_VL_Minor",
    // holder 1 at 16 by 9. The sizes are those on the tool tiles.
    for (int i = 0; i < 6; ++i)
        ok = WriteBmp(gizmos + markers[i] + ".bmp", i % 2 == 0 ? Marker(22, 13, i / 2) : Marker(16, 9, i / 2)) && ok;
    return ok;
}

}  // namespace content::pictures
