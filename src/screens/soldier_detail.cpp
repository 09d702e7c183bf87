// soldier_detail.cpp -- group icons, the roster, ratings, weapons and awards.
#include "screens/soldier_detail.h"

#include <algorithm>
#include <string>

#include "battle/battle_view.h"
#include "battle/databases.h"
#include "battle/roster.h"
#include "net/messages.h"
#include "net/session_manager.h"
#include "screens/debriefing.h"
#include "screens/screen_parts.h"
#include "ui/interface_controller.h"
#include "ui/text_edit.h"
#include "screens/screens_local.h"

// Shows one side's groups as icons, with the chosen group's description, men and weapons, and lets
// the local player award medals. Open loads the pictures, builds both sides' icons and selects the
// first. SelectIcon is the hub: it sets selectedGroup and selectedType, from which BuildRoster and
// ShowDetails fill the rows, weapon list and fields. Input moves the scroll positions and
// selections, and Render looks the men up again by unit index on each frame. Leaving takes two
// steps: HandleInput starts a fade and sets leaveTarget, then Update changes the screen when the
// timer runs out.
SoldierDetailScreen g_soldier_detail_screen;

namespace {

using screens::Rect;

// Group-type columns this screen reads beyond the ones the battle names.
using screens_local::kThumbnailWord;
constexpr int kIconWord = 19;
using screens_local::kSizeWord;

using screens_local::kTitleFont;
constexpr const char* kFieldFont = "Times_AA_14";
constexpr Rect kMedalRect{131, 47, 301, 193};
constexpr int kMiniLeft = SoldierDetailScreen::kMiniLeft, kMiniStep = 18, kMiniWidth = 17, kMiniHeight = 27;
constexpr int kNameX = SoldierDetailScreen::kNameX;
constexpr int kWeaponTop = 593, kWeaponStep = 26;
constexpr int kIconLeft = 60, kIconStep = 46, kIconTop = 517, kIconWidth = 44, kIconHeight = 29;

// Indexed by side * 6 + medalType, six to a side. The order is the reverse of the award kinds:
// entry 0 of a side is kind 5 and entry 5 is kind 0. Side 1 with medalType 2 gives entry 8,
// G_IronCross_1, which is kind 3.
const char* const kMedalFiles[12] = {
    "Medals\\A_Purple_Heart.bmp", "Medals\\A_Army_Comm.bmp", "Medals\\A_Bronze_Star.bmp", "Medals\\A_Silver_Star.bmp",
    "Medals\\A_DSC.bmp", "Medals\\A_MOH.bmp", "Medals\\G_Wound_Medal.bmp", "Medals\\G_IronCross_2.bmp",
    "Medals\\G_IronCross_1.bmp", "Medals\\G_Inf_Assault_Badge.bmp", "Medals\\G_German_Cross.bmp",
    "Medals\\G_Knights_Cross.bmp"};
// Must keep the order of kMedalFiles, since Render works out the index in the same way.
const char* const kMiniFiles[12] = {
    "Medals\\Mini_PH.bmp", "Medals\\Mini_ArmyC.bmp", "Medals\\Mini_BS.bmp", "Medals\\Mini_SS.bmp",
    "Medals\\Mini_DSC.bmp", "Medals\\Mini_MOH.bmp", "Medals\\Mini_WB.bmp", "Medals\\Mini_IC2.bmp",
    "Medals\\Mini_IC1.bmp", "Medals\\Mini_AB.bmp", "Medals\\Mini_GC.bmp", "Medals\\Mini_KC.bmp"};
const char* const kRankNames[8] = {"pvt", "cpl", "sgt", "ssgt", "msgt", "2lt", "1lt", "cpt"};
// One prefix for each block of eight rank slots: 1 to 8, 9 to 16, 17 to 24 and 25 to 32.
// RankSlot's bases depend on this order.
const char* const kRankPrefixes[4] = {"us_", "h_", "ss_", "fj_"};
// ShowDetails picks an emblem by its position here, so a new entry in the middle would shift the
// others.
const char* const kFormationEmblems[7] = {"Gizmos\\Army_BW.bmp", "Gizmos\\AB_BW.bmp",  "Gizmos\\Ranger_BW.bmp",
                                          "Gizmos\\Heer_BW.bmp", "Gizmos\\Ost_BW.bmp", "Gizmos\\SS_BW.bmp",
                                          "Gizmos\\FJ_BW.bmp"};

// Bar columns: left, right.
constexpr int kBarColumns[7][2] = {{544, 572}, {573, 601}, {602, 630}, {631, 659}, {660, 688}, {689, 717}, {718, 746}};

constexpr int kGreen[3] = {0, 150, 0}, kRed[3] = {200, 0, 0}, kBlue[3] = {0, 0, 255};

using screens_local::Session;

using screens_local::Players;

// Gives null for a missing table or a row out of range, so callers have one pointer to test.
const int32_t* TypeRow(int type) {
    if (!group_type_table || type < 0 || type >= group_type_table->count) return nullptr;
    return group_type_table->rows[type];
}

// The last change of a rating in the battle just fought (its colour): the
// morale base's with a promotion, skills 3, 6 and 7 from experience.
int RatingGain(const soldier& man, int rating) {
    switch (rating) {
        case 1: return man.morale_gain;
        // The cases count skills from zero, so skill 3 of the comment above is case 2. skill_gains
        // is packed: its entries 0, 1 and 2 belong to skills[2], skills[5] and skills[6].
        case 2: return man.skill_gains[0];
        case 5: return man.skill_gains[1];
        case 6: return man.skill_gains[2];
        default: return 0;
    }
}

// Out of the battle for good: marked lost at its end, dead, or given up.
bool Lost(const soldier& man) {
    // The state is tested as a range, so a state numbered below kFit or above kDown counts as
    // lost.
    return man.out_of_play || man.state < kFit || man.state > kDown || man.condition == kSurrendered;
}

// A gain of -3 is red, 0 green and 3 blue.
const int* GainColour(int gain) { return gain < 0 ? kRed : gain == 0 ? kGreen : kBlue; }

// One bitmap serves many rows, so place and tint are set again before each draw. dirty is raised
// only when one of them really changed. A null picture draws nothing.
void DrawPicture(HG_Util::Bitmap* b, const Rect& dest, const int* colour = nullptr) {
    if (!b) return;
    if (!(b->dest == dest)) {
        b->dest = dest;
        b->dirty = 1;
    }
    // No colour means full white, which also removes a tint left by an earlier draw of the same
    // bitmap.
    const int r = colour ? colour[0] : 255, g = colour ? colour[1] : 255, bl = colour ? colour[2] : 255;
    if (b->red != r || b->green != g || b->blue != bl) {
        b->red = r;
        b->green = g;
        b->blue = bl;
        b->dirty = 1;
    }
    b->Draw(0);
}

std::string WeaponName(int row) {
    if (!weapon_table || row < 0 || row >= weapon_table->count) return "";
    return row_text(weapon_table->rows[row], 0, 25);
}

// -1 stands for no picture: BuildWeaponPictures loads nothing for it.
int WeaponPictureId(int row) {
    if (!weapon_table || row < 0 || row >= weapon_table->count) return -1;
    return weapon_table->rows[row][weapon_word::kPicture];
}

}  // namespace

