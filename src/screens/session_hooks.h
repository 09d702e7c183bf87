// session_hooks.h -- the screens' side of what the sessions ask of them.
//
// The session events end in the message box and in screens; the session
// library lies below the screens, so start-up registers these hooks with the
// session manager (SessionManager::SetScreenHooks).
#pragma once
#include "net/hooks.h"

// The one set of hooks, for the program's session manager.
HG_Net::ScreenHooks& SessionScreenHooks();
