// runner.h -- the golden battle runner: a generated battle played headless
// from a seed and an order script, printing a hash of the whole battle
// state after every tick.
//
// The battle loads as the game loads it (the set-up's map load, then the
// battle load; the load's draws fall before the first tick), the session
// goes to deployment and the start event is given, and every tick is the
// main loop's: the game update, then the session's step. The hash is the
// battle state walk's (battle/battle_state.h), so whatever the battle adds
// to the walk the runner pins. Machine-local switches (the side shown, the
// view range, sound, a followed unit, a window that draws) must change
// nothing it prints.
//
// Output (C locale), one line each:
//   hgbattle 1                                    format version
//   case scenario=S seed=N tick_ms=N ticks=N orders=F mode=M
//   load HASH                                     the whole state after the load
//   TICK TURN GAME_MS HASH                        after each tick (cover maps left out)
//   decisions states F>T:N.. handovers N shares N area_fire N stance N strikes N
//             unit_steps N group_steps N sight_tests N   what the decisions did
//   rider_rounds men k0 N.. vehicles .. points ..  with --rider-rounds: the rounds
//                                                 vehicle riders chose, by target and kind
//   run HASH fallbacks N boxes N                  the hash of all tick hashes
// and with an end, before the run line: "over TICK REASON" when the battle
// ended (the ticks after it run with the battle step skipped), then with
// result levels the men, medals, losses and saved force.
// and, for each --dump tick, "dump TICK", the state walk one field a line,
// "end dump" after its tick line. With the computer on both sides, each
// executed order's line "exec TURN ORDER" comes before its tick's line, and
// after the last: "levels L0 L1", the bookkeeping's lines and "replay N
// executed N same 1". A network machine (--host, --join) prints its own
// lines, below.
#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

struct RunnerOptions {
    std::string scenario;
    // A custom scenario of the save folder's custom battles (as the editor
    // saves them), with its areas and locations in the strategic map.
    bool custom = false;
    uint32_t seed = 1;
    int tick_ms = 67;
    int ticks = 0;
    std::string orders;        // the script file, "" none
    bool network = false;      // each frame carries a fresh seed, as a host's does
    std::vector<int> dumps;    // ticks whose state is printed
    bool reload = false;       // the whole case twice in one process; the second prints
    bool training = false;     // a training battle: nobody sees anybody
    std::string data;          // the data folder ("" : HEDGEROW_DATA_DIR)
    std::string save;          // the save folder ("" : the data folder)
    // The computer plays both sides: both buy from their reserves, the
    // battle screen opens at tick 12 and the battle starts at tick 25; the
    // run ends with the battle (ticks are the most it may take) and the end
    // of battle's result levels. Every
    // executed order is printed, and the replay must hold the same.
    bool computer = false;
    // One machine of a network game over the transport on this computer:
    // the host (it prints "port N" first) or a client of the host's port.
    // Both load the battle on the same turn of the set-up phase and count
    // the lockstep ticks from the deployment phase on; this machine's battle
    // screen opens after tick open_tick, both ask for the start after tick
    // 25, and each gives the script lines of its own player. A tick's line
    // is "TICK PHASE TURN GAME_MS HASH"; both machines print the same lines.
    enum class Peer { None, Host, Join } peer = Peer::None;
    int join_port = 0;
    int open_tick = 6;
    // A long network run (--soak): each tick's line is printed as it comes
    // rather than after the run, the run may take the wall-clock seconds
    // given (600 otherwise), and a last line "soak ..." gives the longest
    // wait between two ticks and the memory (tools/hgbattle/net_play.h).
    bool soak = false;
    int wall_seconds = 600;
    // Machine-local: none of these may change what is printed.
    int local_side = 0;
    bool show_all = false;
    float view_range = -1.0f;  // -1: the options' own
    bool sound = false;
    int follow = -1;           // a unit the camera follows close
    bool render = false;       // draw every tick in a window
    bool plain_sight = false;  // the spotting's shortcuts off: every angle worked out, every line walked
    // What the battle setup sets, the session's time limit (-1 none) and the
    // victory hold; the battle's step then ends play by its own rule
    // (battle/battle_end.h), and "over" gives the reason it ended. Then,
    // with result levels per player, the end of battle's bookkeeping in its
    // order (an operation stores and writes its survivors), printed.
    int time_limit_ms = -1;
    bool victory_hold = false;
    // The run stops on the tick the battle is over: ticks is then the most.
    bool until_end = false;
    // After the decisions line, the rounds the vehicles' riders chose:
    // "rider_rounds men k0 N k1 N k2 N k4 N vehicles ... points ...".
    bool rider_rounds = false;
    // The computer on both sides to the end, and after the levels one line
    // "balance ..." of who won, how and at what cost (runner_balance.h).
    bool balance = false;
    // With --balance, --plain SIDE:PLAY: that side is a player's, who gives
    // every group of it one plain order once the battle runs (none, defend
    // facing the enemy, an assault move or a march by the way to the
    // enemy's men), and the computer plays the other side alone. Both
    // sides buy from their reserves and deploy as the computer would, so
    // that only the orders differ from the computer's own play.
    enum class Plain { Computer, None, Defend, Assault, March } plain = Plain::Computer;
    int plain_side = 0;
    // With --plain, --unbought: the plain side as a new player has it, who
    // presses START on the force purchase with nothing bought; only the
    // computer's side buys from its reserve.
    bool unbought = false;
    // Prints "contact TICK MS" on the first tick someone is shot at.
    bool report_contact = false;
    // Per player: the levels an operation's next battle is chosen by (player
    // 0's); empty: no bookkeeping. The bookkeeping settles its own.
    std::vector<int> result_levels;
    // An operation's folder ("game\\operations\\<operation>\\" holds the
    // scenario): the survivors are stored and written into a save, and the
    // battle linked to player 0's result is loaded from it and played for
    // linked_ticks, each printed as "linked TICK HASH".
    std::string operation;
    // With an operation's folder: it is a campaign's ("game\\campaigns\\...").
    bool campaign = false;
    int linked_ticks = 30;
    // A deliberate difference from a tick on, for the tests of the hash.
    enum class Perturb { None, Heading, Rand, Position } perturb = Perturb::None;
    int perturb_unit = -1;
    int perturb_tick = -1;
    // For tests in the same process: after every tick's line, and once after
    // the last tick while the battle still stands.
    std::function<void(int tick)> on_tick;
    // Once the battle has loaded, before its first tick.
    std::function<void()> on_load;
    std::function<void()> on_end;
    // For the benchmarks: the seconds of each tick's turn (the battle's tick
    // and the session's step), in order.
    std::vector<double>* update_seconds = nullptr;
    // The same in this thread's processor time, which a busy machine's
    // other work does not lengthen.
    std::vector<double>* update_cpu_seconds = nullptr;
    // The seconds of each tick's computer-player updates (both managers').
    std::vector<double>* computer_seconds = nullptr;
};

// The options from the command line's words; false with a message.
bool ParseRunnerArguments(const std::vector<std::string>& args, RunnerOptions* out, std::string* error);
std::string RunnerUsage();

// Plays the case: 0, or 1 after a clear message on `err` when a script or
// the load fails.
int RunBattleCase(const RunnerOptions& options, std::ostream& out, std::ostream& err);