SoldierDetailScreen::SoldierDetailScreen() : GameWindowClass(false) {
    window_flags = kFlagOpaque | kFlagCursor;
    // Empty places are marked -1 because 0 is a valid group index.
    for (auto& side : groupIconGroups) std::fill(std::begin(side), std::end(side), -1);
    std::fill(std::begin(rowUnits), std::end(rowUnits), -1);
    std::fill(std::begin(rowRanks), std::end(rowRanks), 0);
}

SoldierDetailScreen::~SoldierDetailScreen() = default;

// Turns a rank of 0 to 7 into an index of rankPictures, with 0 for no picture. Side 1, code 12002
// and rank 3 give 17 + 3 = 20, which Open loaded as ss_ssgt.
int SoldierDetailScreen::RankSlot(int side, int formation_code, int rank) {
    if (rank < 0 || rank > 7) return 0;
    if (side == 0) return rank + 1;
    if (side != 1) return 0;
    int base = 0;
    if (formation_code == 12000 || formation_code == 12001) base = 9;
    else if (formation_code == 12002 || formation_code == 12003) base = 17;
    else if (formation_code == 12004 || formation_code == 12005) base = 25;
    // Without the test on base, an unknown formation of side 1 with rank 3 would get slot 3, a
    // picture of side 0.
    return base ? base + rank : 0;
}

int SoldierDetailScreen::WeaponCount(const soldier& man, int slot) {
    if (slot < 0 || slot > 3) return 0;
    const int row = shown_weapon_row(man, slot);
    if (row < 0) return 0;
    if (slot == 3) {
        // With nothing in the first two counters the weapon counts as one; otherwise the four are
        // summed, so 2, 1, 0, 0 gives 3.
        if (man.ammo[3][0] <= 0 && man.ammo[3][1] <= 0) return 1;
        return man.ammo[3][0] + man.ammo[3][1] + man.ammo[3][2] + man.ammo[3][3];
    }
    // A missing table or a row past its end gives kind 0, which is outside the range below and so
    // counts as 1.
    const int kind = weapon_table && row < weapon_table->count ? weapon_table->rows[row][weapon_word::kKind] : 0;
    if (kind >= 12027 && kind <= 12029) {
        // weapon_slots has to be indexed below kWeaponSlots; a slot beyond that has no instance to
        // look at.
        const weapon_instance* w = slot < kWeaponSlots ? battle_view().WeaponInstance(man.weapon_slots[slot]) : nullptr;
        // Two in ammo plus an instance with the flag set make 3. None and no flag make 0, and
        // BuildRoster then leaves the weapon out for this man.
        return man.ammo[slot][0] + (w && (w->flags & 8) ? 1 : 0);
    }
    return 1;
}

