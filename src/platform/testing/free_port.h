// free_port.h -- a UDP port for a test's network game of its own.
//
// A test that hosts must never take the game's port (1944): a game hosting
// on this machine would refuse it, or worse, a test's client would join the
// player's game. Ports are picked below the kernel's ephemeral range, so
// that a socket bound to port 0 elsewhere cannot be handed the same one
// between the pick and the test's own bind.
#pragma once

namespace platform {

// A UDP port that no socket on this machine holds at the call, never 1944;
// 0 when none is found.
int FreeUdpPort();

}  // namespace platform
