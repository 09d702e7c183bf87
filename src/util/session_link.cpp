// session_link.cpp -- the one registered session.
#include "util/session_link.h"

namespace {
SessionLink* g_session_link = nullptr;
}

void SetSessionLink(SessionLink* link) { g_session_link = link; }
SessionLink* GetSessionLink() { return g_session_link; }
