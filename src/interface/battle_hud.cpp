// battle_hud.cpp -- the battle screen's panels: the group icons with their
// order symbols and lights, the twelve soldier rows, the selection that
// chooses the acting unit, and the texts, jump map and chat drawn over them.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "battle/battle_view.h"
#include "battle/databases.h"
#include "battle/group.h"
#include "battle/group_orders.h"
#include "battle/roster.h"
#include "battle/soldier.h"
#include "battle/weapons.h"
#include "interface/battle_popups.h"
#include "interface/battle_screen.h"
#include "interface/camera.h"
#include "interface/order_builder.h"
#include "net/messages.h"
#include "net/session_manager.h"
#include "platform/clock.h"
#include "platform/gfx/device.h"
#include "platform/kit/engine.h"
#include "platform/stringtable.h"
#include "ui/interface_controller.h"
#include "util/screen_quad.h"
#include "interface/battle_screen_local.h"
#include "interface/input_controller.h"

namespace {

using battle_screen_local::kPictureFlags;
// The group type's class: 0..6 and 21 and above infantry, 7 and 20 indirect
// fire, 8..16 armour, 17..19 commanders.
constexpr int kTypeClassWord = 22;
constexpr int kIconWord = 19;  // the group type's icon number
constexpr int kSlotX[6] = {12, 178, 345, 512, 679, 846};

// Two slots share a column, the even one above the odd one. Slot 5 gives column 5 / 2 = 2, so x is
// 345, and being odd it sits at y 625.
int SlotX(int slot) { return kSlotX[slot / 2]; }
int SlotY(int slot) { return slot % 2 ? 625 : 589; }

// A missing table or a row out of range gives null, so each caller tests the result before reading
// a word from it.
const int32_t* TypeRow(int row) {
    return group_type_table && row >= 0 && row < group_type_table->count ? group_type_table->rows[row] : nullptr;
}
const int32_t* WeaponRow(int row) {
    return weapon_table && row >= 0 && row < weapon_table->count ? weapon_table->rows[row] : nullptr;
}

// String-table texts, loaded once.
const char* Text(int id) {
    const char* t = platform::StringResource(id);
    // Callers append the result to a std::string, which must not be given a null pointer, so a
    // missing text becomes an empty one.
    return t ? t : "";
}

using battle_screen_local::GroupOut;
using battle_screen_local::Disable;
// Units of these kinds get no soldier row: FillSlots passes over them and SelectSoldier treats
// them as slot 0.
bool VehicleCrewKind(const soldier& u) { return u.kind >= 1 && u.kind <= 3; }

// What the soldier rows read of a man. The grenade slot's ammunition holds
// the two kinds of hand grenade (kinds 0 and 1) and the smoke grenades
// (kind 3).
bool HasGrenades(const soldier& u) { return u.ammo[kGrenadeSlot][0] > 0 || u.ammo[kGrenadeSlot][1] > 0; }
bool HasSmokeGrenades(const soldier& u) { return u.ammo[kGrenadeSlot][3] > 0; }
// An anti-tank rocket launcher (weapon ids 12027 to 12029) in a weapon slot.
bool HasPanzerfaust(const soldier& u) {
    for (int slot = 0; slot < kWeaponSlots; ++slot) {
        // An empty weapon slot is passed on as row -1, for which WeaponRow returns null, so the
        // loop simply moves to the next slot.
        const int32_t* row = WeaponRow(u.weapon_slots[slot] >= 0 ? shown_weapon_row(u, slot) : -1);
        if (row && row[weapon_word::kId] >= 12027 && row[weapon_word::kId] <= 12029) return true;
    }
    return false;
}
// The -1 for a slot without a weapon row is never stored as a picture, so WeaponPictureState turns
// it into the blank state 0.
int PictureOfSlot(const soldier& u, int slot) {
    const int32_t* row = WeaponRow(shown_weapon_row(u, slot));
    return row ? row[weapon_word::kPicture] : -1;
}
}  // namespace

// Lists the rounds left of each kind but the one shown, leaving out kinds that have run out. With
// 12, 30, 0, 4, 0 rounds and kind 1 shown, the text is "AP 12 SK 4".
std::string OtherRoundsText(const soldier& u, int slot, int shown_kind) {
    static constexpr const char* kKindNames[kAmmoKinds] = {"AP", "HE", "HT", "SK", "SC"};
    std::string text;
    if (slot < 0 || slot >= kAmmoSlots) return text;
    for (int kind = 0; kind < kAmmoKinds; ++kind) {
        if (kind == shown_kind || u.ammo[slot][kind] <= 0) continue;
        if (!text.empty()) text += " ";
        text += std::string(kKindNames[kind]) + " " + std::to_string(u.ammo[slot][kind]);
    }
    return text;
}

int CardWeaponSlot(const soldier& u) {
    const int active = u.get_active_weapon_slot();
    if (active >= 0 && active < kWeaponSlots) return active;
    // A throw or bare hands: the card keeps the weapon he carries.
    for (int slot = 0; slot < kWeaponSlots; ++slot)
        if (shown_weapon_row(u, slot) >= 0) return slot;
    // With no weapon in any slot the active value goes back as it came, possibly outside the
    // weapon slots. Rounds and OtherRoundsText check their slot for this reason.
    return active;
}