// Scales 0 to 999 onto full, rounding down: with a full height of 24, 499 gives 11, 249 gives 5,
// and values under 42 give 0. A value outside the range gives a full bar.
int SoldierDetailScreen::BarHeight(int value, int full) {
    if (value < 0 || value > 999) return full;
    return full * value / 999;
}

// The side is not stored but looked up from shownPlayer, so changing shownPlayer changes the side
// at once. It is -1 without a player manager, so callers check for 0 or 1 before using it as an
// index.
int SoldierDetailScreen::ShownSide() const {
    HG_Battle::CPlayerManager* players = Players();
    return players ? players->GetPlayerSide(shownPlayer) : -1;
}

void SoldierDetailScreen::Open() {
    // A second call while the screen is set up would load the pictures and add the icons again.
    if (set_up) return;
    GameWindowClass::Open();
    titleFont = HG_Util::Font::Load(kTitleFont);
    rowPicture = new HG_Util::Bitmap("SoldierDetail\\Stats_Field.bmp", 0);
    barPicture = new HG_Util::Bitmap("Editor\\WhiteBox.bmp", 0);
    surrenderPicture = new HG_Util::Bitmap("SoldierDetail\\Surrender_Icon.bmp", screens::kGadgetLoadFlags);
    for (int i = 0; i < 12; ++i) {
        medalPictures[i] = new HG_Util::Bitmap(kMedalFiles[i], screens::kGadgetLoadFlags);
        medalPictures[i]->dest = kMedalRect;
        miniMedalPictures[i] = new HG_Util::Bitmap(kMiniFiles[i], screens::kGadgetLoadFlags);
    }
    // Slot 0 stays empty as RankSlot's "no picture". Counting from i - 1, slot 20 gives 19 / 8 = 2
    // and 19 % 8 = 3, the file ss_ssgt.bmp.
    for (int i = 1; i < kRankPictures; ++i) {
        const std::string file = std::string("Ranks\\") + kRankPrefixes[(i - 1) / 8] + kRankNames[(i - 1) % 8] + ".bmp";
        rankPictures[i] = new HG_Util::Bitmap(file.c_str(), screens::kGadgetLoadFlags);
    }
    // BuildRoster uses these for weapon slot 3, the first for side 0 and the second for side 1.
    defaultWeaponPictures[0] = new HG_Util::Bitmap("Guns\\1001.bmp", screens::kGadgetLoadFlags);
    defaultWeaponPictures[1] = new HG_Util::Bitmap("Guns\\12001.bmp", screens::kGadgetLoadFlags);
    leaveTimer = 1.0f;
    // -1 means not leaving. A value left over from the last visit would make HandleInput refuse
    // all input.
    leaveTarget = -1;
    medalType = 0;

    screens::SetFullScreenBackground(*this, "SoldierDetail\\Soldier_Detail_Screen.bmp");
    HG_Battle::CPlayerManager* players = Players();
    shownPlayer = players ? players->GetLocalPlayerIndex() : 0;
    SetGadget(screens::MakeSwitch(Rect{828, 34, 927, 197},
                                  {{0, "Gizmos\\Side_Selection_0.bmp"}, {1, "Gizmos\\Side_Selection_1.bmp"}},
                                  "ClickA.wav", ShownSide() == 1 ? 1 : 0)
                  .Get(),
              kSideSwitch);
    SetGadget(screens::MakeButton(Rect{32, 657, 109, 736}, {{1, "Gizmos\\A_cable_1.bmp"}, {2, "Gizmos\\A_cable_1.bmp"}},
                                  "highbeep.wav", "ClickD.wav")
                  .Get(),
              kBack);
    // The up arrow lowers medalType and the down arrow raises it; the ids follow the number, not
    // the arrow.
    SetGadget(screens::MakeButton(Rect{89, 81, 107, 114}, {{1, "Gizmos\\Up_Arrow_1.bmp"}}, nullptr, "ClickB.wav").Get(), kMedalDown);
    SetGadget(screens::MakeButton(Rect{89, 126, 107, 159}, {{1, "Gizmos\\Down_Arrow_1.bmp"}}, nullptr, "ClickB.wav").Get(), kMedalUp);
    const Rect arrows[6] = {{89, 298, 110, 343}, {89, 353, 110, 398}, {141, 604, 162, 649},
                            {141, 659, 162, 704}, {577, 606, 598, 651}, {577, 661, 598, 706}};
    // Only the offset i ties an arrow to its id, so the ids after kRosterUp must run in the order
    // of the rectangles, up before down in each pair.
    for (int i = 0; i < 6; ++i)
        SetGadget(screens::MakeButton(arrows[i], {{1, i % 2 ? "Gizmos\\Down_Arrow_2.bmp" : "Gizmos\\Up_Arrow_2.bmp"}},
                                      nullptr, "ClickD.wav")
                      .Get(),
                  kRosterUp + i);
    SetGadget(screens::MakePlain(Rect{189, 585, 223, 621}, {{0, "Gizmos\\Star_BW.bmp"}, {1, "Gizmos\\Cross_BW.bmp"}}, 0).Get(),
              kNationEmblem);
    RefPtr<HG_UI::Gadget> formation = screens::MakePlain(Rect{480, 583, 544, 621}, {}, 0);
    for (int i = 0; i < 7; ++i) formation->SetBitmap(i, kFormationEmblems[i], screens::kGadgetLoadFlags);
    SetGadget(formation.Get(), kFormationEmblem);
    // Starts without pictures: LoadThumbnails fills it from slot 1, and state 0 stays for a group
    // without a thumbnail.
    SetGadget(screens::MakePlain(Rect{397, 623, 545, 736}, {}, 0).Get(), kThumbnail);
    const Rect fields[4] = {{226, 586, 478, 602}, {266, 598, 398, 613}, {283, 608, 300, 623}, {191, 626, 396, 733}};
    for (int i = 0; i < 4; ++i) {
        RefPtr<HG_UI::TextEdit> f = screens::MakeField(fields[i], kFieldFont, 600, 0.55f, 0, 0, 0, 255);
        if (i == 2) f->SetAlignment(1);
        // The fields only display; the description scrolls through its own arrow buttons.
        screens::Disable(*f);
        SetGadget(f.Get(), kTypeName + i);
    }
    // These buttons have no pictures or sounds. They are click areas over the rows that Render
    // draws, and a click awards the chosen medal.
    for (int k = 0; k < kRows; ++k)
        SetGadget(screens::MakeButton(Rect{435, kRowTop + kRowStep * k, 543, kRowTop + 25 + kRowStep * k}, {}, nullptr, nullptr).Get(),
                  kFirstRow + k);

    // The order matters. LoadThumbnails walks the groups that BuildIcons recorded, and
    // BuildRoster, reached through SelectIcon, needs the weapon pictures. ShowSide clears the
    // icons' selection, so SelectIcon comes after it.
    BuildIcons();
    BuildWeaponPictures();
    LoadThumbnails();
    ShowSide(ShownSide());
    SelectIcon(0);
    StartFade(false, 0.4f);
    set_up = 1;
}

