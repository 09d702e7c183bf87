// debriefing.h -- DebriefingScreen: the result of the battle just fought.
//
// Both sides' result levels with their pictures, the local side's result
// text, six loss figures; from here the player continues (to the next battle
// of an operation or campaign, saved first, or to the main menu), looks at
// the soldier records, watches the result video or saves the operation. In a
// network game both players must continue before either moves on. The
// records and the video push this screen again when they close, and it then
// opens afresh from the battle that is still loaded.
#pragma once
#include <string>

#include "ui/game_window.h"
#include "util/font.h"
#include "util/hgstring.h"
#include "util/refptr.h"

namespace HG_Net {
class SessionManager;
}

class DebriefingScreen final : public GameWindowClass {
public:
    enum Gadgets {
        kContinue = 0, kRecords = 1, kAlliedPicture = 2, kAxisPicture = 3, kSave = 4, kVideo = 5,
        kTextUp = 6, kTextDown = 7, kToMainCaption = 8, kSaveCover = 9,
        kToNextCaption = 10  // the continue arrow's caption while a next battle follows
    };
    enum Target { kNone = -1, kToContinue = 0, kToRecords = 1, kToSaveBox = 4, kToVideo = 5 };
    static constexpr int kTextLines = 5;
    static constexpr int kTextWidth = 687;

    HG_SCREEN_OPERATIONS(DebriefingScreen);

    // Every player has continued (at once in single player).
    void OnContinueOp();
    // The network game ended: after 0.5 s the multiplayer screen.
    void OnConnectionLost();
    // The saved operation: options, players and force in one archive, under
    // the options' save name; true when every part and the file were written.
    bool SaveOperation();

    float leaveTimer = 1.0f;
    int32_t leaveTarget = kNone;
    bool abortToLobby = false;
    bool continueConfirmed = false;
    bool waitingBoxShown = false;
    // The other player left: the operation cannot go on together, said once.
    bool partnerLostShown = false;
    // The other player's departure while this screen is up was told (or
    // came before it opened, told where it happened), in this line.
    bool departureTold = false;
    HG_Util::String departureLine;
    // The other player of the network game this debriefing opened in.
    HG_Util::String partnerName;
    bool continueStarted = false;
    // Continue was clicked before the debriefing phase began: its event
    // waits here until the phase is the debriefing's.
    bool continueHeld = false;
    RefPtr<HG_Util::Font> titleFont;
    RefPtr<HG_Util::Font> textFont;
    HG_Util::String resultText;
    HG_Util::String nextScenario;
    HG_Util::String lossFigures[6];
    int32_t lineCount = 0;
    int32_t firstLine = 0;
    // A save that failed is reported once the save box is gone.
    std::string saveErrorFile;
    // The next battle's file, linked but not in this machine's folder as
    // the debriefing opened: named in a box once the screen is on top.
    std::string missingNextFile;

    // Result levels 0 major defeat .. 4 major victory of sides 0 and 1.
    static int32_t alliedResult;
    static int32_t axisResult;

private:
    // False when the host's next battle could not be sent (the game ends).
    bool QueueContinue();
    // The host's settings and checksums of the next battle, ahead of its
    // continue; false, with the fault told to both, when its file cannot be read.
    bool SendNextBattle(HG_Net::SessionManager& session);
};

extern DebriefingScreen g_debriefing_screen;

// The result text of a side for a level (side 0 from texts 5..9, side 1 from
// 10..14, major victory first); "" for another side or level.
HG_Util::String ResultTextFor(int side, int level);
// The result picture of a side (0 Allied, 1 Axis) for a level; "" outside 0..4.
std::string ResultPictureFor(int side, int level);
// The battle that follows: the link of the Allied result in an operation or
// campaign, "" in any other mission type or when its file is not in the data
// folder (unless `needs_file` is false: a network client's come from the host).
HG_Util::String NextBattleFor(int mission_type, int allied_level, bool needs_file = true);
// The file a next battle of this name is read from.
std::string NextBattleFile(const HG_Util::String& next);