namespace {

// The panel clock's colon; the minutes end there.
constexpr int kClockColonX = 195;

// The chosen ammunition when set, else the current one.
int AmmunitionType(const soldier& u) {
    // A negative kind means that none is set. When neither field holds one the answer is kind 0,
    // so the result is never negative.
    if (u.forced_kind >= 0) return u.forced_kind;
    if (u.ammo_kind >= 0) return u.ammo_kind;
    return 0;
}
// A slot or kind outside the ammunition array counts as no rounds instead of reading past its end.
int Rounds(const soldier& u, int slot, int kind) {
    return slot >= 0 && slot < kAmmoSlots && kind >= 0 && kind < kAmmoKinds ? u.ammo[slot][kind] : 0;
}

// The local player's support of a kind: artillery kinds 0..3, naval 4, air 5..8.
bool HasSupportKinds(int player, int first, int last) {
    const scenario* s = battle_view().Scenario();
    // The support counts exist for players 0 and 1 alone; any other player, or no scenario, has no
    // support.
    if (!s || player < 0 || player > 1) return false;
    for (int k = first; k <= last; ++k)
        if (s->support[player][k] > 0) return true;
    return false;
}

void SetGadgetState(HG_UI::Gadget* g, int state) {
    if (g) g->state = state;
}

// The common base of the panel's pictures. State 0 is the blank one for all of them except the
// group icons, because the builders give the others bitmaps from state 1 up.
RefPtr<HG_UI::Gadget> StateGadget(int left, int top, int width, int height) {
    RefPtr<HG_UI::Gadget> g = new HG_UI::Gadget;
    const HG_Util::Rect r{left, top, left + width, top + height};
    g->SetRect(&r);
    g->manual_state = 1;
    g->state = 0;
    return g;
}

}  // namespace

bool LocalPlayerHasSupport(int player, int button) {
    // The buttons run artillery, air, naval while the support kinds run artillery, naval, air, so
    // the last two ranges are swapped. Both ends of a range are included: button 2 looks at kind 4
    // alone.
    static constexpr int kKinds[3][2] = {{0, 3}, {5, 8}, {4, 4}};
    return button >= 0 && button < 3 && HasSupportKinds(player, kKinds[button][0], kKinds[button][1]);
}

// ---------------------------------------------------------------- building

void InGameScreen::BuildGroupPanel() {
    icon_count_ = 0;
    // -1 marks an icon without a group. SelectGroupIcon refuses such an icon, and nothing from an
    // earlier build may remain here.
    for (int& g : icon_group) g = -1;
    if (const scenario* s = battle_view().Scenario()) {
        for (const full_group* g = s->group_list; g && icon_count_ < kIcons; g = g->next) {
            // Icons go to the local side's groups in list order until kIcons are used. A local
            // side other than 0 or 1 gets none.
            if (g->side != LocalSide() || (LocalSide() != 0 && LocalSide() != 1)) continue;
            const int i = icon_count_++;
            // The index is kept, not the pointer, and RefreshPanel looks the group up again
            // through the battle view on each call.
            icon_group[i] = g->index;
            const int32_t* type = TypeRow(g->type_row);
            // Side 0 with icon number 7 gives "USGroupIcons\7", to which the suffixes below are
            // added. A group whose type has no row uses number 0.
            const std::string base =
                std::string(LocalSide() == 0 ? "USGroupIcons\\" : "GEGroupIcons\\") + std::to_string(type ? type[kIconWord] : 0);
            group_icons[i] = StateGadget(23 + 50 * i, 664, 44, 29);
            // The order is the state number that RefreshPanel sets: 0 plain, 1 selected, 2 out, 3
            // out and selected. Reordering the suffixes would show the wrong picture.
            const char* suffix[4] = {".bmp", "_Y.bmp", "_R.bmp", "_B.bmp"};
            for (int s = 0; s < 4; ++s) group_icons[i]->SetBitmap(s, base + suffix[s], kPictureFlags);
            // Ids are handed out in the order of building, so a gadget added earlier shifts the
            // ids of those built after it.
            SetGadget(group_icons[i].Get(), next_gadget_id++);
        }
    }
    // The position in this table is the gadget's state. RefreshPanel translates a group's order
    // type into it, so the two must change together.
    static const char* const kOrderIcons[7] = {nullptr, "Gizmos\\assault_icon.bmp", "Gizmos\\march_icon.bmp",
                                               "Gizmos\\caution_icon.bmp", "Gizmos\\defend_icon.bmp",
                                               "Gizmos\\fire_icon.bmp", "Gizmos\\smoke_icon.bmp"};
    // States 3 and 6 share one picture. The strength lights use only the first three pictures, for
    // full, reduced and no strength.
    static const char* const kLights[7] = {nullptr, "Gizmos\\status_light_g.bmp", "Gizmos\\status_light_y.bmp",
                                           "Gizmos\\status_light_b.bmp", "Gizmos\\status_light_r.bmp",
                                           "Gizmos\\status_light_w.bmp", "Gizmos\\status_light_b.bmp"};
    // The full set is built whatever the number of groups. RefreshPanel touches only the first
    // icon_count_ of them, so the rest stay blank.
    for (int i = 0; i < kIcons; ++i) {
        order_icons[i] = StateGadget(15 + 50 * i, 694, 27, 18);
        for (int s = 1; s < 7; ++s) order_icons[i]->SetBitmap(s, kOrderIcons[s], kPictureFlags);
        status_lights[i] = StateGadget(15 + 50 * i, 685, 44, 6);
        for (int s = 1; s < 7; ++s) status_lights[i]->SetBitmap(s, kLights[s], kPictureFlags);
        strength_lights[i] = StateGadget(15 + 50 * i, 726, 44, 6);
        for (int s = 1; s < 4; ++s) strength_lights[i]->SetBitmap(s, kLights[s], kPictureFlags);
        for (HG_UI::Gadget* g : {order_icons[i].Get(), status_lights[i].Get(), strength_lights[i].Get()}) {
            g->enabled = 0;  // pictures only: clicks go to the icons
            SetGadget(g, next_gadget_id++);
        }
    }
}