void SoldierDetailScreen::Close() {
    if (!set_up) return;
    GameWindowClass::Close();
    titleFont.Release();
    rowPicture.Release();
    barPicture.Release();
    surrenderPicture.Release();
    for (auto& p : medalPictures) p.Release();
    for (auto& p : miniMedalPictures) p.Release();
    for (auto& p : rankPictures) p.Release();
    for (auto& p : defaultWeaponPictures) p.Release();
    // The entries of weaponList hold references to the same bitmaps, so both containers are
    // emptied.
    weaponPictures.clear();
    weaponList.clear();
    // LoadThumbnails skips types found in this map, so old entries would leave the next Open's new
    // gadget without those pictures.
    thumbnailSlots.clear();
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < kIconSlots; ++i) {
            groupIcons[s][i].Release();
            groupIconGroups[s][i] = -1;
        }
    std::fill(std::begin(rowUnits), std::end(rowUnits), -1);
    rosterScroll = 0;
    selectedIcon = -1;
    selectedGroup = selectedType = -1;
}

void SoldierDetailScreen::BuildIcons() {
    // Counts the icons of each side, so the slots fill from the left without gaps; the click loop
    // in HandleInput stops at the first empty one.
    int next[2] = {0, 0};
    for (int i = 0; i < kBattleRecords; ++i) {
        const full_group* g = battle_view().Group(i);
        if (!g || g->side < 0 || g->side > 1) continue;
        const int s = g->side;
        // Beyond 20 groups a side no icon, as on the battle panel.
        if (next[s] >= kIconSlots) continue;
        const int slot = next[s]++;
        // Recorded before the type is checked: a group with an unknown type keeps its slot but has
        // no icon, and SelectIcon refuses it.
        groupIconGroups[s][slot] = i;
        const int32_t* row = TypeRow(g->type_row);
        if (!row) continue;
        const std::string base = std::string(s == 0 ? "USGroupIcons\\" : "GEGroupIcons\\") + std::to_string(row[kIconWord]);
        // Icons are 44 wide at steps of 46, so slot 3 runs from 198 to 242. Both sides use the
        // same places, and ShowSide hides one of them.
        const Rect rect{kIconLeft + kIconStep * slot, kIconTop, kIconLeft + kIconStep * slot + kIconWidth, kIconTop + kIconHeight};
        // The order matches the states in SetIconState: plain, selected, selected and out, out.
        // The array also keeps the strings alive while their c_str pointers are in use.
        const std::string files[4] = {base + ".bmp", base + "_Y.bmp", base + "_B.bmp", base + "_R.bmp"};
        RefPtr<HG_UI::Gadget> icon = screens::MakePlain(
            rect, {{0, files[0].c_str()}, {1, files[1].c_str()}, {2, files[2].c_str()}, {3, files[3].c_str()}}, 0);
        groupIcons[s][slot] = icon;
        AddGadget(icon.Get());
    }
}

