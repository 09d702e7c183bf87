// util.cpp -- HG_Util start-up, shutdown and class registration.
#include "util/util.h"

#include <new>
#include <string>

#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/rand.h"

namespace HG_Util {
namespace {

// Holds the module's one Random object, made by Initialize and freed by Shutdown, beside the check
// of class lists against the factory.
Random* g_random = nullptr;

}  // namespace

void RegisterClasses() { RegisterClass<Object>(); }

bool CheckClassFactory(std::initializer_list<ClassNames> required, const ClassFactoryMap& factory) {
    bool complete = true;
    for (ClassNames names : required) {
        for (std::string_view name : names) {
            // The loop goes on after a miss, so one run reports all the missing names.
            if (factory.Find(name)) continue;
            platform::DebugPrintf("CheckClassFactory() - Class %s is not registered.\n", std::string(name).c_str());
            complete = false;
        }
    }
    return complete;
}

bool Initialize() {
    RegisterClasses();
    g_random = new (std::nothrow) Random;
    // A failed allocation leaves nullptr here; seeding is then skipped and GetRandom returns
    // nullptr.
    if (g_random) {
        uint32_t now = platform::GetClock().TimeMs();
        platform::crt_srand(now);
        platform::RpRandomSeed(now);
    }
    return true;
}

bool Shutdown() {
    delete g_random;
    // Clearing the pointer makes a second Shutdown harmless.
    g_random = nullptr;
    return true;
}

Random* GetRandom() { return g_random; }

}  // namespace HG_Util
