// session_link.h -- what the layers below the session manager need of it.
//
// The session manager (HG_Net) sits above util, world and battle, yet the
// main loop's pacing and the turn it hands the game read its state. It
// registers itself here when it is created and withdraws when it is
// destroyed; with none registered, game time reads 0.
#pragma once
#include <cstdint>

class SessionLink {
public:
    virtual ~SessionLink() = default;
    // Tick length: 67 ms at normal speed, 50 and 100 at the other speeds.
    virtual int32_t MsPerTurn() const = 0;
    // Waiting for a frame from the peer.
    virtual bool Stalled() const = 0;
    virtual bool Paused() const = 0;
    // Running game time: advances by the tick length once per turn while a
    // battle runs unpaused; constant within one game update.
    virtual uint32_t GameTimeMs() const = 0;
    // The turn being run (one per tick); 0 with no session.
    virtual int64_t CurrentTurn() const { return 0; }
    // HG_Net::GetFrameTimeDelta: the loop's frame stamp since the previous
    // call, 0 on the first (see FrameStampDelta).
    virtual uint32_t GetFrameTimeDelta() = 0;
    // HG_Net::Update: the per-tick step (turns, frames, traffic) run right
    // after each game update.
    virtual bool Update() = 0;
    // Called while the game does not tick (an inactive or hidden window):
    // the other machine's pings are answered, everything else waits in order
    // for the next tick, so that a player who is away for a while is not
    // taken for gone.
    virtual void AnswerWhileAway() {}
};

// Not owned. nullptr withdraws.
void SetSessionLink(SessionLink* link);
SessionLink* GetSessionLink();
