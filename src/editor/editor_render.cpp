// editor_render.cpp -- the editor's picture: gadgets, the map overlay, the
// lists and the numbers.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "battle/databases.h"
#include "editor/editor_screen.h"
#include "platform/kit/engine.h"
#include "platform/kit/texture.h"
#include "sai/map_manager.h"
#include "editor/editor_local.h"

namespace {

// Paints the editor from the screen's state and the strategic map's cells. Render() works back to
// front: background, gadgets, side labels, map overlay, lists and numbers, then the fade. The
// overlay is sorted by picture into batches before anything of it is drawn. The lists read the
// same side, tab and scroll positions as the click handling, so both speak of the same rows.
constexpr float kListScale = 0.67f;

using editor_local::Number;

}  // namespace

bool EditorScreen::one_quad_per_draw = false;

void EditorScreen::Render() {
    // With depth writes and tests off, a later draw covers an earlier one, so the order of the
    // calls below is the layering.
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 0);
    kit::RenderStateSet(kit::RenderState::TextureFilter, uint32_t(kit::TextureFilter::Linear));
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    // Background and gadgets.
    if (HG_Util::Bitmap* back = pictures[background].Get()) back->Draw(0);
    for (auto& g : gadgets)
        if (g) g->Render();
    // The Axis side's support rows are named differently.
    if (side_shown == 1)
        for (auto& label : labels_)
            if (label) label->Draw(0);
    // The map overlay.
    if (world_loaded) DrawOverlay();
    // Outside the world_loaded test, so the lists and totals show before a world is chosen.
    DrawLists();
    // The fade.
    if (IsFading()) DrawFade();
}

void EditorScreen::DrawOverlay() {
    const std::vector<SAI::CMapCell> cells = SAI::g_map_manager->GetCells();
    // Boxes first, then markers: one draw each, in grid order.
    std::vector<HG_Util::Bitmap::Placement> boxes;
    // Indexed by holder * 2, plus 1 for a minor location, in the order of kMarkerPictures: holder
    // 1 with 2 points goes to 1 * 2 + 1 = 3, the Axis minor picture.
    std::vector<HG_Util::Bitmap::Placement> markers[6];
    boxes.reserve(cells.size());
    const uint32_t blue = HG_Util::PackQuadColor(0.5f, 0, 0, 255), red = HG_Util::PackQuadColor(0.5f, 255, 0, 0);
    const uint32_t white = HG_Util::PackQuadColor(1.0f, 255, 255, 255);
    for (const SAI::CMapCell& c : cells) {
        // The box is taken before the marker test below, so an owned cell without a victory
        // location still gets one.
        if (c.owner == 0 || c.owner == 1) boxes.push_back({CellRect(c.x, c.y), c.owner == 0 ? blue : red});
        // Keeps the index below within the six marker lists; a holder of 3 would give 6.
        if (c.holder < 0 || c.holder > 2 || (c.point_value != 4 && c.point_value != 2)) continue;
        const bool major = c.point_value == 4;
        markers[c.holder * 2 + (major ? 0 : 1)].push_back({MarkerRect(c.x, c.y, major), white});
    }
    auto draw = [](HG_Util::Bitmap* picture, const std::vector<HG_Util::Bitmap::Placement>& at) {
        if (!picture || at.empty()) return;
        if (!one_quad_per_draw) {
            picture->DrawMany(at.data(), int(at.size()), 0);
            return;
        }
        for (const HG_Util::Bitmap::Placement& p : at) picture->DrawMany(&p, 1, 0);
    };
    // On the 36-cell grid a cell is about 15 pixels wide and a major marker 22, so markers
    // overhang their neighbours; drawing the boxes first keeps those from covering them.
    draw(overlay_.Get(), boxes);
    for (int m = 0; m < 6; ++m) draw(markers_[m].Get(), markers[m]);
}

HG_Util::Rect EditorScreen::MarkerRect(int x, int y, bool major) const {
    const int w = std::max(grid_width, 1), h = std::max(grid_height, 1);
    // Half a cell is added before the division to reach the centre: with 36 columns, x = 0 gives
    // 473 + 267 / 36 = 480.
    const int cx = kMapLeft + (x * kMapExtent + kMapExtent / 2) / w;
    const int cy = kMapTop + (y * kMapExtent + kMapExtent / 2) / h;
    return major ? HG_Util::Rect{cx - 11, cy - 7, cx + 11, cy + 6} : HG_Util::Rect{cx - 8, cy - 5, cx + 8, cy + 4};
}

void EditorScreen::DrawLists() {
    HG_Util::Font* font = font_.Get();
    if (!font) return;
    // The colour stays on the font until the next call, so each file row sets its own.
    auto ink = [font](int r, int g, int b) {
        font->red = r;
        font->green = g;
        font->blue = b;
        font->alpha = 255;
    };
    // The file list, its chosen row red.
    if (file_mode != kNoList) {
        for (int i = 0; i < kFileRows && file_scroll + i < int(file_list.size()); ++i) {
            const int row = file_scroll + i;
            if (row == selected_row) ink(255, 0, 0);
            else ink(0, 0, 0);
            font->DrawText(file_list[size_t(row)], 606, 615 + 17 * i, kListScale, HG_Util::Font::kLeft);
        }
    }
    // The three lists.
    ink(0, 0, 0);
    const int tab = category_tab[0];
    const auto& offered = candidates[side_shown][tab];
    for (int i = 0; i < 7 && list_scroll[0] + i < int(offered.size()); ++i) {
        const int type = offered[size_t(list_scroll[0] + i)];
        // Top 98 and step 17 here, and 257 and 492 below, must agree with ListRow(), or a click
        // picks another row than the one under the mouse.
        const int y = 98 + 17 * i;
        font->DrawText(Group_data_base::get_name(type), 67, y, kListScale, HG_Util::Font::kLeft);
        font->DrawText(Number(HG_Battle::GroupList::GetGroupCost(type)), 252, y, kListScale, HG_Util::Font::kRight);
    }
    const HG_Battle::GroupList* lists[2] = {&reserve[side_shown][tab], &groups[side_shown][tab]};
    const int tops[2] = {257, 492};
    for (int l = 0; l < 2; ++l) {
        for (int i = 0; i < 10 && list_scroll[l + 1] + i < lists[l]->GetSize(); ++i) {
            const HG_Battle::GroupList::Entry e = lists[l]->GetEntry(list_scroll[l + 1] + i);
            const int y = tops[l] + 17 * i;
            font->DrawText(Group_data_base::get_name(e.type), 67, y, kListScale, HG_Util::Font::kLeft);
            font->DrawText(Number(HG_Battle::GroupList::GetGroupCost(e.type)), 252, y, kListScale,
                           HG_Util::Font::kRight);
            font->DrawText(Number(e.count), 282, y, kListScale, HG_Util::Font::kRight);
        }
    }
    // What the side may buy and what it fields, in points.
    int totals[2] = {0, 0};
    // Sums every tab of the side, so changing tabs leaves the totals alone.
    for (int t = 0; t < kTabs; ++t) {
        totals[0] += reserve[side_shown][t].GetTotalCost();
        totals[1] += groups[side_shown][t].GetTotalCost();
    }
    font->DrawText(Number(totals[0]), 291, 451, kListScale, HG_Util::Font::kRight);
    font->DrawText(Number(totals[1]), 291, 686, kListScale, HG_Util::Font::kRight);
    // The support counts.
    ink(205, 205, 205);
    for (int k = 0; k < kSupportKinds; ++k)
        font->DrawText(Number(support[side_shown][k]), 451, 194 + 21 * k, 0.75f, HG_Util::Font::kRight);
}
