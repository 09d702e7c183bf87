#!/usr/bin/env bash
# Two copies of net_peer play one game on the loopback of a network namespace
# of the test's own, whose line netem makes slow and lossy; both must print
# the same executed events. Skipped (77) where no such namespace can be made.
set -uo pipefail
peer=$1
data=$2
out=$3  # a folder of its own under the build tree
rm -rf "$out" && mkdir -p "$out" || exit 1
trap 'rm -rf "$out"' EXIT

if ! unshare -rn sh -c 'ip link set lo up && tc qdisc add dev lo root netem delay 20ms 10ms loss 5% duplicate 1% reorder 10%' \
    >"$out/why" 2>&1; then
  echo "SKIP: no network namespace with netem can be made here: $(head -1 "$out/why")"
  exit 77
fi

# The peers die with this test, however it ends (a time-out kills it
# outright, and no trap runs then): the namespace's shell with the script,
# each peer with that shell.
tie=""
command -v setpriv >/dev/null 2>&1 && tie="setpriv --pdeathsig KILL --"
mkdir -p "$out/host" "$out/client"
$tie unshare -rn sh -c '
  ip link set lo up && tc qdisc add dev lo root netem delay 20ms 10ms loss 5% duplicate 1% reorder 10% || exit 1
  $3 "$0" host --port 0 --data "$1" --folder "$2/host" --seed 5 --tick-ms 2 --turns 300 >"$2/host.out" 2>&1 &
  host=$!
  port=""
  for _ in $(seq 1 300); do
    port=$(sed -n "s/^port //p" "$2/host.out")
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { kill $host; exit 1; }
  $3 "$0" join --port "$port" --data "$1" --folder "$2/client" --seed 5 --tick-ms 3 --turns 300 >"$2/client.out" 2>&1 &
  client=$!
  for _ in $(seq 1 1800); do
    grep -q "^done" "$2/host.out" && grep -q "^done" "$2/client.out" && break
    sleep 0.1
  done
  touch "$2/host/stop" "$2/client/stop"
  status=0
  wait $host || status=1
  wait $client || status=1
  exit $status
' "$peer" "$data" "$out" "$tie" || { echo "FAIL: the peers did not finish"; tail -5 "$out/host.out" "$out/client.out"; exit 1; }

grep '^exec' "$out/host.out" >"$out/host.exec"
grep '^exec' "$out/client.out" >"$out/client.exec"
n=$(wc -l <"$out/host.exec"); m=$(wc -l <"$out/client.exec")
common=$(( n < m ? n : m ))
[ "$common" -ge 100 ] || { echo "FAIL: only $common events in common"; exit 1; }
if ! diff <(head -n "$common" "$out/host.exec") <(head -n "$common" "$out/client.exec") >/dev/null; then
  echo "FAIL: the machines executed different events"
  exit 1
fi
echo "PASS: $common events alike through netem"
