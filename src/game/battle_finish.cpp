// battle_finish.cpp
#include "game/battle_finish.h"

#include "battle/battle_object.h"

namespace {

// Passes the session's end-of-battle event on to whichever battle game_battle() returns at that
// moment, through one shared link object.
class GameBattleEndLink final : public HG_Net::BattleEndLink {
public:
    void FinishBattle(const BattleTurn& now) override { game_battle().Finish(now); }
};

}  // namespace

HG_Net::BattleEndLink& GameBattleEnd() {
    static GameBattleEndLink link;
    return link;
}
