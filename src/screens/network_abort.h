// network_abort.h -- how the screens end a network game: the abort of the
// current network screen, and the client's cancel of a join. Both are the
// callbacks of the message boxes the sessions show.
#pragma once

// Starts the abort of the screen named by ScreenType; after it the screen
// returns to the multiplayer screen (the battle screen ends its own way).
void ConnectionLostDispatcher();

// Tells the host that the client left its scenario screen: an
// EventClientCanceled for the next frame, from the local player.
void SendClientCanceled();

// The player stops waiting for the other, who is away: the session ends as
// on a departure (a single battle plays on alone).
void LeaveAwayPartner();
