// soldier_detail.h -- SoldierDetailScreen: the soldier records after a battle.
//
// For one side at a time: a row of group icons; for the chosen group its men
// with rank insignia, name, medals, condition, rating bars and battle
// counters; the group type's details and the weapons the group carries. The
// player awards his side's medals here, within its allowance: a medal type is
// chosen with two arrows and a click on a man's row gives it, on this machine
// at once and on the other through a MedalData message. The back cable
// returns to the debriefing, which opens afresh.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "ui/game_window.h"
#include "util/bitmap.h"
#include "util/font.h"
#include "util/refptr.h"

class soldier;

class SoldierDetailScreen final : public GameWindowClass {
public:
    enum Gadgets {
        kSideSwitch = 0, kBack = 1, kMedalDown = 2, kMedalUp = 3, kRosterUp = 4, kRosterDown = 5,
        kTextUp = 6, kTextDown = 7, kWeaponsUp = 8, kWeaponsDown = 9, kNationEmblem = 10,
        kFormationEmblem = 11, kThumbnail = 12, kTypeName = 13, kSecondName = 14, kSizeFigure = 15,
        kDescription = 16, kFirstRow = 17, kFirstIcon = 25
    };
    static constexpr int kRows = 8;
    static constexpr int kIconSlots = 20;
    static constexpr int kMedalTypes = 6;
    static constexpr int kRankPictures = 33;
    static constexpr int kWeaponRows = 5;
    static constexpr int kRowTop = 262, kRowStep = 26;
    // A row's name runs from x 320 to the first medal at 435.
    static constexpr int kNameX = 320, kMiniLeft = 435, kNameRoom = kMiniLeft - kNameX - 2;

    HG_SCREEN_OPERATIONS(SoldierDetailScreen);

    // Icon picture of a slot: in play 0, or 1 selected; out 3, or 2 selected.
    void SetIconState(int slot, bool selected);
    void SelectIcon(int slot);
    void ShowSide(int side);
    void BuildRoster();

    // What a row shows: the unit index, -1 for an empty row.
    int RowUnit(int row) const { return row >= 0 && row < kRows ? rowUnits[row] : -1; }
    // The rank picture slot of a man of a side in a group of a formation.
    static int RankSlot(int side, int formation_code, int rank);
    // The number of a weapon a man carries in a slot (0..3); 0 or less: none.
    static int WeaponCount(const soldier& man, int slot);
    // A bar's height in pixels of its full height for a value.
    static int BarHeight(int value, int full);
    // The scale a row's name is drawn at: 1, or less for a name that would
    // otherwise run under the medals.
    static float NameScale(const HG_Util::Font& font, const std::string& name);

    struct WeaponEntry {
        RefPtr<HG_Util::Bitmap> picture;
        int count = 0;
    };

    float leaveTimer = 1.0f;
    int32_t leaveTarget = -1;
    int32_t medalType = 0;
    int32_t shownPlayer = 0;
    RefPtr<HG_Util::Font> titleFont;
    RefPtr<HG_Util::Bitmap> rowPicture, barPicture, surrenderPicture;
    RefPtr<HG_Util::Bitmap> medalPictures[12];
    RefPtr<HG_Util::Bitmap> miniMedalPictures[12];
    RefPtr<HG_Util::Bitmap> rankPictures[kRankPictures];
    RefPtr<HG_Util::Bitmap> defaultWeaponPictures[2];
    std::map<int, RefPtr<HG_Util::Bitmap>> weaponPictures;
    std::map<int, WeaponEntry> weaponList;
    int32_t groupIconGroups[2][kIconSlots];
    RefPtr<HG_UI::Gadget> groupIcons[2][kIconSlots];
    int32_t rowUnits[kRows];
    int32_t rowRanks[kRows];
    int32_t selectedIcon = -1;
    int32_t selectedGroup = -1;
    int32_t selectedType = -1;
    int32_t rosterScroll = 0;
    int32_t rosterCount = 0;
    int32_t weaponScroll = 0;
    std::map<int, int> thumbnailSlots;

private:
    int ShownSide() const;
    void ShowDetails(int type);
    void BuildIcons();
    void BuildWeaponPictures();
    void LoadThumbnails();
    void AwardRow(int row);
};

extern SoldierDetailScreen g_soldier_detail_screen;
