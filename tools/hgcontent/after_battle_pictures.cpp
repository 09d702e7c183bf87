// after_battle_pictures.cpp -- painted steel screens and their small pictures.
#include "hgcontent/after_battle_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "hgcontent/game_data.h"
#include "hgcontent/paint.h"
#include "hgcontent/table_writer.h"
#include "platform/paths.h"
#include "platform/mathf.h"
#include "platform/rand.h"

namespace content::after_battle {

namespace {

using namespace paint;
using pictures::Picture;

// The steel plates, labels, captions and course titles are lettered in this face; only the size
// passed to Lettering changes.
constexpr const char* kStencilFont = "Cornerstone_AA_14";
constexpr const char* kSerifFont = "Times_AA_14";
// Colours are packed as 0xRRGGBB, so kBlue has its largest part in the lowest byte.
constexpr uint32_t kUsOlive = 0x5B6B2F, kGermanGrey = 0x6E7468, kGold = 0xC8A040, kSilver = 0xC8CCD0,
                   kBronze = 0xA0703A, kWhite = 0xF4F2EA, kRibbonRed = 0xB0202A, kBlue = 0x203C8C, kBlack = 0x151515,
                   kSaveRed = 0x8A2A1E;

// The index is the level handed to ResultScene, so the order must stay from worst to best: the
// catalogue joins kLevels[l] to the name and paints level l under it.
const char* const kLevels[5] = {"Major_Defeat", "Minor_Defeat", "Draw", "Minor_Victory", "Major_Victory"};

// ------------------------------------------------------------ the plates

// A whole screen of steel with its title.
Picture TitledPlate(const std::string& title, uint32_t seed) {
    // The plate goes down first and the bevels, rivets and title over it. The outcome depends on
    // the title and the seed alone, which lets Save_Cover cut a matching piece from a second plate
    // made with the same two values.
    Picture p(1024, 768);
    Plate(p, 0, 0, 1024, 768, kOliveDrab, seed);
    Bevel(p, 0, 0, 1024, 768, 5, true);
    Bevel(p, 12, 12, 1012, 756, 2, false);
    RivetRow(p, 22, 22, 1002, 746, 60);
    Lettering big(kStencilFont, 34);
    big.Engrave(p, title, 512, 22, 1, 0x1E210F, 3);
    return p;
}

// The anchor says which part of the text stands at x: 0 its left edge, 1 its middle, 2 its right
// edge. The title of a plate, for one, is anchored 1 at 512 on a width of 1024.
void EngravedLabel(Picture& p, const std::string& text, int x, int y, int anchor, int size = 15) {
    Lettering l(kStencilFont, size);
    l.Engrave(p, text, x, y, anchor, 0x1E210F, 1);
}

// The idle cable at its place: the cable's own picture, unlit.
void IdleCable(Picture& p, int left, int top, int right, int bottom, bool forward) {
    // The recess is four pixels larger on each side and has to be cut first, since the cable is
    // pasted over it. A rectangle of 908, 655, 991, 739 asks for a cable of 83 by 84, the size of
    // Forward_Cable_Lit, so the lit picture covers the idle one exactly.
    Recess(p, left - 4, top - 4, right + 4, bottom + 4);
    Paste(p, CablePlug(right - left, bottom - top, forward, false, false), left, top);
}

// The button is made to the size of the rectangle and gets no recess. 89, 81, 107, 114 gives 18 by
// 33, the size of Gizmos/Up_Arrow_1; the larger arrows come out at 21 by 45.
void IdleArrow(Picture& p, int left, int top, int right, int bottom, bool up) {
    Paste(p, ArrowButton(right - left, bottom - top, up, false), left, top);
}

// ------------------------------------------------------------ result scenes

// A field under a sky with a flag; the higher the level, the higher and
// brighter the flag and the clearer the sky; defeats burn.
Picture ResultScene(int side, int level, int w, int h) {
    // The scene is painted from back to front: sky and ground, hedges, smoke, sun, flag, figures
    // and last the frame. Moving a step changes what hides what.
    Picture p(w, h);
    // Sides 0 and 1 with levels 0 to 4 give seeds 900 to 904 and 910 to 914, so no two scenes
    // share their grain and each comes out the same on every run.
    platform::Lcg rng(uint32_t(900 + side * 10 + level));
    // Level 0 gives 0, a draw 0.5 and level 4 gives 1; both sky colours are mixed by this share.
    const float clear = float(level) / 4.0f;
    const uint32_t sky_top = Mix(0x3A3A40, 0x4A78B0, clear), sky_low = Mix(0x7A6A5A, 0xC8D8E0, clear);
    // Whole-number arithmetic: a height of 192 puts the horizon at row 119, one of 198 at row 122.
    const int horizon = h * 62 / 100;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Above the horizon the sky is a smooth blend and draws no random number; below it
            // each ground pixel takes one. Adding a draw here would shift the grain of the hedges
            // too, as they go on with the same generator.
            if (y < horizon) p.At(x, y) = Mix(sky_top, sky_low, float(y) / float(horizon));
            else p.At(x, y) = Shade(Mix(0x4C5A28, 0x38401E, float(y - horizon) / float(h - horizon)), int(rng.Next() % 9) - 4);
        }
    // Hedgerows along the horizon.
    for (int x = 0; x < w; ++x) {
        // The two waves together stay within ten pixels either way, so the top lies between
        // horizon - 18 and horizon + 2. The fill runs to horizon + 2 inclusive, so even the lowest
        // dip paints a pixel and covers the seam. Adding the side shifts the second wave, so the
        // two armies get different hedges.
        const int top = horizon - 8 - int(6.0f * hgm::sin(float(x) * 0.07f) + 4.0f * hgm::sin(float(x) * 0.23f + side));
        for (int y = top; y < horizon + 3; ++y) p.At(x, y) = Shade(0x2E3A18, int(rng.Next() % 13) - 6);
    }
    // Smoke of a defeat.
    for (int s = 0; s < 4 - level; ++s) {
        // There are 4 - level columns: four at level 0, one at level 3, none at level 4. They
        // stand at 0.2, 0.45, 0.7 and 0.95 of the width, filled from the left.
        const float sx = float(w) * (0.2f + 0.25f * float(s)), sy = float(horizon);
        // Each puff is higher, wider and paler than the last, and its drift to the right grows
        // with the square of k. The ninth, k = 8, lies 38.4 right and 104 up with a radius of
        // 19.4, mixed about 0.82 of the way to the sky's colour.
        for (int k = 0; k < 9; ++k)
            Disc(p, sx + float(k * k) * 0.6f, sy - float(k) * 13.0f, 5.0f + float(k) * 1.8f,
                 Mix(0x2A2A2A, sky_low, 0.25f + float(k) / 14.0f));
        // The fire is painted after its smoke, or the lowest puff, which has the same radius and
        // nearly the same centre, would cover it.
        Disc(p, sx, sy - 2.0f, 5.0f, 0xE07020);
    }
    // The sun of a victory.
    if (level >= 3) Disc(p, float(w) * 0.82f, float(h) * 0.2f, 14.0f + 4.0f * float(level - 3), 0xF8F0C0);
    // The flag on its pole: up for a victory, half-way for a draw, fallen for a defeat.
    const float pole_x = float(w) * 0.3f, pole_base = float(horizon + 30);
    const float pole_top = level >= 2 ? float(h) * 0.12f : pole_base - float(h) * 0.3f;
    if (level >= 2) {
        // The pole precedes the cloth, whose left edge begins one pixel right of the pole's
        // middle.
        Line(p, pole_x, pole_base, pole_x, pole_top, 3.0f, 0x3A3020);
        // At a height of 192 the pole runs from row 149 up to about row 23. A draw hangs the cloth
        // from about row 77; both victories hang it from the top.
        const float fy = level == 2 ? (pole_top + pole_base) * 0.45f : pole_top;
        const float fw = float(w) * 0.22f, fh = fw * 0.62f;
        const uint32_t cloth = side == 0 ? kUsOlive : kGermanGrey;
        // The free edge hangs four pixels lower than the edge at the pole, and its bottom corner
        // is drawn in by three, so the cloth looks loose rather than like a board.
        Polygon(p, {{pole_x + 1, fy}, {pole_x + fw, fy + 4}, {pole_x + fw - 3, fy + fh + 4}, {pole_x + 1, fy + fh}}, cloth);
        // The emblem sits two pixels below the middle of the cloth's height, half of the four
        // pixels by which the free edge drops. The cross below uses the same centre.
        if (side == 0) Star(p, pole_x + fw * 0.5f, fy + fh * 0.5f + 2, fh * 0.36f, kWhite);
        else {
            // The straight-armed cross of the German vehicles, white edged.
            const float cx = pole_x + fw * 0.5f, cy = fy + fh * 0.5f + 2, a = fh * 0.36f, t = a * 0.3f;
            // Both white bars must come before both black ones. They are two pixels larger on each
            // side and leave the edge showing; a white bar painted after a black one would cut
            // through the cross.
            FillRect(p, int(cx - a - 2), int(cy - t - 2), int(cx + a + 2), int(cy + t + 2), kWhite);
            FillRect(p, int(cx - t - 2), int(cy - a - 2), int(cx + t + 2), int(cy + a + 2), kWhite);
            FillRect(p, int(cx - a), int(cy - t), int(cx + a), int(cy + t), kBlack);
            FillRect(p, int(cx - t), int(cy - a), int(cx + t), int(cy + a), kBlack);
        }
    } else {
        // Below a draw only the pole is seen, lying from its foot to the right and rising ten
        // pixels; no cloth is painted.
        Line(p, pole_x, pole_base, pole_x + float(w) * 0.3f, pole_base - 10.0f, 3.0f, 0x3A3020);
    }
    // Figures in the field: more standing for a victory.
    for (int i = 0; i < 3 + level * 2; ++i) {
        // The row needs h - horizon to be more than 30, because the remainder is taken by that
        // difference less 30: 43 for a height of 192. The columns repeat after ten, so the
        // eleventh figure of level 4 shares the first one's column but stands 27 rows lower.
        const float fx = float(w) * (0.45f + 0.05f * float(i % 10)), fy = float(horizon + 20 + (i * 7) % (h - horizon - 30));
        const uint32_t c = side == 0 ? 0x3A4420 : 0x4A4E46;
        Disc(p, fx, fy - 9.0f, 2.5f, c);
        FillRect(p, int(fx - 2), int(fy - 7), int(fx + 3), int(fy + 3), c);
    }
    // The frame comes last so that it lies over whatever reached the border.
    Bevel(p, 0, 0, w, h, 3, false);
    return p;
}

// ------------------------------------------------------------ medals

struct MedalLook {
    // Stripes from left to right, each a colour and a width. The widths are shares, not pixels:
    // the same list fills a ribbon 60 pixels wide on the large medal and one of 15 on the small.
    std::vector<std::pair<uint32_t, int>> ribbon;
    // MedalShape draws the starburst from its default branch, so a number outside 0 to 4 also
    // gives a starburst.
    int shape;  // 0 heart, 1 hexagon, 2 star, 3 cross pattée, 4 oval wreath, 5 starburst
    uint32_t metal;
    // Used by each shape but the hexagon, whose inner star is a lighter tone of the metal instead.
    uint32_t centre;
};

// Medal and MiniMedal both ask here, so a large medal and its small picture cannot differ in
// colours or shape. Side 0 is American and any other German; a type outside 0 to 4 falls to the
// default branch, the highest medal.
MedalLook SoldierLook(int side, int type) {
    // Type t stands for medal kind 5 - t: 0 the wound medal .. 5 the highest.
    if (side == 0) {
        switch (type) {
            case 0: return {{{kWhite, 1}, {0x5A1F6E, 6}, {kWhite, 1}}, 0, 0x6A2A86, kGold};
            case 1: return {{{0x1E5A2A, 2}, {kWhite, 1}, {0x1E5A2A, 3}, {kWhite, 1}, {0x1E5A2A, 2}}, 1, kBronze, kBronze};
            case 2: return {{{kRibbonRed, 3}, {kWhite, 1}, {kBlue, 1}, {kWhite, 1}, {kRibbonRed, 3}}, 2, kBronze, kBronze};
            case 3: return {{{kBlue, 2}, {kWhite, 1}, {kBlue, 1}, {kWhite, 1}, {kRibbonRed, 1}, {kWhite, 1}, {kBlue, 1}, {kWhite, 1}, {kBlue, 2}}, 2, kSilver, kGold};
            case 4: return {{{kRibbonRed, 1}, {kWhite, 1}, {kBlue, 6}, {kWhite, 1}, {kRibbonRed, 1}}, 3, kBronze, kGold};
            default: return {{{0x6AA0D8, 1}}, 2, kGold, 0x6AA0D8};
        }
    }
    // Reached only for a side other than 0, since each branch of the first switch returns.
    switch (type) {
        case 0: return {{{kBlack, 2}, {kWhite, 1}, {kRibbonRed, 4}, {kWhite, 1}, {kBlack, 2}}, 4, kSilver, kBlack};
        case 1: return {{{kBlack, 1}, {kWhite, 1}, {kRibbonRed, 4}, {kWhite, 1}, {kBlack, 1}}, 3, kBlack, kSilver};
        case 2: return {{{0x303030, 1}}, 3, kBlack, kSilver};
        case 3: return {{{0x7A7A70, 1}}, 4, kSilver, 0x505050};
        case 4: return {{{0x303030, 1}}, 5, kSilver, kGold};
        default: return {{{kBlack, 1}, {kWhite, 1}, {kRibbonRed, 2}, {kWhite, 1}, {kBlack, 1}}, 3, kBlack, kSilver};
    }
}

// Every measure is a multiple of r, so one drawing serves the medal of radius 38 and the small one
// of radius 7. Within a shape the later pieces cover the earlier ones.
void MedalShape(Picture& p, const MedalLook& m, float cx, float cy, float r) {
    switch (m.shape) {
        case 0:
            // Two discs form the lobes and the triangle the point. At r = 38 the lobes have a
            // radius of 19 and centres about 14 either side of the middle, so they overlap there
            // and leave no gap.
            Disc(p, cx - r * 0.38f, cy - r * 0.25f, r * 0.5f, m.metal);
            Disc(p, cx + r * 0.38f, cy - r * 0.25f, r * 0.5f, m.metal);
            Polygon(p, {{cx - r * 0.85f, cy - r * 0.05f}, {cx + r * 0.85f, cy - r * 0.05f}, {cx, cy + r}}, m.metal);
            Disc(p, cx, cy, r * 0.25f, m.centre);
            break;
        case 1: {
            std::vector<std::pair<float, float>> hex;
            // 1.0472 is a sixth of a turn in radians. The first corner lies straight to the right,
            // so the hexagon has a corner at each side and flat edges at top and bottom.
            for (int i = 0; i < 6; ++i) hex.emplace_back(cx + r * hgm::cos(float(i) * 1.0472f), cy + r * hgm::sin(float(i) * 1.0472f));
            Polygon(p, hex, m.metal);
            Star(p, cx, cy, r * 0.5f, Shade(m.metal, 40));
            break;
        }
        case 2:
            Star(p, cx, cy, r, m.metal);
            Star(p, cx, cy, r * 0.35f, m.centre);
            break;
        case 3:
            // The white cross is a little larger and goes first, so that a rim of it stays
            // visible: 39.9 against 34.2 at r = 38.
            CrossPattee(p, cx, cy, r * 1.05f, kWhite);
            CrossPattee(p, cx, cy, r * 0.9f, m.metal);
            Disc(p, cx, cy, r * 0.15f, m.centre);
            break;
        case 4:
            // The twelve discs, a twelfth of a turn (0.5236) apart, sit at 0.8 r, midway between
            // the ring's edges of 0.6 and 1.0.
            Ring(p, cx, cy, r * 0.6f, r, m.metal);
            for (int i = 0; i < 12; ++i)
                Disc(p, cx + r * 0.8f * hgm::cos(float(i) * 0.5236f), cy + r * 0.8f * hgm::sin(float(i) * 0.5236f), r * 0.14f, Shade(m.metal, -30));
            Disc(p, cx, cy, r * 0.5f, m.centre);
            Line(p, cx - r * 0.4f, cy + r * 0.3f, cx + r * 0.4f, cy - r * 0.3f, r * 0.12f, m.metal);
            break;
        default:
            for (int i = 0; i < 8; ++i) {
                // Eight rays an eighth of a turn apart, each 0.4 radians wide, which leaves gaps
                // of nearly the same width. They meet at the centre, where the ring and the discs
                // painted next hide the join.
                const float a = float(i) * 0.7854f;
                Polygon(p, {{cx, cy}, {cx + r * hgm::cos(a - 0.2f), cy + r * hgm::sin(a - 0.2f)}, {cx + r * hgm::cos(a + 0.2f), cy + r * hgm::sin(a + 0.2f)}}, m.metal);
            }
            Ring(p, cx, cy, r * 0.42f, r * 0.55f, 0x3A6A2A);  // the oak wreath
            Disc(p, cx, cy, r * 0.42f, kBlack);
            Disc(p, cx, cy, r * 0.3f, m.centre);
            break;
    }
}

Picture Medal(int side, int type) {
    Picture p(170, 146);
    const MedalLook m = SoldierLook(side, type);
    FillRect(p, 0, 0, 170, 146, 0);
    // The parts hang together by their rows: the ribbon ends at 58, the link runs from 58 to 66,
    // and the medal of radius 38 about row 100 begins near 62, so the link reaches into it.
    Ribbon(p, 55, 4, 115, 58, m.ribbon);
    Line(p, 85, 58, 85, 66, 3, Shade(m.metal, -20));
    MedalShape(p, m, 85, 100, 38);
    return p;
}

Picture MiniMedal(int side, int type) {
    Picture p(17, 27);
    const MedalLook m = SoldierLook(side, type);
    Ribbon(p, 1, 0, 16, 11, m.ribbon);
    // The radius of 7 about row 19 spans rows 12 to 26, just below the ribbon and just inside the
    // height of 27. There is no room for a link as on the large medal.
    MedalShape(p, m, 8.5f, 19.0f, 7.0f);
    return p;
}

// ------------------------------------------------------------ ranks

Picture Rank(int prefix, int rank) {
    // Prefix 0 is American and 1 to 3 are the three German kinds, in the order of kPrefixes; rank
    // runs from 0 to 7 in the order of kRanks.
    Picture p(17, 26);
    if (prefix == 0) {
        // American sleeve chevrons, rockers below; officers' bars.
        FillRect(p, 0, 0, 17, 26, 0x4A5228);
        const uint32_t gold = 0xD0B050;
        if (rank <= 4) {
            // Ranks 0 to 4 get 1, 2, 3, 3 and 3 chevrons. The last three are told apart by the
            // rockers below.
            const int chevrons = rank == 0 ? 1 : rank == 1 ? 2 : 3;
            for (int i = 0; i < chevrons; ++i) {
                const float y = 5.0f + float(i) * 4.5f;
                Line(p, 1.5f, y + 4.0f, 8.5f, y, 2.0f, gold);
                Line(p, 8.5f, y, 15.5f, y + 4.0f, 2.0f, gold);
            }
            // Rank 3 has one rocker and rank 4 three. The third starts at row 23.4 and dips to
            // 25.9, which is as low as the 26 rows allow.
            const int rockers = rank == 3 ? 1 : rank == 4 ? 3 : 0;
            for (int i = 0; i < rockers; ++i) {
                const float y = 18.0f + float(i) * 2.7f;
                Line(p, 1.5f, y, 8.5f, y + 2.5f, 1.8f, gold);
                Line(p, 8.5f, y + 2.5f, 15.5f, y, 1.8f, gold);
            }
        } else {
            // Rank 5 is one gold bar, rank 6 one silver bar and rank 7 two silver bars.
            const uint32_t metal = rank == 5 ? kGold : kSilver;
            const int bars = rank == 7 ? 2 : 1;
            for (int i = 0; i < bars; ++i) {
                // The last term moves the bars left by two pixels when there are two, which keeps
                // them centred: one bar covers 6 to 9, two cover 4 to 7 and 8 to 11, both with
                // their middle at 7.5.
                FillRect(p, 6 + i * 4 - (bars - 1) * 2, 5, 9 + i * 4 - (bars - 1) * 2, 21, metal);
                FillRect(p, 6 + i * 4 - (bars - 1) * 2, 5, 7 + i * 4 - (bars - 1) * 2, 21, Shade(metal, 30));
            }
        }
        return p;
    }
    // German shoulder straps: the arm's colour piping round a field-grey,
    // black or blue-grey strap; braid for the NCOs, pips for the officers.
    const uint32_t strap = prefix == 1 ? 0x5A6048 : prefix == 2 ? 0x202020 : 0x56606E;
    const uint32_t piping = prefix == 1 ? kWhite : prefix == 2 ? 0xB0B0B0 : 0xE0C040;
    // The piping is a full shape and the strap a smaller one laid over it, so the colour stays
    // visible only as an edge about two pixels wide.
    Polygon(p, {{2, 25}, {2, 5}, {8.5f, 1}, {15, 5}, {15, 25}}, piping);
    Polygon(p, {{4, 25}, {4, 6}, {8.5f, 3}, {13, 6}, {13, 25}}, strap);
    // Rank 0 keeps a bare strap. Rank 1 has braid across the foot, rank 2 adds both sides, and
    // ranks 3 and 4 add one and two pips.
    if (rank >= 1 && rank <= 4) {
        Line(p, 4, 23, 13, 23, 1.5f, kSilver);
        if (rank >= 2) {
            Line(p, 4, 8, 4, 23, 1.2f, kSilver);
            Line(p, 13, 8, 13, 23, 1.2f, kSilver);
        }
        for (int i = 0; i < rank - 2; ++i) Disc(p, 8.5f, 12.0f + float(i) * 5.0f, 1.6f, kSilver);
    } else if (rank >= 5) {
        // The officers' braid is laid before the pips so that these stay whole. Rank 5 has braid
        // alone, rank 6 one pip and rank 7 two, at rows 10 and 16.
        for (int y = 6; y < 24; y += 2) Line(p, 5, float(y), 12, float(y) + 1.0f, 0.9f, Shade(kSilver, -20));
        for (int i = 0; i < rank - 5; ++i) Disc(p, 8.5f, 10.0f + float(i) * 6.0f, 2.0f, kGold);
    }
    return p;
}

// ------------------------------------------------------------ group icons

// ------------------------------------------------------------ weapons and thumbnails

Picture GunPicture(int side, int kind, int picture) {
    Picture p(116, 18);
    const uint32_t wood = side == 0 ? 0x7A4E28 : 0x5C3A1E, steel = 0x3A3E44;
    // Kind 5 is enough to come here, whatever the picture number. That number then matters only
    // for side 0, where 12001 takes the stick grenade in place of the round one.
    if (kind == 5 || kind == 0 || picture == 1001 || picture == 12001) {
        // A grenade (or a fist's worth of nothing: a grenade stands for it).
        if (side == 0 && picture != 12001) {
            Disc(p, 58, 10, 6.5f, 0x4A5A2A);
            FillRect(p, 56, 1, 61, 4, steel);
            Line(p, 61, 3, 66, 7, 1.5f, steel);
        } else {
            FillRect(p, 20, 7, 80, 11, wood);
            FillRect(p, 80, 4, 96, 14, 0x5A6048);
        }
        return p;
    }
    if (kind == 14) {
        // Support: a shell.
        Polygon(p, {{20, 6}, {80, 6}, {96, 9}, {80, 12}, {20, 12}}, 0x8A7A3A);
        FillRect(p, 14, 6, 20, 12, kBronze);
        return p;
    }
    const int length = 60 + (picture * 13) % 45;
    const int left = (116 - length) / 2;
    FillRect(p, left, 8, left + length / 3, 13, wood);       // the stock
    Polygon(p, {{float(left), 8}, {float(left + 10), 7}, {float(left + 10), 15}, {float(left), 15}}, wood);
    FillRect(p, left + length / 3, 7, left + length * 2 / 3, 11, steel);  // the receiver
    FillRect(p, left + length * 2 / 3, 8, left + length, 10, steel);      // the barrel
    if (kind == 8) FillRect(p, left + length / 2 - 3, 11, left + length / 2 + 1, 17, steel);  // a magazine
    if (kind == 4) FillRect(p, left, 5, left + length, 11, 0x4A5A2A);   // a tube
    return p;
}

// ------------------------------------------------------------ the screens

Picture Multiplayer(int which) {
    // The index must be 0 to 2: it picks the title here, the seed below and the layout after that.
    static const char* const kTitles[3] = {"MULTIPLAYER", "HOST GAME", "JOIN GAME"};
    Picture p = TitledPlate(kTitles[which], uint32_t(5100 + which));
    // The fields' texts start on their rectangles' left edges: the paper
    // reaches past them.
    if (which == 0) {
        EngravedLabel(p, "YOUR NAME", 355, 395, 0);
        // The paper begins six pixels left of the label and of the text, both of which start at
        // 355.
        PaperPanel(p, 349, 422, 670, 474, 5111);
        EngravedLabel(p, "HOST ADDRESS", 355, 598, 0);
        PaperPanel(p, 349, 625, 670, 675, 5112);
        Recess(p, 712, 174, 808, 302);
        // This label ends at 700 and the next starts at 820, so the two stand either side of the
        // recess between 712 and 808.
        EngravedLabel(p, "HOST", 700, 150, 2, 14);
        EngravedLabel(p, "JOIN", 820, 150, 0, 14);
        IdleCable(p, 908, 655, 991, 739, true);
        IdleCable(p, 33, 658, 110, 737, false);
        EngravedLabel(p, "CONNECT", 950, 630, 1, 13);
    } else {
        EngravedLabel(p, "SAY", 170, 80, 0, 14);
        PaperPanel(p, 173, 104, 813, 146, 5121);
        EngravedLabel(p, "MESSAGES", 340, 215, 0, 14);
        PaperPanel(p, 340, 240, 690, 500, 5122);
        if (which == 1) {
            IdleCable(p, 908, 655, 991, 739, true);
            EngravedLabel(p, "START", 950, 630, 1, 13);
        } else {
            // The joining machine gets this line in place of the START cable, which only the
            // host's screen has.
            EngravedLabel(p, "WAITING FOR THE HOST", 512, 540, 1, 16);
        }
        // The same rectangle as on the first screen, so the way back stays in one place through
        // all three.
        IdleCable(p, 33, 658, 110, 737, false);
    }
    EngravedLabel(p, "BACK", 71, 633, 1, 13);
    return p;
}

Picture Debriefing() {
    // Save_Cover paints this plate again with the same title and seed. If either changes here it
    // must change there, or the cover will show as a patch.
    Picture p = TitledPlate("DEBRIEFING", 5200);
    PaperPanel(p, 130, 80, 432, 124, 5201);
    PaperPanel(p, 577, 83, 879, 127, 5202);
    // Each recess leaves six pixels round its result scene: 371 by 204 here for the Allied 359 by
    // 192, and 374 by 210 in the next one for the Axis 362 by 198.
    Recess(p, 110, 148, 481, 352);
    Recess(p, 547, 150, 921, 360);
    EngravedLabel(p, "ALLIED FORCES", 281, 58, 1, 13);
    EngravedLabel(p, "AXIS FORCES", 728, 61, 1, 13);
    PaperPanel(p, 162, 408, 870, 520, 5203);
    IdleArrow(p, 107, 451, 128, 496, true);
    IdleArrow(p, 107, 506, 128, 551, false);
    // The losses panel ends short of the caption over the forward cable.
    PaperPanel(p, 140, 622, 866, 738, 5204);
    // The size, colour and last argument match Save_Pressed, so the pressed picture can be laid
    // over this one without moving its edges.
    Paste(p, PushButton(54, 54, kSaveRed, false, true), 920, 486);
    EngravedLabel(p, "SAVE", 947, 466, 1, 13);
    // The film and forward cables sit in recesses of their own size, so that
    // the caption between them (the screen's own gadget) touches neither;
    // the film's label stands beside its cable, clear of the save button.
    Recess(p, 906, 556, 989, 640);
    // IdleCable is not used here because its margin of four would put this recess's end at 644 and
    // the next one's start at 651. As cut, the gap runs from 640 to 657, enough for a caption 14
    // pixels high.
    Paste(p, CablePlug(989 - 906, 640 - 556, true, false, false), 906, 556);
    EngravedLabel(p, "FILM", 898, 591, 2, 12);
    Recess(p, 908, 657, 991, 739);
    Paste(p, CablePlug(991 - 908, 739 - 655, true, false, false), 908, 655);
    // 77 by 79, the size of Records_Cable_Lit.
    IdleCable(p, 32, 657, 109, 736, false);
    EngravedLabel(p, "RECORDS", 71, 632, 1, 13);
    return p;
}

Picture SoldierDetail() {
    Picture p = TitledPlate("SOLDIER RECORDS", 5300);
    // 180 by 156, which leaves five pixels on each side of a Medal picture of 170 by 146.
    Recess(p, 126, 42, 306, 198);
    PaperPanel(p, 132, 96, 159, 118, 5301);
    IdleArrow(p, 89, 81, 107, 114, true);
    IdleArrow(p, 89, 126, 107, 159, false);
    EngravedLabel(p, "MEDAL", 98, 60, 1, 12);
    Recess(p, 822, 28, 933, 203);
    // The heads pair with the xs below by index, thirteen of each, and the loop counts to 13 by
    // itself, so a new column means changing all three. Heads 0 to 2 start at their x, 3 to 9 are
    // centred on it and 10 to 12 end at it.
    const char* const heads[] = {"RANK", "NAME", "MEDALS", "FIT", "MOR", "LDR", "EXP", "SKL", "STR", "SPT", "VEH", "INF", "OFF"};
    // The kill columns as the screen adds them: vehicle kills of the first
    // two kinds, then the third kind with the men, then the officers.
    const int xs[] = {163, 320, 435, 558, 587, 616, 645, 674, 703, 732, 775, 820, 877};
    // The bars' heads a size smaller: at 29 pixels apart the larger ones
    // all but touched and read as one word.
    for (int i = 0; i < 13; ++i) EngravedLabel(p, heads[i], xs[i], 240, i >= 3 && i <= 9 ? 1 : i >= 10 ? 2 : 0, i >= 3 && i <= 9 ? 10 : 11);
    // 741 wide, so a Stats_Field of 735 has three pixels to spare at each side.
    Recess(p, 160, 259, 901, 473);
    IdleArrow(p, 89, 298, 110, 343, true);
    IdleArrow(p, 89, 353, 110, 398, false);
    EngravedLabel(p, "UNITS", 60, 495, 0, 12);
    Recess(p, 56, 513, 982, 550);
    PaperPanel(p, 186, 581, 548, 738, 5302);
    // The group type's size, which the screen prints right-aligned at 300,
    // below the second name's field.
    Lettering(kStencilFont, 9).Draw(p, "SIZE", 262, 611, 2, 0x4A4430);
    IdleArrow(p, 141, 604, 162, 649, true);
    IdleArrow(p, 141, 659, 162, 704, false);
    EngravedLabel(p, "WEAPONS", 655, 570, 0, 12);
    PaperPanel(p, 652, 590, 960, 724, 5303);
    IdleArrow(p, 577, 606, 598, 651, true);
    IdleArrow(p, 577, 661, 598, 706, false);
    IdleCable(p, 32, 657, 109, 736, false);
    EngravedLabel(p, "BACK", 71, 632, 1, 13);
    return p;
}

Picture BasicTraining() {
    Picture p = TitledPlate("BASIC TRAINING", 5400);
    const char* const names[5] = {"NCO SCHOOL", "COMMUNICATIONS SCHOOL", "VIEWING THE BATTLEFIELD", "INFANTRY SCHOOL", "ARMOR SCHOOL"};
    // The steps between the lamps are 91, 92, 93 and 93, so the tops are listed rather than worked
    // out. They pair with the names by index.
    const int tops[5] = {217, 308, 400, 493, 586};
    for (int i = 0; i < 5; ++i) {
        // Four pixels round a lamp of 51 by 31 at 148: the right edge is 148 + 51 + 4 = 203, the
        // bottom tops[i] + 31 + 4.
        Recess(p, 144, tops[i] - 4, 203, tops[i] + 35);
        Paste(p, PushButton(51, 31, 0xA82A1E, false, false), 148, tops[i]);
        EngravedLabel(p, names[i], 220, tops[i] + 7, 0, 15);
    }
    // 416 by 434 holds a course picture of 404 by 422 with six pixels on each side.
    Recess(p, 504, 106, 920, 540);
    IdleCable(p, 32, 662, 109, 741, false);
    EngravedLabel(p, "BACK", 71, 637, 1, 13);
    return p;
}

Picture CoursePicture(int course) {
    Picture p(404, 422);
    // Each course has its own seed, so the paper's grain differs between courses but not between
    // runs.
    platform::Lcg rng(uint32_t(5500 + course));
    for (int y = 0; y < 422; ++y)
        for (int x = 0; x < 404; ++x) p.At(x, y) = Shade(kPaper, int(rng.Next() % 9) - 4);
    // Each course's name as its lamp's label reads, as large as fits.
    static const char* const kTitles[6] = {"BASIC TRAINING",          "NCO SCHOOL",      "COMMUNICATIONS SCHOOL",
                                           "VIEWING THE BATTLEFIELD", "INFANTRY SCHOOL", "ARMOR SCHOOL"};
    // The size falls a step at a time until the title fits in 380 pixels, twelve clear at each
    // side. It stops at 14 even if the title is still wider.
    int size = 24;
    while (size > 14 && Lettering(kStencilFont, size).Width(kTitles[course], 2) > 404 - 24) --size;
    Lettering(kStencilFont, size).Draw(p, kTitles[course], 202, 20, 1, kStencil, 2);
    // A field manual's plate: a diagram drawn in the manual's ink (0 the
    // whole course, 1..5 the courses in order).
    const uint32_t ink = 0x3A3020;
    switch (course) {
        case 1:
            // The inner star in the paper's colour hollows out the outer one.
            Star(p, 202, 210, 90, 0x5B6B2F);
            Star(p, 202, 210, 40, kPaper);
            break;
        case 2:  // a set and its aerial's waves, below the title
            FillRect(p, 150, 210, 254, 350, 0x4A5228);
            Line(p, 200, 210, 230, 130, 3, ink);
            // The waves are three rings of radius 20, 40 and 60 about (230, 130), the upper end of
            // the aerial.
            for (int r = 20; r <= 60; r += 20) Ring(p, 230, 130, float(r), float(r) + 2.0f, ink);
            break;
        case 3:
            // The rings reach to 210 and from 194, so they cross in the middle; the bar from 190
            // to 214 covers the crossing.
            Ring(p, 160, 210, 40, 50, ink);
            Ring(p, 244, 210, 40, 50, ink);
            FillRect(p, 190, 204, 214, 216, ink);
            break;
        case 4:
            // Each stroke leans twenty pixels to the right between its foot and its top, and its
            // foot stops ten rows above the ground line.
            for (int i = 0; i < 5; ++i) Line(p, 60.0f + float(i) * 70.0f, 320, 80.0f + float(i) * 70.0f, 140, 3, ink);
            Line(p, 40, 330, 364, 330, 4, 0x4A5A2A);
            break;
        case 5:
            FillRect(p, 90, 200, 314, 280, 0x44502A);
            FillRect(p, 150, 160, 250, 202, 0x55603A);
            FillRect(p, 250, 175, 350, 185, ink);
            // The wheels come after the hull and overlap its lower edge. At 32 apart with a radius
            // of 13 they leave six pixels between them.
            for (int i = 0; i < 7; ++i) Disc(p, 105.0f + float(i) * 32.0f, 290, 13, 0x2A2A24);
            break;
        default:
            // The outer edges are at 33, 68, 103 and 138, so the cross lines, 130 long each way,
            // end just inside the last ring.
            for (int i = 0; i < 4; ++i) Ring(p, 202, 220, 30.0f + float(i) * 35.0f, 33.0f + float(i) * 35.0f, ink);
            Line(p, 202, 90, 202, 350, 2, ink);
            Line(p, 72, 220, 332, 220, 2, ink);
            break;
    }
    Bevel(p, 0, 0, 404, 422, 3, false);
    return p;
}

Picture BasicSwitch(bool right) {
    Picture p(84, 116);
    // The dark fill shows only as a border of two pixels, since the plate is laid inset by that
    // much.
    FillRect(p, 0, 0, 84, 116, kOutline);
    Plate(p, 2, 2, 82, 114, 0x5E6236, 5700);
    Bevel(p, 2, 2, 82, 114, 3, true);
    Disc(p, 42, 70, 16, 0x2A2A24);
    // The two ends lie 24 either side of the pivot at 42. Nothing else depends on the argument,
    // and the plate's seed is fixed, so only the lever moves when one picture replaces the other.
    const float tip = right ? 66.0f : 18.0f;
    Line(p, 42, 70, tip, 24, 7, 0xB8B8B0);
    Disc(p, tip, 24, 7, 0xD8D8D0);
    return p;
}

// The text is centred on w / 2 but not fitted to it: a caption wider than w has to be shortened or
// given more room by the caller.
Picture Caption(const std::string& text, int w, int h) {
    Picture p(w, h);
    FillRect(p, 0, 0, w, h, 0x2A2E16);
    Lettering l(kStencilFont, 11);
    l.Draw(p, text, w / 2, 1, 1, 0xE0D8B0, 1);
    return p;
}

Picture StatsField() {
    Picture p(735, 26);
    // A fixed seed, so each copy of the field has the same grain.
    platform::Lcg rng(5800);
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 735; ++x) p.At(x, y) = Shade(kPaper, int(rng.Next() % 7) - 3);
    // The rule takes the bottom row of the field, so fields set one under another are parted by a
    // line.
    FillRect(p, 0, 25, 735, 26, 0x8A8060);
    // The name column's rule one pixel right of the room a name is scaled to.
    for (int x : {271, 380, 584, 622, 700}) FillRect(p, x, 2, x + 1, 24, 0xA09870);
    return p;
}