void InGameScreen::BuildSoldierRows() {
    static const char* const kMoralePictures[9] = {nullptr, "Gizmos\\D-blue_M.bmp", "Gizmos\\L-blue_M.bmp",
                                           "Gizmos\\D-green_M.bmp", "Gizmos\\L-green_M.bmp", "Gizmos\\yellow_M.bmp",
                                           "Gizmos\\orange_M.bmp", "Gizmos\\red_M.bmp", "Gizmos\\black_M.bmp"};
    static const char* const kHealthPictures[5] = {nullptr, "Gizmos\\green_health.bmp", "Gizmos\\orange_health.bmp",
                                           "Gizmos\\red_health.bmp", "Gizmos\\black_health.bmp"};
    static const char* const kAmmoPictures[6] = {nullptr, "Gizmos\\AP.bmp", "Gizmos\\HE.bmp", "Gizmos\\HT.bmp",
                                         "Gizmos\\SK.bmp", "Gizmos\\SC.bmp"};
    for (int slot = 0; slot < kSlots; ++slot) {
        const int x = SlotX(slot), y = SlotY(slot);
        indicators[kMorale][slot] = StateGadget(x, y, 10, 17);
        for (int s = 1; s < 9; ++s) indicators[kMorale][slot]->SetBitmap(s, kMoralePictures[s], kPictureFlags);
        indicators[kHealth][slot] = StateGadget(x, y + 17, 10, 17);
        for (int s = 1; s < 5; ++s) indicators[kHealth][slot]->SetBitmap(s, kHealthPictures[s], kPictureFlags);
        indicators[kGrenade][slot] = StateGadget(x + 140, y + 1, 12, 18);
        // Only side 1 gets its own grenade picture; any other local side is given the US one.
        indicators[kGrenade][slot]->SetBitmap(1, LocalSide() == 1 ? "Gizmos\\GE_Grenade.bmp" : "Gizmos\\US_Grenade.bmp", kPictureFlags);
        indicators[kSmokeGrenade][slot] = StateGadget(x + 154, y + 1, 11, 18);
        indicators[kSmokeGrenade][slot]->SetBitmap(1, "Gizmos\\Smoke_Grenade.bmp", kPictureFlags);
        indicators[kAntiTank][slot] = StateGadget(x + 121, y + 1, 16, 17);
        indicators[kAntiTank][slot]->SetBitmap(1, "Gizmos\\Panzerfaust.bmp", kPictureFlags);
        // This gadget has no bitmaps yet. They are added at the end of the method, once the
        // weapons the side carries are known.
        indicators[kWeaponPicture][slot] = StateGadget(x + 9, y + 8, 116, 18);
        indicators[kAmmunition][slot] = StateGadget(x + 122, y + 18, 17, 8);
        for (int s = 1; s < 6; ++s) indicators[kAmmunition][slot]->SetBitmap(s, kAmmoPictures[s], kPictureFlags);
        for (int k = 0; k < kIndicators; ++k) {
            indicators[k][slot]->enabled = 0;  // pictures only: clicks go to the slot
            SetGadget(indicators[k][slot].Get(), next_gadget_id++);
        }
    }
    // One weapon picture state for each picture number the local side
    // carries now; a weapon picked up later has none.
    weapon_picture_states.clear();
    for (int i = 0; i < kBattleRecords; ++i) {
        const soldier* u = battle_view().Unit(i);
        if (!u || u->side != LocalSide()) continue;
        for (int slot = 0; slot < kWeaponSlots; ++slot) {
            if (u->weapon_slots[slot] < 0) continue;
            const int picture = PictureOfSlot(*u, slot);
            // A picture already numbered is skipped, so two men with the same weapon share one
            // state and its bitmaps are set only once.
            if (picture < 0 || weapon_picture_states.count(picture)) continue;
            // Numbers start at 1 because 0 is the blank state: the first picture found gets 1, the
            // third different one gets 3.
            const int state = int(weapon_picture_states.size()) + 1;
            weapon_picture_states[picture] = state;
            const std::string file = "Guns\\" + std::to_string(picture) + ".bmp";
            // Each slot's gadget gets the same picture under the same state number, so one lookup
            // in WeaponPictureState serves whichever card the man is on.
            for (int s = 0; s < kSlots; ++s) indicators[kWeaponPicture][s]->SetBitmap(state, file, kPictureFlags);
        }
    }
}

// A picture that was not numbered at build time gives 0, which leaves the card's weapon picture
// blank.
int InGameScreen::WeaponPictureState(int picture) const {
    auto it = weapon_picture_states.find(picture);
    return it == weapon_picture_states.end() ? 0 : it->second;
}

// ---------------------------------------------------------------- selection

const soldier* InGameScreen::ActingUnit() const {
    const full_group* g = selected_group;
    if (!g) return nullptr;
    const int32_t* type = TypeRow(g->type_row);
    // A group whose type has no row is treated as class 0, so the selected man can act for it.
    const int type_class = type ? type[kTypeClassWord] : 0;
    if (type_class < 8 || type_class == 17) {
        if (selected_soldier && selected_soldier->fit_or_wounded()) return selected_soldier;
        for (int slot = 0; slot < kSlots; ++slot) {
            const soldier* u = slot_unit[slot] >= 0 ? battle_view().Unit(slot_unit[slot]) : nullptr;
            if (u && u->fit_or_wounded()) return u;
        }
        // With nobody fit or wounded the selected man is returned all the same, and he may be
        // null. Callers test him before they open the orders menu.
        return selected_soldier;
    }
    return g->first_unit;
}