void SoldierDetailScreen::BuildWeaponPictures() {
    for (int i = 0; i < kBattleRecords; ++i) {
        const soldier* man = battle_view().Unit(i);
        if (!man || man->kind != 0) continue;
        for (int slot = 0; slot <= 4; ++slot) {
            const int id = WeaponPictureId(shown_weapon_row(*man, slot));
            // Keyed by picture id, so weapons with the same picture share one bitmap.
            if (id < 0 || weaponPictures.count(id)) continue;
            const std::string file = "Guns\\" + std::to_string(id) + ".bmp";
            weaponPictures[id] = new HG_Util::Bitmap(file.c_str(), screens::kGadgetLoadFlags);
        }
    }
}

void SoldierDetailScreen::LoadThumbnails() {
    auto* thumbnail = GetGadget(kThumbnail);
    int slot = 1;
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < kIconSlots; ++i) {
            const full_group* g = battle_view().Group(groupIconGroups[s][i]);
            const int32_t* row = g ? TypeRow(g->type_row) : nullptr;
            // Groups of one type share a slot, whichever side they are on.
            if (!row || thumbnailSlots.count(g->type_row)) continue;
            thumbnail->SetBitmap(slot, "Thumbnails\\" + std::to_string(row[kThumbnailWord]) + ".bmp", 0);
            thumbnailSlots[g->type_row] = slot++;
        }
}

void SoldierDetailScreen::SetIconState(int slot, bool selected) {
    for (int s = 0; s < 2; ++s) {
        HG_UI::Gadget* icon = slot >= 0 && slot < kIconSlots ? groupIcons[s][slot].Get() : nullptr;
        // Changes only the shown side's icon; the other side's icon in the same slot keeps its
        // state.
        if (!icon || s != ShownSide()) continue;
        const full_group* g = battle_view().Group(groupIconGroups[s][slot]);
        const bool out = g && g->out_state != 0;
        // An out group uses 2 when selected and 3 when not, the others 1 and 0.
        icon->state = out ? (selected ? 2 : 3) : (selected ? 1 : 0);
    }
}

void SoldierDetailScreen::ShowSide(int side) {
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < kIconSlots; ++i) {
            HG_UI::Gadget* icon = groupIcons[s][i].Get();
            if (!icon) continue;
            if (s == side) {
                screens::Enable(*icon);
                icon->hidden = 0;
            } else {
                // Hiding goes together with disabling, because the other side's icons lie in the
                // same places and should not take the clicks.
                screens::Disable(*icon);
                icon->hidden = 1;
            }
        }
    for (int i = 0; i < kIconSlots; ++i) SetIconState(i, false);
}

void SoldierDetailScreen::SelectIcon(int slot) {
    const int side = ShownSide();
    if (side < 0 || side > 1 || slot < 0 || slot >= kIconSlots) return;
    // Returns before anything has changed, so an empty slot leaves the current selection in place.
    if (groupIconGroups[side][slot] < 0 || !groupIcons[side][slot]) return;
    // The old icon is unmarked before the new one is marked, so picking the same icon again leaves
    // it selected.
    if (selectedIcon >= 0) SetIconState(selectedIcon, false);
    SetIconState(slot, true);
    selectedIcon = slot;
    selectedGroup = groupIconGroups[side][slot];
    const full_group* g = battle_view().Group(selectedGroup);
    selectedType = g ? g->type_row : -1;
    // The scroll positions belonged to the previous group. They are reset before BuildRoster,
    // which reads rosterScroll.
    rosterScroll = weaponScroll = 0;
    BuildRoster();
    ShowDetails(selectedType);
}

