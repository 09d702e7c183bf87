#!/usr/bin/env bash
# Starts the real program on the display, checks that its 1024 x 768 window
# named "Hedgerow" appears and that the loop keeps ticking, closes the window
# as a window manager would, and checks a clean exit. Then checks that failed
# starts (no display; no OpenGL 3.3) show their texts and end non-zero.
set -uo pipefail
prog=$1
here=$(cd "$(dirname "$0")" && pwd)
# A folder of its own under the build tree: the program starts there, so
# whatever it writes stays there too.
out=$2
rm -rf "$out" && mkdir -p "$out" && cd "$out" || exit 1
trap 'rm -rf "$out"; [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null' EXIT
fail() { echo "FAIL: $*"; echo "--- program output"; cat "$out/err" 2>/dev/null; exit 1; }

[ -n "${DISPLAY:-}" ] || fail "no DISPLAY (run under scripts/with-display)"
export HEDGEROW_NO_DIALOGS=1 HEDGEROW_SETTINGS="$out/none.ini"

# run_once <seconds>: starts the program, checks its window, lets it run for
# the given time, closes it and checks a clean exit; sets ticks and frames.
run_once() {
  "$prog" 2>"$out/err" &
  pid=$!
  win=""
  for _ in $(seq 1 300); do
    win=$(python3 "$here/find_window.py" --visible Hedgerow 2>/dev/null | head -1)
    [ -n "$win" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window appeared"
    sleep 0.1
  done
  [ -n "$win" ] || fail "no visible window named Hedgerow; the named ones: $(python3 "$here/find_window.py" --list 2>&1)"
  info=$(xwininfo -id "$win")
  echo "$info" | grep -q 'Width: 1024' || fail "width: $info"
  echo "$info" | grep -q 'Height: 768' || fail "height: $info"
  echo "$info" | grep -q 'Map State: IsViewable' || fail "not shown: $info"

  sleep "$1"
  kill -0 "$pid" 2>/dev/null || fail "the program ended on its own"
  python3 "$here/close_window.py" "$win" || fail "could not send the close request"
  for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "the program did not close"
  wait "$pid"; rc=$?; pid=""
  [ "$rc" -eq 0 ] || fail "exit status $rc"
  ticks=$(sed -n 's/^RunMessageLoop() - \([0-9]*\) ticks, \([0-9]*\) frames$/\1/p' "$out/err")
  frames=$(sed -n 's/^RunMessageLoop() - \([0-9]*\) ticks, \([0-9]*\) frames$/\2/p' "$out/err")
  [ -n "$ticks" ] || fail "no exit line"
}

# ~2 s at 67 ms a tick is about 30 ticks, but a loaded machine (the sanitizer
# build beside other jobs) may spend all of that starting up: the rate itself
# is checked with the fake clock; here the loop must only tick, and a start
# that has not ticked yet is given longer before the test gives up.
for wait in 2 6 20; do
  run_once "$wait"
  [ "$ticks" -ge 1 ] && break
  echo "no tick in $wait s; trying again with longer"
done
[ "$ticks" -ge 1 ] || fail "no tick in 20 s"
[ "$frames" -eq "$ticks" ] || fail "$frames frames for $ticks ticks"
echo "window 1024x768, $ticks ticks, $frames frames, exit 0"

# Without a display the start fails with the error box and a non-zero status.
DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=x11 "$prog" 2>"$out/err"
rc=$?
[ "$rc" -ne 0 ] || fail "a failed start exited 0"
grep -q '^Hedgerow Application Error: Error in initialization!$' "$out/err" || fail "no error text"
echo "failed start: status $rc with the error text"

# A display without OpenGL 3.3: the 3D kit cannot start; both texts, in order.
MESA_GL_VERSION_OVERRIDE=3.0 "$prog" 2>"$out/err"
rc=$?
[ "$rc" -ne 0 ] || fail "a failed kit start exited 0"
grep '^Hedgerow Application Error: ' "$out/err" > "$out/boxes"
printf '%s\n' 'Hedgerow Application Error: Could not Initialize the 3D Environment.' \
  'Hedgerow Application Error: Error in initialization!' | cmp -s - "$out/boxes" || fail "kit failure texts: $(cat "$out/boxes")"
# The server lets a window go when it sees its client's connection close,
# which on a loaded machine comes a moment after the program has ended.
for _ in $(seq 1 100); do python3 "$here/find_window.py" Hedgerow >/dev/null 2>&1 || break; sleep 0.1; done
python3 "$here/find_window.py" Hedgerow >/dev/null 2>&1 && fail "a window is left after the failed start"
echo "failed kit start: status $rc with both texts"
