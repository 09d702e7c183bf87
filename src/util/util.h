// util.h -- the HG_Util module: start-up, shutdown and class registration.
//
// Every library that defines streamable classes has one registration call
// (HG_Util::RegisterClasses here) and the list of the classes it must leave
// in the factory, beside it. Start-up (game/game_start.h) makes every call,
// then checks the factory against every list, so a registration left out
// fails the start, not a peer's packet much later. (Registrars in static
// initialisers of a static library can be dropped by the linker.)
#pragma once
#include <initializer_list>
#include <span>
#include <string_view>

#include "util/object.h"

namespace HG_Util {

// The classes a library must have in the factory, by the names they go by
// in streams. A class joins its library's list in the change that builds it
// and registers it.
using ClassNames = std::span<const std::string_view>;
inline constexpr std::string_view kUtilClasses[] = {"Object"};

// Registers the classes of this library ("Object"). Calling it again changes nothing.
void RegisterClasses();

// True when every class of every list is in the factory; each one missing
// is reported to the debug output.
bool CheckClassFactory(std::initializer_list<ClassNames> required,
                       const ClassFactoryMap& factory = ClassFactoryMap::Instance());

// Module start-up, after the factory check: registers this library's
// classes, then makes the Random object and seeds both random generators
// from the millisecond clock. Returns true.
bool Initialize();
// Module shutdown: deletes the Random object. Returns true.
bool Shutdown();
// The Random object between start-up and shutdown, else nullptr.
Random* GetRandom();

}  // namespace HG_Util