Picture WhiteFlag() {
    Picture p(28, 24);
    Line(p, 5, 23, 5, 1, 2, 0x5A4020);
    Polygon(p, {{6, 2}, {24, 3}, {22, 8}, {25, 13}, {6, 12}}, kWhite);
    return p;
}

// ------------------------------------------------------------ the catalogue

using Painter = std::function<Picture()>;

// Building the map paints nothing: each entry holds a function that makes its picture when called.
// A key is the path below the menus folder without its extension, and a repeated key would
// silently replace the earlier painter.
std::map<std::string, Painter> Catalogue() {
    std::map<std::string, Painter> m;
    m["Multiplayer/Multiplayer_Screen"] = [] { return Multiplayer(0); };
    m["Multiplayer/Multiplayer_Host"] = [] { return Multiplayer(1); };
    m["Multiplayer/Multiplayer_Join"] = [] { return Multiplayer(2); };
    m["Debriefing/Debrief_screen"] = [] { return Debriefing(); };
    m["Debriefing/To_Main_Screen"] = [] { return Caption("TO MAIN SCREEN", 112, 14); };
    m["Debriefing/To_Next_Battle"] = [] { return Caption("TO NEXT BATTLE", 112, 14); };
    // The debriefing's controls hovered and pressed: its own, unlettered,
    // since its plate carries the labels (the front end's carry theirs).
    m["Debriefing/Forward_Cable_Lit"] = [] { return CablePlug(83, 84, true, true, false); };
    m["Debriefing/Records_Cable_Lit"] = [] { return CablePlug(77, 79, false, true, false); };
    // Differs from the button on the plate only in the pressed flag.
    m["Debriefing/Save_Pressed"] = [] { return PushButton(54, 54, kSaveRed, true, true); };
    // The bare plate where the save button and its label stand, for a
    // debriefing with nothing to save: the same plate, cut out where it goes.
    m["Debriefing/Save_Cover"] = [] { return Crop(TitledPlate("DEBRIEFING", 5200), Area{912, 460, 982, 545}); };
    for (int l = 0; l < 5; ++l) {
        // The level is captured by value because the painter runs long after the loop has ended.
        // The sizes are those the recesses in Debriefing are cut for.
        m[std::string("Debriefing/Allied_") + kLevels[l]] = [l] { return ResultScene(0, l, 359, 192); };
        m[std::string("Debriefing/Axis_") + kLevels[l]] = [l] { return ResultScene(1, l, 362, 198); };
    }
    m["SoldierDetail/Soldier_Detail_Screen"] = [] { return SoldierDetail(); };
    m["SoldierDetail/Stats_Field"] = [] { return StatsField(); };
    m["SoldierDetail/Surrender_Icon"] = [] { return WhiteFlag(); };
    m["Editor/WhiteBox"] = [] {
        Picture p(8, 8);
        std::fill(p.pixels.begin(), p.pixels.end(), 0xFFFFFFu);
        return p;
    };
    m["BasicTraining/Basic_Screen"] = [] { return BasicTraining(); };
    static const char* const kCourses[6] = {"Basic_Train_Pic", "NCO_Pic", "Comm_Pic", "View_Battle_Pic", "Inf_School_Pic", "Armor_School_Pic"};
    for (int c = 0; c < 6; ++c) m[std::string("BasicTraining/") + kCourses[c]] = [c] { return CoursePicture(c); };
    // The cables, lamps, arrows, side switch, emblems and thumbnails the
    // front end paints serve these screens too.
    m["Gizmos/Basic_Switch_L"] = [] { return BasicSwitch(false); };
    m["Gizmos/Basic_Switch_R"] = [] { return BasicSwitch(true); };
    m["Gizmos/Up_Arrow_1"] = [] { return ArrowButton(18, 33, true, true); };
    m["Gizmos/Down_Arrow_1"] = [] { return ArrowButton(18, 33, false, true); };
    static const char* const kMedals[12] = {"A_Purple_Heart", "A_Army_Comm", "A_Bronze_Star", "A_Silver_Star", "A_DSC", "A_MOH",
                                            "G_Wound_Medal", "G_IronCross_2", "G_IronCross_1", "G_Inf_Assault_Badge", "G_German_Cross", "G_Knights_Cross"};
    static const char* const kMinis[12] = {"Mini_PH", "Mini_ArmyC", "Mini_BS", "Mini_SS", "Mini_DSC", "Mini_MOH",
                                           "Mini_WB", "Mini_IC2", "Mini_IC1", "Mini_AB", "Mini_GC", "Mini_KC"};
    for (int i = 0; i < 12; ++i) {
        // The first six names are side 0 and the last six side 1, in the order of SoldierLook's
        // types. Entry 7 is side 1, type 1: G_IronCross_2 and, from the other list, Mini_IC2. Both
        // lists must keep that order.
        m[std::string("Medals/") + kMedals[i]] = [i] { return Medal(i / 6, i % 6); };
        m[std::string("Medals/") + kMinis[i]] = [i] { return MiniMedal(i / 6, i % 6); };
    }
    static const char* const kPrefixes[4] = {"us_", "h_", "ss_", "fj_"};
    static const char* const kRanks[8] = {"pvt", "cpl", "sgt", "ssgt", "msgt", "2lt", "1lt", "cpt"};
    for (int pr = 0; pr < 4; ++pr)
        for (int r = 0; r < 8; ++r) m[std::string("Ranks/") + kPrefixes[pr] + kRanks[r]] = [pr, r] { return Rank(pr, r); };
    // The group icons and the weapons' pictures are the battle screen's;
    // the two guns no weapon row names are these screens' own.
    m["Guns/1001"] = [] { return GunPicture(0, 5, 1001); };
    m["Guns/12001"] = [] { return GunPicture(1, 5, 12001); };
    return m;
}

}  // namespace

