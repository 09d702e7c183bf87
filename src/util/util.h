// util.h -- the HG_Util module: start-up, shutdown and class registration.
//
// Every library that defines streamable classes has one registration call
// (HG_Util::RegisterClasses here) that start-up makes before HG_Util::Initialize.
// Initialize checks the factory against RequiredClasses, so a registration
// left out fails the start, not a peer's packet much later. (Registrars in
// static initialisers of a static library can be dropped by the linker.)
#pragma once
#include <string_view>

#include "util/object.h"

namespace HG_Util {

// The classes the factory must know, by the names they go by in streams. A
// class joins this list in the change that builds it and registers it.
inline constexpr std::string_view RequiredClasses[] = {
    "Object",
    "AIOptionsC",
    "_ScenarioOptionsStreamer",
    "soldier",
    "scenario",
    "full_group",
    "CPlayer",
    "HostFrame",
    "ClientFrame",
    "Ping",
    "SeedRandom",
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

// Registers the classes of this library ("Object"). Calling it again changes nothing.
void RegisterClasses();

// True when every class of RequiredClasses is in the factory; each one
// missing is reported to the debug output.
bool CheckClassFactory(const ClassFactoryMap& factory = ClassFactoryMap::Instance());

// Module start-up, after every library's registration call: registers this
// library's classes, checks the factory (false when a required class is
// missing: the start must fail), then makes the Random object and seeds both
// random generators from the millisecond clock.
bool Initialize();
// Module shutdown: deletes the Random object. Returns true.
bool Shutdown();
// The Random object between start-up and shutdown, else nullptr.
Random* GetRandom();

}  // namespace HG_Util