// The input controller and the orders menu each keep their own copy of the acting unit. Call this
// after changing the selected group or soldier, or the two go on with the former one.
void InGameScreen::ApplyActingUnitRule() {
    const soldier* acting = ActingUnit();
    if (g_input_controller) g_input_controller->SetSelectedUnit(acting);
    g_orders_menu.acting_unit = acting;
}

void InGameScreen::FollowActingUnit() {
    // The input controller's unit comes first; ActingUnit is worked out only when there is no
    // controller. The unit can be null here.
    const soldier* acting = g_input_controller ? g_input_controller->GetSelectedUnit() : ActingUnit();
    BattleCamera().Follow(acting);
}

bool InGameScreen::OrdersMenuOnTop() const {
    return g_interface_controller && g_interface_controller->Top() == &g_orders_menu;
}

void InGameScreen::PushOrdersMenu() {
    // The test keeps a second click from stacking the menu on top of itself.
    if (!OrdersMenuOnTop() && g_interface_controller) g_interface_controller->Push(&g_orders_menu, 0);
}

// Rebuilds the twelve rows from selected_group, so that pointer must be set first. With no group
// the rows are left empty, which is how DeselectGroup clears them.
void InGameScreen::FillSlots() {
    for (int slot = 0; slot < kSlots; ++slot) {
        slot_unit[slot] = -1;
        row_texts[slot].clear();
    }
    int n = 0;
    if (selected_group) {
        // Follows the group's own chain of units and stops when the slots are full, so a
        // thirteenth man gets no row.
        for (const soldier* u = selected_group->first_unit; u && n < kSlots; u = u->next(kGroupLink)) {
            // A skipped unit does not use up a slot: n grows only for men who are shown, which
            // keeps the filled slots together at the front.
            if (VehicleCrewKind(*u) || u->side != LocalSide()) continue;
            slot_unit[n] = u->index;
            const int rank = u->facts.rank;
            // Each side has eight rank texts: 28 to 35 for side 0 and 36 to 43 for side 1. Rank 3
            // on side 1 gives 28 + 8 + 3 = 39. A rank outside 0 to 7 shows no abbreviation.
            const char* abbreviation = rank >= 0 && rank <= 7 ? Text(28 + 8 * (u->side == 1 ? 1 : 0) + rank) : "";
            row_texts[n] = std::string(abbreviation) + " " + u->name();
            ++n;
        }
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!slot_gadgets[slot]) continue;
        slot_gadgets[slot]->enabled = slot_unit[slot] >= 0;
        // A slot that has just become empty also drops its click mark, which belonged to the man
        // shown there before.
        if (slot_unit[slot] < 0) slot_gadgets[slot]->left_clicked = 0;
    }
}

// Pass a real unit index: empty slots hold -1, so asking for -1 would find the first empty slot.
int InGameScreen::SlotOfUnit(int unit_index) const {
    for (int slot = 0; slot < kSlots; ++slot)
        if (slot_unit[slot] == unit_index) return slot;
    return -1;
}

void InGameScreen::SelectGroupIcon(int icon) {
    if (icon < 0 || icon >= kIcons || icon_group[icon] < 0) return;
    const full_group* g = battle_view().Group(icon_group[icon]);
    if (!g) return;
    // Set even when the icon is already selected, so the pointer is the one the battle view gives
    // now.
    selected_group = g;
    // An order still being built belongs to the earlier selection, so it is dropped before the
    // selection changes.
    if (g_order_builder) g_order_builder->Cancel();
    if (icon == selected_icon) {
        // On a second click the camera normally goes to the acting unit. It stays put when the
        // orders menu is due to open instead, which OnGroupIconClicked does after this returns.
        if (!GroupOut(g) && g_options && g_options->auto_orders_menu && !OrdersMenuOnTop()) return;
        FollowActingUnit();
        return;
    }
    selected_icon = icon;
    group_name = Group_data_base::get_name(g->type_row);
    group_subtitle = Group_data_base::get_second_name(g->type_row);
    FillSlots();
    // The first man is the fallback, and the loop below replaces him with the first who is fit or
    // wounded. If slot 0 holds a dead man and slot 1 a wounded one, slot 1 is selected.
    selected_slot = 0;
    selected_soldier = slot_unit[0] >= 0 ? battle_view().Unit(slot_unit[0]) : nullptr;
    for (int slot = 0; slot < kSlots; ++slot) {
        const soldier* u = slot_unit[slot] >= 0 ? battle_view().Unit(slot_unit[slot]) : nullptr;
        if (u && u->fit_or_wounded()) {
            selected_slot = slot;
            selected_soldier = u;
            break;
        }
    }
    // Comes last because ActingUnit reads the group, the slots and the soldier set above.
    ApplyActingUnitRule();
}

void InGameScreen::DeselectGroup() {
    if (selected_icon < 0) return;
    selected_icon = -1;
    // Cleared before FillSlots, which would otherwise fill the rows again from the old group.
    selected_group = nullptr;
    group_name.clear();
    group_subtitle.clear();
    FillSlots();
    selected_slot = -1;
    selected_soldier = nullptr;
}

// A group that has no icon clears the selection instead of leaving the previous group selected.
void InGameScreen::SelectGroupByIndex(int group_index) {
    for (int i = 0; i < icon_count_; ++i) {
        if (icon_group[i] == group_index) {
            SelectGroupIcon(i);
            return;
        }
    }
    DeselectGroup();
}

void InGameScreen::OnGroupIconClicked(int icon) {
    SelectGroupIcon(icon);
    // SelectGroupIcon returns without a word when it refuses an icon, so the selection is compared
    // to learn whether it took. A group that is out gets no menu.
    if (selected_icon != icon || GroupOut(selected_group)) return;
    if (g_options && g_options->auto_orders_menu) PushOrdersMenu();
}

