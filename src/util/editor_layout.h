#pragma once
// Where the editor screen's controls sit: the screen places its gadgets here
// and the content tool paints its plate to match, so the two never drift.
// It lives in util, below both, as the content tool links no screen.
#include "util/bitmap.h"

namespace editor_layout {

using Rect = HG_Util::Rect;

constexpr Rect kTabRects[3] = {{67, 56, 129, 78}, {149, 56, 211, 78}, {230, 56, 292, 78}};
constexpr Rect kArrowRects[6] = {{26, 120, 44, 153}, {26, 165, 44, 198}, {26, 332, 44, 365},
                                 {26, 377, 44, 410}, {26, 567, 44, 600}, {26, 612, 44, 645}};
constexpr Rect kListRects[3] = {{67, 98, 292, 218}, {67, 257, 292, 427}, {67, 492, 292, 664}};
constexpr Rect kSideRects[2] = {{324, 67, 454, 94}, {324, 102, 454, 129}};
constexpr Rect kSupplyRects[3] = {{403, 454, 449, 471}, {403, 490, 449, 507}, {403, 526, 449, 543}};
constexpr int kWeatherLefts[5] = {317, 364, 411, 458, 505};
constexpr Rect kBriefingRect{476, 719, 522, 736};
constexpr int kToolLefts[6] = {562, 599, 636, 673, 710, 747};
constexpr Rect kAreaToolRects[3] = {{870, 25, 898, 53}, {914, 25, 942, 53}, {958, 25, 986, 53}};
constexpr int kSupportTops[9] = {192, 213, 234, 256, 277, 298, 319, 340, 361};
constexpr Rect kFileListRect{606, 615, 927, 717};
constexpr Rect kFileArrowRects[2] = {{568, 638, 586, 671}, {568, 683, 586, 716}};
// Save, Load, Saved, New, Exit.
constexpr Rect kFileButtonRects[5] = {{943, 710, 997, 732}, {943, 681, 997, 703}, {943, 651, 997, 673},
                                      {943, 620, 997, 642}, {26, 722, 80, 744}};
constexpr Rect kMapRect{473, 59, 1006, 592};
constexpr Rect kPointsRect{180, 723, 250, 741};

}  // namespace editor_layout
