// box_pictures.cpp -- the message box's plate and buttons, in the plate
// style of paint.h.
#include "hgcontent/box_pictures.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "hgcontent/fonts.h"
#include "hgcontent/paint.h"
#include "hgcontent/typeface.h"
#include "platform/paths.h"
#include "platform/rand.h"

namespace content::pictures {

namespace {

// The recess the text is shown in (the text rectangle with a margin).
constexpr int kRecessLeft = 17, kRecessTop = 13, kRecessRight = 233, kRecessBottom = 103;

using namespace paint;

// The box's plate without buttons.
Picture BoxPlate() {
    // The recess, frame and rivets go over the paint and scratches, so the order of these calls
    // decides what ends up on top.
    Picture p(kBoxWidth, kBoxHeight);
    // The constant seed repeats the same number sequence on every run. Paint, Scratches and Recess
    // share this one generator, so adding, dropping or reordering a call that draws from it
    // changes the wear produced by the later ones.
    platform::Lcg rng(4406);
    Paint(p, rng);
    Scratches(p, rng, 22, {kRecessLeft, kRecessTop, kRecessRight, kRecessBottom});
    // The recess: shadowed along its top and left, a lit lip along the bottom and right.
    Recess(p, {kRecessLeft, kRecessTop, kRecessRight, kRecessBottom}, rng);
    Frame(p, 5, 3, 34, -30);
    for (const auto& [x, y] : {std::pair{9.0f, 9.0f}, {241.0f, 9.0f}, {9.0f, 141.0f}, {241.0f, 141.0f},
                               {40.0f, 124.5f}, {210.0f, 124.5f}})
        Rivet(p, x, y);
    return p;
}

}  // namespace

// Both faces are opened before the first write to out, so a false return leaves *out untouched.
// error may be null for the missing-font case.
bool DrawBoxPictures(BoxPictures* out, std::string* error) {
    const fonts::FontSpec* spec = fonts::FindGameFont("Cornerstone_AA_14");
    if (!spec) {
        if (error) *error = "no Cornerstone_AA_14 among the game fonts";
        return false;
    }
    Typeface ok_face, cancel_face;
    if (!ok_face.Open(spec->source, 15, error) || !cancel_face.Open(spec->source, 13, error)) return false;
    const Label ok = RenderLabel(ok_face, "OK", 2);
    const Label cancel = RenderLabel(cancel_face, "CANCEL", 1);
    out->ok_window = BoxPlate();
    out->ok_idle = Button(kOkWidth, kOkHeight, false, ok, 11);
    out->ok_pressed = Button(kOkWidth, kOkHeight, true, ok, 11);
    out->cancel_pressed = Button(kCancelWidth, kCancelHeight, true, cancel, 12);
    out->cancel_window = out->ok_window;
    // The idle Cancel button exists only as part of this window, while the idle OK button is a
    // picture of its own. It covers x 75 to 169 and y 110 to 135, below the recess, which ends at
    // 103.
    Paste(out->cancel_window, Button(kCancelWidth, kCancelHeight, false, cancel, 12), kCancelLeft, kCancelTop);
    return true;
}

bool WriteBoxPictures(const std::string& out) {
    BoxPictures p;
    std::string error;
    if (!DrawBoxPictures(&p, &error)) {
        std::fprintf(stderr, "hgcontent: %s\n", error.c_str());
        return false;
    }
    const std::string common = out + "/menus/common/", gizmos = out + "/menus/Gizmos/";
    // The chain stops at the first failure, leaving files already written in place and printing
    // nothing here.
    return platform::MakeFolders(common) && platform::MakeFolders(gizmos) &&
           WriteBmp(common + "OK_Window.bmp", p.ok_window) && WriteBmp(common + "Cancel_Window.bmp", p.cancel_window) &&
           WriteBmp(gizmos + "OK_Unpressed.bmp", p.ok_idle) && WriteBmp(gizmos + "OK_But1.bmp", p.ok_pressed) &&
           WriteBmp(gizmos + "Cancel_Brf.bmp", p.cancel_pressed);
}

}  // namespace content::pictures