void InGameScreen::OnSoldierSlotClicked(int slot) {
    if (slot < 0 || slot >= kSlots || slot_unit[slot] < 0) return;
    const soldier* u = battle_view().Unit(slot_unit[slot]);
    if (!u) return;
    if (g_order_builder) g_order_builder->Cancel();
    const bool auto_menu = g_options && g_options->auto_orders_menu;
    // A second click on the same man moves the camera only if it cannot open the menu: he is
    // unfit, the option is off, or the menu is already on top. Otherwise it falls through and
    // opens the menu.
    if (slot == selected_slot && (!u->fit_or_wounded() || !auto_menu || OrdersMenuOnTop())) {
        FollowActingUnit();
        return;
    }
    selected_slot = slot;
    selected_soldier = u;
    ApplyActingUnitRule();
    // The acting unit need not be the man clicked. After a click on a dead man it can be a fit
    // comrade, and his state decides whether the menu opens.
    const soldier* acting = g_input_controller ? g_input_controller->GetSelectedUnit() : ActingUnit();
    if (acting && acting->fit_or_wounded() && auto_menu) PushOrdersMenu();
}

// Selects a man by his index in the battle, and his group with him. Unlike a click on his row, it
// works for units that no slot shows.
void InGameScreen::SelectSoldier(int unit_index) {
    if (unit_index < 0 || unit_index >= kBattleRecords) return;
    const soldier* u = battle_view().Unit(unit_index);
    if (!u) return;
    if (g_order_builder) g_order_builder->Cancel();
    int icon = -1;
    for (int i = 0; i < icon_count_; ++i)
        if (icon_group[i] == u->group) icon = i;
    // A group beyond the twentieth has no icon: its men are not selected.
    if (icon < 0) return;
    // Remembered before SelectGroupIcon, which picks a slot of its own. The comparison further
    // down needs the selection as it was before the call.
    const int old_icon = selected_icon, old_slot = selected_slot;
    // Skipped for the group already selected, because SelectGroupIcon would take that as a second
    // click and could move the camera.
    if (icon != selected_icon) SelectGroupIcon(icon);
    // A man no slot shows (a vehicle's later units, a thirteenth man) is
    // selected with his group, without a slot frame.
    const int slot = VehicleCrewKind(*u) ? 0 : SlotOfUnit(u->index);
    if (icon != old_icon || slot != old_slot) {
        selected_slot = slot;
        // For a vehicle's crew the slot is 0, but crews fill no slots. When slot 0 is empty the
        // unit asked for is selected himself.
        selected_soldier = slot >= 0 && slot_unit[slot] >= 0 ? battle_view().Unit(slot_unit[slot]) : u;
        if (slot < 0) selected_soldier = u;
    }
    ApplyActingUnitRule();
    const soldier* acting = g_input_controller ? g_input_controller->GetSelectedUnit() : ActingUnit();
    if (acting && acting->fit_or_wounded() && g_options && g_options->auto_orders_menu) PushOrdersMenu();
}

// ---------------------------------------------------------------- refresh

