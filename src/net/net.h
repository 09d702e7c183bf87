// net.h -- the network module: its classes, start-up, shutdown and step.
#pragma once
#include <cstdint>
#include <string_view>

#include "net/session_manager.h"

namespace HG_Net {

// Enters the events, frames, orders and messages in the class factory.
// Start-up calls it before the factory check; calling it again changes nothing.
void RegisterClasses();
// What it must leave in the factory (util/util.h).
inline constexpr std::string_view kNetClasses[] = {
    "HostFrame",
    "ClientFrame",
    "Ping",
    "SeedRandom",
    "OutOfStep",
    "EventStartGame",
    "EventPauseGame",
    "EventUnpauseGame",
    "EventSurrender",
    "EventHostToScenario",
    "EventProceedToTaskForce",
    "EventEndGame",
    "EventDataLoaded",
    "EventStartInGameFade",
    "EventPlayerQuit",
    "EventClientCanceled",
    "EventFileMismatch",
    "EventFileMissing",
    "EventPhaseChange",
    "EventEndBattle",
    "EventContinueOp",
    "OrderMove",
    "OrderDefend",
    "OrderAttackGroup",
    "OrderAttackLocation",
    "OrderSupport",
    "Chat",
    "ClientWelcome",
    "DataChecksum",
    "ScenarioData",
    "FileXfer",
    "TaskForceData",
    "DataSync",
    "MedalData",
};

// Makes the session manager on the machine given and registers it as the
// main loop's session; a machine without a transport gets the network on
// its session port (1944 unless the machine names another). Returns true.
bool Initialize(const Machine& machine = Machine());
// Withdraws and deletes the session manager (its frames, queues and replay).
bool Shutdown();
// The session manager's per-tick step.
bool Update();
// Starts the session's transport before hosting or joining (the multiplayer
// and lobby screens when they open, the console's opentcpip).
bool dp_startup();
// The milliseconds of the loop's frame clock since the previous call (0 on
// the first); the battle screen calls it once when it opens.
uint32_t GetFrameTimeDelta();

// A battle is about to load: the replay forgets the previous battle's
// orders. The screen that loads a battle calls it right before the load.
void BeginBattleLoad();

// The chat log of the session.
int GetChatLogSize();
Chat* GetChatLogEntry(int index);
void SetChatLogLimit(int limit);
void ClearChatLog();

}  // namespace HG_Net