void SoldierDetailScreen::ShowDetails(int type) {
    // The cast relies on the four ids from kTypeName on holding the text fields made in Open.
    auto field = [this](int i) { return static_cast<HG_UI::TextEdit*>(GetGadget(unsigned(kTypeName + i))); };
    const int32_t* row = TypeRow(type);
    if (!row) {
        GetGadget(kThumbnail)->state = 0;
        for (int i = 0; i < 4; ++i) field(i)->SetText("", true);
        return;
    }
    // Nation 0 shows the star and 11 the cross; another value leaves the emblem as it was.
    if (row[group_word::kNation] == 0) GetGadget(kNationEmblem)->state = 0;
    else if (row[group_word::kNation] == 11) GetGadget(kNationEmblem)->state = 1;
    const int code = row[group_word::kCode];
    // An index into kFormationEmblems: code 12002 gives 5, the SS emblem. With -1, for an unlisted
    // code, the emblem is not changed.
    int formation = -1;
    if (code == 1000 || code == 1001) formation = 0;
    else if (code == 1002) formation = 1;
    else if (code == 1003) formation = 2;
    else if (code == 12000 || code == 12001) formation = 3;
    else if (code == 12002 || code == 12003) formation = 5;
    else if (code == 12004 || code == 12005) formation = 6;
    if (formation >= 0) GetGadget(kFormationEmblem)->state = formation;
    auto slot = thumbnailSlots.find(type);
    GetGadget(kThumbnail)->state = slot == thumbnailSlots.end() ? 0 : slot->second;
    field(0)->SetText(Group_data_base::get_name(type), true);
    field(1)->SetText(Group_data_base::get_second_name(type), true);
    field(2)->SetText(std::to_string(row[kSizeWord]), true);
    field(3)->SetText(row_text(row, group_word::kTextByte, 499), true);
    // A longer text may have been scrolled further down, so the new one starts at its top.
    field(3)->SetFirstLine(0);
}

void SoldierDetailScreen::BuildRoster() {
    // Rows and weapons are cleared before the group is looked up, so a missing group leaves an
    // empty roster.
    std::fill(std::begin(rowUnits), std::end(rowUnits), -1);
    std::fill(std::begin(rowRanks), std::end(rowRanks), 0);
    weaponList.clear();
    rosterCount = 0;
    const full_group* g = battle_view().Group(selectedGroup);
    if (!g) return;
    const int side = ShownSide();
    const int32_t* type = TypeRow(g->type_row);
    const int formation = type ? type[group_word::kCode] : 0;
    int position = 0, row = 0;
    g->for_each_unit([&](const soldier& man) {
        // Inside the lambda, return skips this unit and the walk goes on. Kinds 1 to 3 are neither
        // counted nor shown.
        if (man.kind >= 1 && man.kind <= 3) return;
        // Counts the men outside the visible rows too, since HandleInput takes its scroll limit
        // from this number.
        ++rosterCount;
        // position must advance for skipped men as well, so its test comes first. With
        // rosterScroll 2, positions 0 and 1 are passed over and the third man lands in row 0.
        if (position++ < rosterScroll || row >= kRows || man.side != side) return;
        rowUnits[row] = man.index;
        rowRanks[row] = RankSlot(side, formation, man.facts.rank);
        ++row;
    });
    // A second walk over the whole group, so the weapon totals do not depend on which rows are
    // visible.
    g->for_each_unit([&](const soldier& man) {
        for (int slot = 0; slot <= 3; ++slot) {
            const int w = shown_weapon_row(man, slot);
            if (w < 0) continue;
            const int count = WeaponCount(man, slot);
            if (count <= 0) continue;
            auto found = weaponList.find(w);
            if (found != weaponList.end()) {
                // Men with the same weapon row share an entry: counts of 1 and 2 become 3.
                found->second.count += count;
                continue;
            }
            WeaponEntry entry;
            if (slot == 3) {
                entry.picture = defaultWeaponPictures[side == 1 ? 1 : 0];
            } else {
                auto picture = weaponPictures.find(WeaponPictureId(w));
                // A weapon whose picture was not loaded is left out of the list.
                if (picture == weaponPictures.end()) continue;
                entry.picture = picture->second;
            }
            entry.count = count;
            weaponList[w] = entry;
        }
    });
}

void SoldierDetailScreen::AwardRow(int row) {
    HG_Battle::CPlayerManager* players = Players();
    HG_Net::SessionManager* session = Session();
    const scenario* s = battle_view().Scenario();
    // Awards are limited to the local player's own view, and medalType 0, the one the screen opens
    // with, cannot be given by hand.
    if (!players || !s || shownPlayer != players->GetLocalPlayerIndex() || medalType <= 0) return;
    // The man the row shows; an empty row awards nothing.
    const int unit = RowUnit(row);
    const soldier* man = battle_view().Unit(unit);
    if (!man || man->side < 0 || man->side > 1) return;
    // medalType counts up where the award kinds count down: type 1 is kind 4 and type 5 is kind 0.
    const int kind = 5 - medalType;
    if (s->get_medals_left(man->side, kind) < 1) return;
    award_medal(man->side, unit, kind, true);
    // In a session the award made here is also queued as a message; without a session it ends with
    // the local change.
    if (session) session->Enqueue(new HG_Net::MedalData(players->GetLocalPlayerIndex(), unit, kind));
}