void InGameScreen::RefreshPanel() {
    // The group icons, out and selected.
    for (int i = 0; i < icon_count_; ++i) {
        const full_group* g = battle_view().Group(icon_group[i]);
        // GroupOut and the selection combine into the four icon states. An out group that is
        // selected takes state 3, one merely out takes 2.
        const bool out = GroupOut(g), selected = i == selected_icon;
        SetGadgetState(group_icons[i].Get(), out ? (selected ? 3 : 2) : (selected ? 1 : 0));
    }
    // The support buttons the player still has. A group that is out has its
    // builds cancelled on their first tick, so while one is selected they
    // are dark rather than taking clicks that come to nothing.
    HG_Net::SessionManager* session = Session();
    // Without a session the support buttons are judged for player 0.
    const int player = session ? session->LocalPlayer() : 0;
    for (int k = 0; k < 3; ++k) {
        HG_UI::Gadget* b = GetGadget(unsigned(kArtilleryButton + k));
        if (!b) continue;
        const bool usable = LocalPlayerHasSupport(player, k) && !GroupOut(selected_group);
        // Acts only when the button's state has to change, so a button that is already right is
        // left alone on each refresh.
        if (b->enabled && !usable) Disable(*b);
        else if (!b->enabled && usable) b->enabled = 1;
    }
    // Each group's order and state on its icon.
    for (int i = 0; i < icon_count_; ++i) {
        const full_group* g = battle_view().Group(icon_group[i]);
        if (!g) continue;
        int order = 0;
        // The order types do not follow the icon order: type 4 shows icon 6, types 5 and 6 share
        // icon 5, and the first four move up by one. An unknown type leaves the icon blank.
        switch (g->shown_order_type()) {
            case 0: order = 1; break;
            case 1: order = 2; break;
            case 2: order = 3; break;
            case 3: order = 4; break;
            case 4: order = 6; break;
            case 5: case 6: order = 5; break;
            default: order = 0; break;
        }
        SetGadgetState(order_icons[i].Get(), order);
        int status;
        // The equality matters for a group whose base value is 0: it has lost nothing, so its
        // light still follows its orders and does not show it as out.
        if (g->strength_value == g->base_value || g->strength_value > 0) {
            switch (g->orders.state) {
                case 0: status = 1; break;
                case 1: status = 2; break;
                case 2: status = 4; break;
                case 4: status = 5; break;
                // Order state 3 and any value not listed share light 3.
                default: status = 3; break;
            }
        } else {
            // Reached only by a group with no strength left. Out state 2 gives light 5, any other
            // gives light 6.
            status = g->out_state == 2 ? 5 : 6;
        }
        SetGadgetState(status_lights[i].Get(), status);
        // With a base value of 100, a strength of 100 gives light 1, 40 gives 2 and 0 gives 3. The
        // comparison with the base comes first, so a group with 0 of 0 still shows as full.
        const int strength = g->strength_value >= g->base_value ? 1 : (g->strength_value <= 0 ? 3 : 2);
        SetGadgetState(strength_lights[i].Get(), strength);
    }
    // Each soldier slot's indicators.
    for (int slot = 0; slot < kSlots; ++slot) {
        const soldier* u = slot_unit[slot] >= 0 ? battle_view().Unit(slot_unit[slot]) : nullptr;
        if (!u) {
            // An empty slot has its indicators blanked, or those of the man who was last shown
            // there would stay.
            for (int k = 0; k < kIndicators; ++k) SetGadgetState(indicators[k][slot].Get(), 0);
            continue;
        }
        // Morale states 0 to 6 move up by one because 0 is blank, so morale 4 shows picture 5. A
        // dead man shows picture 8 whatever his morale was.
        const int morale = u->state == kDead ? 8 : (u->morale_state >= 0 && u->morale_state <= 6 ? u->morale_state + 1 : 0);
        SetGadgetState(indicators[kMorale][slot].Get(), morale);
        // The soldier's state is itself the picture number when it lies in 1 to 4; any other value
        // shows none.
        SetGadgetState(indicators[kHealth][slot].Get(), u->state >= 1 && u->state <= 4 ? u->state : 0);
        // The men of a group that is out fight no more: their cards show
        // no weapon, rounds or grenades, only the word that they are out.
        if (GroupOut(selected_group)) {
            for (int k : {kGrenade, kSmokeGrenade, kAntiTank, kWeaponPicture, kAmmunition})
                SetGadgetState(indicators[k][slot].Get(), 0);
            continue;
        }
        SetGadgetState(indicators[kGrenade][slot].Get(), HasGrenades(*u) ? 1 : 0);
        SetGadgetState(indicators[kSmokeGrenade][slot].Get(), HasSmokeGrenades(*u) ? 1 : 0);
        SetGadgetState(indicators[kAntiTank][slot].Get(), HasPanzerfaust(*u) ? 1 : 0);
        // CardWeaponSlot keeps his carried weapon on the card while he throws something. The
        // result is 0 when the weapon has no picture state.
        const int weapon = WeaponPictureState(PictureOfSlot(*u, CardWeaponSlot(*u)));
        SetGadgetState(indicators[kWeaponPicture][slot].Get(), weapon);
        int ammo = 0;
        // The ammunition mark goes with the weapon picture, so a card without the picture shows no
        // mark either. Kinds 0 to 4 become states 1 to 5.
        if (weapon != 0) {
            const int type = AmmunitionType(*u);
            ammo = type >= 0 && type <= 4 ? type + 1 : 0;
        }
        SetGadgetState(indicators[kAmmunition][slot].Get(), ammo);
    }
}

// ---------------------------------------------------------------- drawing

void InGameScreen::DrawHud() {
    HG_Util::Font* font = hud_font.Get();
    HG_Net::SessionManager* session = Session();
    if (font) {
        // The black set here serves the texts below as well. Anything called in between that
        // changes the colour has to put it back, as DrawOrderNotice does.
        font->red = font->green = font->blue = 0;
        font->alpha = 255;
        // The order's distance.
        if (show_distance) {
            // The fraction is cut off, not rounded: 148.7 is shown as 148.
            const std::string text = std::to_string(int(order_distance)) + " " + Text(19);
            font->DrawText(text, 511, 560, 0.5f, HG_Util::Font::kCentre);
        }
        // The word on a refused order, for a few seconds after the click.
        if (g_order_builder) DrawOrderNotice(*font);
        // The selected group's name and its men's rows.
        if (selected_icon >= 0) {
            font->DrawText(group_name, 511, 571, 0.75f, HG_Util::Font::kCentre);
            font->DrawText(group_subtitle, 511, 742, 0.75f, HG_Util::Font::kCentre);
            for (int slot = 0; slot < kSlots; ++slot) {
                const soldier* u = slot_unit[slot] >= 0 ? battle_view().Unit(slot_unit[slot]) : nullptr;
                if (!u) continue;
                const int x = SlotX(slot), y = SlotY(slot);
                if (!row_texts[slot].empty()) font->DrawText(row_texts[slot], x + 9, y - 1, 0.6f, HG_Util::Font::kLeft);
                if (GroupOut(selected_group)) {
                    font->DrawText(kCardOutText, x + 9, y + 25, 0.6f, HG_Util::Font::kLeft);
                    continue;
                }
                // The name, the rounds and the other kinds are all read for this one slot, so they
                // describe the same weapon as the picture RefreshPanel chose.
                const int active = CardWeaponSlot(*u);
                const int32_t* row = WeaponRow(shown_weapon_row(*u, active));
                // Without a weapon row the man's name stays on the card, but no weapon or rounds
                // are written.
                if (!row) continue;
                font->DrawText(row_text(row, 0, 25), x + 9, y + 25, 0.6f, HG_Util::Font::kLeft);
                const int kind = AmmunitionType(*u);
                font->DrawText(std::to_string(Rounds(*u, active, kind)), x + 140, y + 17, 0.6f, HG_Util::Font::kLeft);
                // The weapon's other rounds, so that the HE left reads
                // while smoke is the kind chosen.
                const std::string others = OtherRoundsText(*u, active, kind);
                if (!others.empty()) font->DrawText(others, x + 165, y + 25, 0.6f, HG_Util::Font::kRight);
            }
        }
        // The battle clock.
        const int seconds = session ? std::max(0, int32_t(ShownClockMs())) / 1000 : 0;
        char clock[16];
        // The minutes end where the colon starts: "0:00", not "0 :00".
        font->DrawText(std::to_string(seconds / 60), kClockColonX, 742, 0.75f, HG_Util::Font::kRight);
        std::snprintf(clock, sizeof(clock), ":%02d", seconds % 60);
        font->DrawText(clock, kClockColonX, 742, 0.75f, HG_Util::Font::kLeft);
        // The weather.
        const scenario* s = battle_view().Scenario();
        const int weather = s ? s->weather : 0;
        // Weather 0 to 4 picks texts 20 to 24; other values draw nothing.
        if (weather >= 0 && weather <= 4) font->DrawText(Text(20 + weather), 334, 742, 0.75f, HG_Util::Font::kLeft);
    }
    // Paused.
    if (session && session->Paused() && !g_briefing_pending && chat_font) {
        chat_font->red = chat_font->green = chat_font->blue = 0;
        chat_font->alpha = 255;
        chat_font->DrawText(Text(26), 462, 309, 1.5f, HG_Util::Font::kLeft);
    }
    // The jump map.
    if (g_options && g_options->show_minimap) DrawJumpMap();
    // The selected man's frame.
    if (selected_slot >= 0 && selected_slot < kSlots && slot_unit[selected_slot] >= 0 && selection_frame) {
        const int x = SlotX(selected_slot), y = SlotY(selected_slot);
        selection_frame->dest = {x - 2, y - 1, x + 167, y + 36};
        selection_frame->dirty = 1;
        selection_frame->Draw(0);
    }
}