// The picture is painted anew on each call and nothing is kept, so a caller that needs it often
// should hold on to it. `known` may be null; without it an unknown name shows only as the empty
// Picture returned.
Picture DrawPicture(const std::string& name, bool* known) {
    // Built on the first call and kept until the program ends, so later calls pay only for the
    // lookup and the painting.
    static const std::map<std::string, Painter> catalogue = Catalogue();
    auto it = catalogue.find(name);
    if (known) *known = it != catalogue.end();
    return it == catalogue.end() ? Picture() : it->second();
}

// The names come in the map's sorted order, not in the order they were entered. No picture is
// painted to list them.
std::vector<std::string> PictureNames() {
    std::vector<std::string> names;
    for (const auto& [name, painter] : Catalogue()) names.push_back(name);
    return names;
}

// Works through the names in sorted order and stops at the first failure; the pictures written
// before it stay on the disk.
bool WriteAfterBattlePictures(const std::string& out) {
    for (const auto& [name, painter] : Catalogue()) {
        const std::string path = out + "/menus/" + name + ".bmp";
        // Cuts the path at its last slash: for Guns/1001 the folder is out + "/menus/Guns". It
        // must exist before the file is written, and asking for it again with each picture keeps
        // the loop free of any list of folders.
        const std::string folder = path.substr(0, path.rfind('/'));
        if (!platform::MakeFolders(folder)) {
            ReportWriteFailure(folder);
            return false;
        }
        if (!pictures::WriteBmp(path, painter())) return false;
    }
    return true;
}

}  // namespace content::after_battle