bool SoldierDetailScreen::HandleInput(float seconds) {
    // Input waits for the fades, and once leaving has begun a second click on Back cannot restart
    // the timer.
    if (IsFading() || leaveTarget >= 0) return false;
    // The base class handles the input first, so that the click flags read below belong to this
    // tick.
    const bool result = GameWindowClass::HandleInput(seconds);
    HG_Battle::CPlayerManager* players = Players();
    auto clicked = [this](unsigned i) { return screens::Clicked(*this, i); };
    if (clicked(kSideSwitch) && players) {
        const int other = HG_Battle::GetOtherSide(ShownSide());
        const int player = players->FindPlayerBySide(other);
        // With no player on the other side, the same side is simply built again.
        if (player >= 0) shownPlayer = player;
        rosterScroll = 0;
        medalType = 0;
        if (selectedIcon >= 0) {
            // Both sides are reset directly, because SetIconState reaches only the shown side and
            // that may just have changed.
            for (int s = 0; s < 2; ++s)
                if (groupIcons[s][selectedIcon]) groupIcons[s][selectedIcon]->state = 0;
        }
        selectedIcon = -1;
        ShowSide(ShownSide());
        SelectIcon(0);
    }
    if (clicked(kBack)) {
        leaveTarget = 1;
        // Slightly longer than the 0.4 fade, so the screen changes after the picture has faded
        // out.
        leaveTimer = 0.45f;
        StartFade(true, 0.4f);
    }
    // The choice wraps at both ends: going down from 0 leads to the last type.
    if (clicked(kMedalDown)) medalType = medalType == 0 ? kMedalTypes - 1 : medalType - 1;
    if (clicked(kMedalUp)) medalType = medalType == kMedalTypes - 1 ? 0 : medalType + 1;
    if (clicked(kRosterUp) && rosterScroll >= 1) {
        --rosterScroll;
        BuildRoster();
    }
    // Stops once the last man is in the bottom row: with two men more than kRows, the scroll ends
    // at 2.
    if (clicked(kRosterDown) && rosterScroll < rosterCount - kRows) {
        ++rosterScroll;
        BuildRoster();
    }
    if (auto* text = static_cast<HG_UI::TextEdit*>(GetGadget(kDescription))) {
        if (clicked(kTextUp) && text->GetFirstLine() > 0) text->SetFirstLine(text->GetFirstLine() - 1);
        if (clicked(kTextDown) && text->GetFirstLine() < text->GetLineCount() - text->GetVisibleLineCount())
            text->SetFirstLine(text->GetFirstLine() + 1);
    }
    if (clicked(kWeaponsUp) && weaponScroll > 0) --weaponScroll;
    // size() is unsigned, so without the cast a list shorter than kWeaponRows would wrap to a huge
    // limit and allow scrolling.
    if (clicked(kWeaponsDown) && weaponScroll < int(weaponList.size()) - kWeaponRows) ++weaponScroll;
    const int side = ShownSide();
    if (side == 0 || side == 1) {
        for (int i = 0; i < kIconSlots && groupIconGroups[side][i] >= 0; ++i)
            if (groupIcons[side][i] && groupIcons[side][i]->left_clicked) SelectIcon(i);
    }
    for (int row = 0; row < kRows; ++row)
        if (clicked(unsigned(kFirstRow + row))) AwardRow(row);
    return result;
}

void SoldierDetailScreen::Update(float seconds) {
    GameWindowClass::Update(seconds);
    leaveTimer -= seconds;
    // The timer runs down whether or not the player is leaving, so leaveTarget has to be tested
    // with it.
    if (leaveTarget == 1 && leaveTimer <= 0.0f) {
        // Popping before pushing replaces this screen instead of stacking the debriefing on top of
        // it.
        screens::PopScreen();
        screens::PushScreen(&g_debriefing_screen);
    }
}

float SoldierDetailScreen::NameScale(const HG_Util::Font& font, const std::string& name) {
    const float width = font.MeasureText(name, 1.0f);
    // Half a pixel spare: the scaled width must not round back over the room.
    return width > float(kNameRoom) ? (float(kNameRoom) - 0.5f) / width : 1.0f;
}