void InGameScreen::DrawOrderNotice(HG_Util::Font& font) {
    constexpr uint32_t kNoticeShownMs = 4000;
    const std::string& notice = g_order_builder->Notice();
    // The age is counted from NoticeMs: a notice 3999 ms old is still drawn, one of 4000 ms is
    // not.
    if (notice.empty() || platform::GetClock().TimeMs() - g_order_builder->NoticeMs() >= kNoticeShownMs) return;
    // Over the battlefield just above the panel: a dark copy keeps it
    // readable on bright ground.
    font.red = font.green = font.blue = 0;
    font.DrawText(notice, 512, 537, 0.75f, HG_Util::Font::kCentre);
    font.red = 255, font.green = 80, font.blue = 50;
    font.DrawText(notice, 511, 536, 0.75f, HG_Util::Font::kCentre);
    // DrawHud goes on drawing with this same font, so the red must not be left in it.
    font.red = font.green = font.blue = 0;
}

void InGameScreen::DrawJumpMap() {
    const BattleView view = battle_view();
    const float width = view.Extents().extent_x, depth = view.Extents().extent_z;
    const scenario* s = view.Scenario();
    // Besides a missing scenario this rules out a division by zero in the two conversions below.
    if (!s || width <= 0.0f || depth <= 0.0f) return;
    // Scales a battlefield position to the map square: an x at a quarter of the width lands a
    // quarter of kJumpSize to the right of kJumpLeft. The z axis runs down the map in the same
    // way.
    auto map_x = [&](float x) { return kJumpLeft + int(std::floor(float(kJumpSize) * x / width)); };
    auto map_y = [&](float z) { return kJumpTop + int(std::floor(float(kJumpSize) * z / depth)); };
    const bool all_sides = false;  // the input code's debug switch; nothing sets it yet
    const bool third_aid = g_options && g_options->show_all_units;
    for (const full_group* g = s->group_list; g; g = g->next) {
        const bool own = g->side == LocalSide();
        // The local side's own groups are shown at any time. Others appear only after deployment,
        // and then only with the show_all_units option or at visibility 3.
        const bool shown = own || ((!g_deployment_phase || all_sides) && (third_aid || g->visibility == 3 || all_sides));
        if (!shown || GroupOut(g)) continue;
        // Blue is for the side's other groups. The selected group gets red like the enemy, and is
        // told apart by the yellow dot drawn over it later.
        HG_Util::Bitmap* dot = (own && g != selected_group) ? blue_dot.Get() : red_dot.Get();
        if (!dot) continue;
        const int x = map_x(g->centre[0]), y = map_y(g->centre[2]);
        // One bitmap serves many groups, so its rectangle is rewritten and it is marked dirty
        // before each Draw.
        dot->dest = {x, y, x + 4, y + 4};
        dot->dirty = 1;
        dot->Draw(0);
    }
    if (selected_group && yellow_dot) {
        const int x = map_x(selected_group->centre[0]), y = map_y(selected_group->centre[2]);
        // One pixel smaller than the dots above and from the same corner, so a red edge remains at
        // the right and bottom. It is drawn after the loop so that no other dot covers it.
        yellow_dot->dest = {x, y, x + 3, y + 3};
        yellow_dot->dirty = 1;
        yellow_dot->Draw(0);
    }
    const kit::V3d eye = BattleCamera().GetPosition();
    const float yaw = BattleCamera().GetOrientation().x;
    // The position stays in fractions of a pixel, unlike the dots. The yaw is turned from radians
    // to degrees and 45 is taken off: 1.5708 gives 90 - 45 = 45.
    DrawCameraArrow(float(kJumpLeft) + float(kJumpSize) * eye.x / width, float(kJumpTop) + float(kJumpSize) * eye.z / depth,
                    yaw * 57.29578f - 45.0f);
}

