// task_force_screen.h -- force purchase: each side's force for the battle.
//
// A scenario gives every player groups it starts with and a reserve it may
// buy from with purchase points. The player moves groups between the
// available list and the purchased list; done hands the force to the
// player manager, loads the battle and opens the battle screen in
// deployment. In a network game both machines exchange their forces, then
// load on the same turn, and wait until both have loaded.
#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "battle/group_list.h"
#include "battle/table_room.h"
#include "screens/force_lists.h"
#include "ui/game_window.h"
#include "util/font.h"

class TaskForceScreen final : public GameWindowClass {
public:
    enum Gadgets {
        kSideView, kDone, kBack, kReset, kAvailable, kAvailableUp, kAvailableDown, kPurchased, kPurchasedUp,
        kPurchasedDown, kDescriptionUp, kDescriptionDown, kNation, kFormation, kThumbnail, kName, kSecondName, kSize,
        kDescription
    };
    static constexpr int kPlayers = 3;
    static constexpr int kRows = 19;
    static constexpr int kRowTop = 141, kRowPitch = 17;

    HG_SCREEN_OPERATIONS(TaskForceScreen);

    void OnTaskForcesExchanged() { forcesExchanged = !remoteRefused; }
    void OnAllWorldsLoaded() { allLoaded = true; }
    // The other machine's force; one its player could not have made ends the
    // game as a lost connection. Sent before this screen opened (the other
    // player was quicker), it waits for the scenario's lists to be checked.
    void SetRemoteTaskForce(const HG_Battle::GroupList& available, const HG_Battle::GroupList& purchased, int points);
    void OnConnectionLost();
    // This player leaves the network game: the quit goes to the other
    // machine, and the game is left when it executes here, or after
    // kQuitWait of ticks when the other machine does not answer (a departure
    // it finds for itself).
    void QuitNetworkGame();
    static constexpr float kQuitWait = 3.0f;

    float leaveTimer = 1.0f;
    int32_t leaveTarget = -1;  // 1 the battle, 2 back
    bool forcesExchanged = false;
    bool allLoaded = false;
    // Both worlds are loaded and this machine asked for deployment: the
    // load's wait stands until the change has run on both machines, so that
    // a departure meanwhile finds this screen, not a battle, under its box.
    bool deploymentAsked = false;
    bool deploymentRan = false;
    bool abortToLobby = false;
    bool remoteRefused = false;
    // DONE has taken the force (sent to the other machine in a network
    // game): until the screen opens again no click changes the lists, the
    // points or the force, whatever box stands over the screen or not.
    bool forceSent = false;
    // A network game's BACK asks first; the next BACK leaves.
    bool leaveAsked = false;
    bool quitSent = false;
    float quitWait = 0.0f;
    // Why the battle could not start, shown once the screen before is back.
    std::string refusal;
    // Why the done button does not take the local force ("" when it does).
    std::string doneRule;
    int32_t shownPlayer = -1;
    RefPtr<HG_Util::Font> listFont;
    HG_Battle::GroupList availableLists[kPlayers];
    HG_Battle::GroupList purchasedLists[kPlayers];

    // Kept by the screen's module.
    static int32_t purchasePoints[kPlayers];
    static int32_t availableScroll, purchasedScroll;
    static bool doneClicked;
    static bool loadPending;
    static int32_t selectedGroupType;

    // The force of a player as the lists hold it.
    front::ForceLists ForceOf(int player) const;
    void SetForce(int player, const front::ForceLists& f);

private:
    struct RemoteForce {
        HG_Battle::GroupList available, purchased;
        int points = 0;
    };
    std::unique_ptr<RemoteForce> earlyRemoteForce;
    void TakeRemoteTaskForce(const HG_Battle::GroupList& available, const HG_Battle::GroupList& purchased, int points);
    void LoadThumbnails();
    void LoadLists(int skip);
    void StoreLists();
    void UpdateDoneButton();
    // The room of the battle's tables the player's force may take beside
    // the other side's: in a network game half of what the scenario's
    // groups leave, so that the two forces chosen apart fit together.
    TableRecords ForceRoom(int player) const;
    void ShowDetails(int type);
    void ShowFirstEntry();
    // A battle that cannot be fought: back to the screen before with a box
    // that names the file and what is wrong (a network game ends).
    void RefuseBattle(const std::string& why);
    int LocalPlayer() const;
    std::unique_ptr<std::map<int, int>> thumbnailSlots;
};

extern TaskForceScreen g_task_force_screen;