void SoldierDetailScreen::Render() {
    GameWindowClass::Render();
    const int side = ShownSide();
    const bool known_side = side == 0 || side == 1;
    // The side must be known first, as -1 would put the index below the array.
    if (known_side) DrawPicture(medalPictures[side * 6 + medalType].Get(), kMedalRect);
    HG_Util::Font* font = titleFont.Get();
    if (font) {
        // Set once before the text below, which is all drawn black with this font.
        font->red = font->green = font->blue = 0;
        font->alpha = 255;
    }
    for (int k = 0; k < kRows; ++k) {
        const soldier* man = battle_view().Unit(rowUnits[k]);
        // An unfilled row, or a man who can no longer be found, draws nothing.
        if (!man) continue;
        const int y = kRowTop + kRowStep * k;
        DrawPicture(rowPicture.Get(), Rect{163, y, 898, y + 26});
        if (rowRanks[k] > 0) DrawPicture(rankPictures[rowRanks[k]].Get(), Rect{163, y, 180, y + 26});
        if (font) font->DrawText(man->name(), kNameX, y + 3, NameScale(*font, man->name()), HG_Util::Font::kLeft);
        int x = kMiniLeft;
        // Kinds run from 5 down to 0, which is the order of the picture files. x moves on only
        // after a medal is drawn, so a man with kinds 5 and 2 shows them side by side, 18 apart.
        for (int kind = 5; kind >= 0; --kind) {
            if (man->facts.awards[kind] < 1 || !known_side) continue;
            DrawPicture(miniMedalPictures[side * 6 + (5 - kind)].Get(), Rect{x, y, x + kMiniWidth, y + kMiniHeight});
            x += kMiniStep;
        }
        // Fit, wounded and down become bars of 24, 11 and 5 pixels through BarHeight; another
        // state gives no bar.
        const int condition = man->state == kFit ? 999 : man->state == kWounded ? 499 : man->state == kDown ? 249 : 0;
        const int values[7] = {condition, man->facts.skills[5], man->facts.skills[1], man->facts.skills[2],
                               man->facts.skills[3], man->facts.skills[4], man->facts.skills[6]};
        // Names the skill behind the same column of values, so both arrays must change together.
        // -1 marks the condition, which has no gain.
        const int ratings[7] = {-1, 5, 1, 2, 3, 4, 6};
        for (int c = 0; c < 7; ++c) {
            const Rect column{kBarColumns[c][0], y + 1, kBarColumns[c][1], y + 25};
            // For a lost man the icon takes the place of the third column's bar; his other columns
            // are still drawn.
            if (c == 2 && Lost(*man)) {
                DrawPicture(surrenderPicture.Get(), column);
                continue;
            }
            // Condition is green for a fit man and red otherwise, column 5 stays green, and the
            // rest show the change from the battle.
            const int* colour = c == 0 ? (man->state == kFit ? kGreen : kRed)
                                : c == 5 ? kGreen
                                         : GainColour(RatingGain(*man, ratings[c]));
            const int h = BarHeight(values[c], 24);
            if (h <= 0) continue;
            // The bar stands on the column's bottom edge: a height of 11 runs from y + 14 to y +
            // 25.
            DrawPicture(barPicture.Get(), Rect{column.left, column.bottom - h, column.right, column.bottom}, colour);
        }
        if (font) {
            const int32_t* c = man->facts.counters;
            // Totals of zero are left blank.
            if (c[0] + c[1] > 0) font->DrawText(std::to_string(c[0] + c[1]), 775, y + 10, 1.0f, HG_Util::Font::kRight);
            if (c[2] + c[3] > 0) font->DrawText(std::to_string(c[2] + c[3]), 820, y + 10, 1.0f, HG_Util::Font::kRight);
            if (c[4] > 0) font->DrawText(std::to_string(c[4]), 877, y + 10, 1.0f, HG_Util::Font::kRight);
        }
    }
    if (font) {
        const scenario* s = battle_view().Scenario();
        // Shows the stock of the medal being pointed at, or 0 when the side or the scenario is
        // unknown.
        const int left = known_side && s ? s->get_medals_left(side, 5 - medalType) : 0;
        font->DrawText(std::to_string(left), 145, 101, 0.8f, HG_Util::Font::kCentre);
        int i = 0;
        // i counts entries from the start of the list, including those scrolled past. With
        // weaponScroll 2, the third entry is drawn at 593 and the fourth at 619.
        for (auto it = weaponList.begin(); it != weaponList.end(); ++it, ++i) {
            if (i < weaponScroll) continue;
            if (i >= weaponScroll + kWeaponRows) break;
            const int y = kWeaponTop + kWeaponStep * (i - weaponScroll);
            DrawPicture(it->second.picture.Get(), Rect{655, y, 771, y + 18});
            font->DrawText(WeaponName(it->first), 776, y + 2, 0.7f, HG_Util::Font::kLeft);
            font->DrawText(std::to_string(it->second.count), 941, y + 2, 0.7f, HG_Util::Font::kRight);
        }
    }
    // Drawn last, so that the fade covers the rows and texts as well as the gadgets.
    if (IsFading()) DrawFade();
}