void InGameScreen::DrawCameraArrow(float cx, float cy, float degrees) {
    gfx::Device* dev = kit::EngineDevice();
    if (!dev || !camera_arrow || !camera_arrow->GetSurface()) return;
    HG_Util::ScreenQuadStates states(dev, HG_Util::ScreenQuadStates::kBitmap, 1);
    dev->SetTexture(0, camera_arrow->GetSurface());
    // Turned clockwise on the screen: a heading growing toward +x turns the
    // arrow from up toward the right of the map.
    const float a = degrees * 0.017453292f, c = std::cos(a), s = std::sin(a);
    // The field order has to match kFvf below: four position floats, the colour, then one pair of
    // texture coordinates.
    struct Vertex {
        float x, y, z, rhw;
        uint32_t color;
        float u, v;
    };
    // A square of 32 pixels around the origin. Turning these offsets before adding cx and cy makes
    // the arrow spin about its own centre.
    const float corners[4][2] = {{-16, -16}, {16, -16}, {-16, 16}, {16, 16}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    Vertex quad[4];
    for (int i = 0; i < 4; ++i) {
        const float x = corners[i][0], y = corners[i][1];
        // Screen y grows downward, so this turns clockwise. At 90 degrees c is 0 and s is 1, and
        // the corner (-16, -16) moves to (16, -16), from top left to top right.
        quad[i] = {cx + x * c - y * s, cy + x * s + y * c, 0.0f, 2.0f, 0xFFFFFFFFu, uv[i][0], uv[i][1]};
    }
    // Two triangles share the diagonal from corner 0 to corner 3, and both run clockwise on the
    // screen.
    static constexpr uint16_t kIndices[6] = {0, 3, 2, 0, 1, 3};
    constexpr uint32_t kFvf = gfx::fvf::kXyzRhw | gfx::fvf::kDiffuse | gfx::fvf::Tex(1);
    dev->DrawIndexedPrimitive(gfx::Primitive::TriangleList, kFvf, quad, 4, kIndices, 6);
    // Takes the arrow's texture off the device so that later drawing does not pick it up.
    dev->SetTexture(0, nullptr);
}

void InGameScreen::DrawVictoryHoldCountdown() {
    HG_Net::SessionManager* session = Session();
    const scenario* s = battle_view().Scenario();
    // Drawn only while a hold is running and the battle has not ended.
    if (!s || !s->hold_running || battle_view().PlayEnded() || !hud_font || !session) return;
    // Widened to 64 bits so that a time past the end becomes negative and is raised to 0 instead
    // of wrapping around. 95000 ms left give 95, drawn as "1" and ":35"; the last 999 ms read
    // "0:00".
    const int remaining = int(std::max<int64_t>(0, int64_t(s->hold_ends_ms) - int64_t(session->GameTimeMs())) / 1000);
    HG_Util::Font* font = hud_font.Get();
    // The HUD font keeps this colour afterwards; DrawHud sets its own black again before it
    // writes.
    font->red = 255, font->green = 30, font->blue = 50, font->alpha = 255;
    font->DrawText(std::to_string(remaining / 60), 496, 535, 1.5f, HG_Util::Font::kRight);
    char text[16];
    std::snprintf(text, sizeof(text), ":%02d", remaining % 60);
    font->DrawText(text, 496, 535, 1.5f, HG_Util::Font::kLeft);
}

// Names the remote player once a network game has been stalled for kWaitingLineAfterMs. In any
// other case the line is empty, and DrawWaitingLine draws nothing.
std::string InGameScreen::WaitingLine() const {
    HG_Net::SessionManager* session = Session();
    if (!session || !session->Networked() || !stalled_seen ||
        platform::GetClock().TimeMs() - stalled_since_ms < kWaitingLineAfterMs)
        return std::string();
    const HG_Battle::CPlayerManager& players = session->Players();
    return "Waiting for " + players.GetPlayerName(players.GetRemotePlayerIndex()).str();
}

void InGameScreen::DrawWaitingLine() {
    const std::string line = WaitingLine();
    if (line.empty() || !chat_font) return;
    HG_Util::Font& font = *chat_font;
    font.red = 255, font.green = 255, font.blue = 255, font.alpha = 255;
    font.DrawText(line, 511, 260, 1.5f, HG_Util::Font::kCentre);
}

void InGameScreen::DrawChatLog() {
    HG_Net::SessionManager* session = Session();
    HG_Util::Font* font = chat_font.Get();
    if (!session || !font) return;
    // Right of the orders menu, which is drawn over the battle screen: a
    // line from the screen's edge lay half under its top frame.
    constexpr int kLeft = OrdersMenu::kRight + 12, kWidth = 821 - kLeft;
    int y = 36;
    for (int i = 0; i < session->GetChatLogSize(); ++i) {
        const HG_Net::Chat* line = session->GetChatLogEntry(i);
        // A missing entry takes no room, because y moves on only after a line has been drawn.
        if (!line) continue;
        std::string text;
        // The colour starts as the one for other players' lines. It is replaced for lines from
        // player -1 and for the local player's own.
        uint8_t r = 249, g = 7, b = 172;
        if (line->player == -1) {
            text = std::string(Text(27)) + ": " + line->GetText().c_str();
            r = 240, g = 249, b = 7;
        } else {
            text = line->Speaker().str() + ": " + line->GetText().c_str();
            if (line->player == session->LocalPlayer()) r = 249, g = 121, b = 7;
        }
        // A dark copy a pixel down and right keeps the line readable on
        // bright ground and sky.
        font->red = font->green = font->blue = 0;
        font->alpha = 255;
        font->DrawWrappedText(text, kLeft + 1, y + 1, 1.0f, kWidth, HG_Util::Font::kLeft, 100, 0);
        font->red = r, font->green = g, font->blue = b;
        font->DrawWrappedText(text, kLeft, y, 1.0f, kWidth, HG_Util::Font::kLeft, 100, 0);
        // The step is the same however many rows the text wrapped to: the first line stands at 36,
        // the second at 86, the third at 136.
        y += 50;
    }
}
