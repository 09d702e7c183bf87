#!/usr/bin/env bash
# The real program on an X server of its own: the server is killed under it
# (politely and outright), and the program must end as a closed window does,
# with status 0 and its options saved. Then, on the shared display, SIGTERM
# must end it cleanly within a second (the third argument: more where the
# sanitizers scan for leaks at exit).
set -uo pipefail
prog=$1
here=$(cd "$(dirname "$0")" && pwd)
out=$2  # a folder of its own under the build tree
limit=${3:-1000}
settle=$((limit > 1000 ? 8 : 2))
rm -rf "$out" && mkdir -p "$out" || exit 1
trap 'rm -rf "$out"; [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null; [ -n "${xpid:-}" ] && kill -9 "$xpid" 2>/dev/null' EXIT
fail() { echo "FAIL: $*"; echo "--- program output"; tail -20 "$out/err" 2>/dev/null; exit 1; }

mkdir -p "$out/install"
printf 'Install Path = %s\nInstall Type = 1\nCD Drive = \n' "$out/install" > "$out/settings.ini"
export HEDGEROW_NO_DIALOGS=1 HEDGEROW_WINDOWED=1 HEDGEROW_SETTINGS="$out/settings.ini"

# start <display>: the program on that display, once its window shows.
start() {
  rm -f "$out/install/options.sav"
  DISPLAY=$1 "$prog" 2>"$out/err" &
  pid=$!
  for _ in $(seq 1 600); do
    DISPLAY=$1 python3 "$here/find_window.py" --visible Hedgerow >/dev/null 2>&1 && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window appeared"
    sleep 0.1
  done
  fail "no window on $1; its named windows: $(DISPLAY=$1 python3 "$here/find_window.py" --list 2>&1)"
}

# stopped <seconds>: waits for the program's end; its status, or fails.
stopped() {
  for _ in $(seq 1 $(($1 * 20))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$pid" 2>/dev/null && fail "still running $1 s later"
  wait "$pid"; status=$?; pid=""
}

for signal in TERM KILL; do
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$out/number" >/dev/null 2>"$out/xerr" &
  xpid=$!
  # Ready when it names its display; a busy machine may take long to start
  # it, so the bound is wide and only a server that ended stops the wait early.
  for _ in $(seq 1 1200); do
    [ -s "$out/number" ] && break
    kill -0 "$xpid" 2>/dev/null || fail "its X server ended at start: $(tail -3 "$out/xerr")"
    sleep 0.1
  done
  [ -s "$out/number" ] || fail "no X server of its own: Xvfb named no display in 120 s"
  display=":$(head -1 "$out/number")"
  start "$display"
  # Past its start-up, where the options are the player's to keep: the
  # sanitizer build starts several times slower than the normal one.
  sleep "$settle"
  [ -e "$out/install/options.sav" ] && fail "the options were saved before the end"
  kill -"$signal" "$xpid"; wait "$xpid" 2>/dev/null; xpid=""
  stopped 20
  [ "$status" -eq 0 ] || fail "status $status when the display went ($signal)"
  grep -q '^The display has gone' "$out/err" || fail "no word of the display's end ($signal)"
  [ -s "$out/install/options.sav" ] || fail "the options were not saved ($signal)"
  echo "display killed ($signal): status 0, options saved"
done

# Under a video driver that is not X11 (SDL's offscreen one here, with no
# DISPLAY at all, as on Wayland or KMS) there is no X server to lose: the
# program runs on until it is told to end.
rm -f "$out/install/options.sav"
env -u DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$prog" 2>"$out/err" &
pid=$!
for _ in $(seq 1 $((settle * 20 + 60))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
if ! kill -0 "$pid" 2>/dev/null && grep -q 'Error in initialization' "$out/err"; then
  wait "$pid"; pid=""
  echo "no X11: the offscreen driver gives no GL context here; not tried"
else
  kill -0 "$pid" 2>/dev/null || fail "without X11 the program ended by itself"
  kill -TERM "$pid"
  stopped 10
  [ "$status" -eq 0 ] || fail "status $status after SIGTERM without X11"
  grep -q '^The display has gone' "$out/err" && fail "without X11 it watched for a display"
  echo "no X11: ran until SIGTERM, status 0"
fi

[ -n "${DISPLAY:-}" ] || fail "no DISPLAY (run under scripts/with-display)"
# A loaded machine may take its time to act on the signal: a second try.
for try in 1 2; do
  start "$DISPLAY"
  sleep "$settle"
  t0=$(date +%s%N)
  kill -TERM "$pid"
  stopped 10
  ms=$((($(date +%s%N) - t0) / 1000000))
  [ "$status" -eq 0 ] || fail "status $status after SIGTERM"
  grep -q '^RunMessageLoop() - ' "$out/err" || fail "SIGTERM did not end the loop"
  [ "$ms" -le "$limit" ] && break
  echo "SIGTERM took $ms ms; trying again"
done
[ "$ms" -le "$limit" ] || fail "SIGTERM took $ms ms"
echo "SIGTERM: status 0 in $ms ms"
