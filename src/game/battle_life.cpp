// battle_life.cpp
#include "game/battle_life.h"

#include "battle/battle_object.h"
#include "battle/group_orders.h"
#include "net/links.h"
#include "net/orders.h"
#include "util/session_link.h"

namespace {

// Starts, feeds and ends the game's battle for callers outside it. Both loads go through
// start_game_battle first, and orders reach the battle through the single link object that
// GameBattleOrders hands out.
class GameBattleOrderLink final : public HG_Net::BattleOrderLink {
public:
    bool ApplyOrder(HG_Net::Order& order, const BattleTurn& now) override {
        // An order that ToUnitOrder cannot convert gives false here and does not reach the battle.
        unit_order u;
        return order.ToUnitOrder(&u) && game_battle().ApplyOrder(u, now);
    }
};

}  // namespace

bool LoadGameBattle(const HG_Util::String& name, std::string* failure, const BattleTurn& now) {
    // Copied before start_game_battle builds the battle afresh; read after it, the map's running
    // timers would be lost.
    const timer_table map_timers = game_battle().state().timers;
    Battle& battle = start_game_battle(now);
    battle.state().timers = map_timers;
    return battle.Load(name, failure, now);
}

bool LoadGameBattleMap(std::string* failure, const BattleTurn& now) {
    return start_game_battle(now).LoadMap(failure, now);
}

void EndGameBattle(const BattleTurn& now) { game_battle().End(now); }

BattleTurn SessionBattleTurn() {
    const SessionLink* session = GetSessionLink();
    return session ? BattleTurn{session->CurrentTurn(), session->GameTimeMs(), 0} : BattleTurn{};
}

HG_Net::BattleOrderLink& GameBattleOrders() {
    static GameBattleOrderLink link;
    return link;
}
