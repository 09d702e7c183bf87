// session_screens.h -- the screens' side of what the sessions ask of them.
//
// The session events end in the message box and in screens; the session
// library lies below the screens, so start-up registers this link with it
// (HG_Net::SetSessionScreenLink).
#pragma once
#include "net/links.h"

// The one link, for the program's sessions.
HG_Net::SessionScreenLink& TheSessionScreens();
