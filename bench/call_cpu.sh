#!/usr/bin/env bash
# CPU of each side of a real call: two call_peer processes (the real engine
# over webrtcbin and SDL's disk audio driver), caller alice and callee bob,
# signalled through the stand-in service, in a private network namespace
# with a veth pair, each side in a namespace of its own. Each side measures
# itself from 2 s after it connected to the end of the call; this prints
# its CPU as a share of one core, in all and by thread. Goal: 3 % a side.
#
# usage: bench/call_cpu.sh [BUILD_DIR] [SECONDS]
#   defaults: build 30. PACED=1 feeds the disk driver through pipes at the
#   wall clock's rate (as the browser test does; the feeding threads are
#   then the test's own, listed apart). PERF=DIR also records each side
#   with perf for the measured window, into DIR/{caller,callee}.data.
#   PEER=PATH runs another call_peer build (to compare two builds on a
#   machine whose load changes, run them one after the other, twice).
# The thread named call_peer is the test program's own loop and its
# network thread, which stand in for the client's UI and network threads.
set -euo pipefail

# perf is refused inside a user namespace: with PERF the profiles are taken
# from outside, on the pids that the inner run writes down.
if [[ -z ${MORAVINE_CALL_CPU_NETNS-} ]]; then
  [[ -n ${PERF-} ]] || exec unshare -rn env MORAVINE_CALL_CPU_NETNS=1 bash "$0" "$@"
  mkdir -p "$PERF"
  rm -f "$PERF/pids"
  unshare -rn env MORAVINE_CALL_CPU_NETNS=1 bash "$0" "$@" &
  inner=$!
  for _ in $(seq 600); do [[ -s $PERF/pids ]] && break; sleep 0.1; done
  perfs=()
  while read -r who pid; do
    perf record -e cpu-clock -F 999 -g -p "$pid" -o "$PERF/$who.data" -- sleep "${2:-30}" >"$PERF/$who.log" 2>&1 &
    perfs+=($!)
  done <"$PERF/pids"
  status=0
  wait "$inner" || status=$?
  for p in "${perfs[@]}"; do wait "$p" || true; done
  for who in caller callee; do
    echo "$who by library (perf, share of its samples):"
    perf report -i "$PERF/$who.data" --sort dso --stdio --no-children 2>/dev/null | grep -E '^ +[0-9.]+%' | head -12
  done
  exit "$status"
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
seconds=${2:-30}
peer=${PEER:-$build/tests/call/call_peer}
[[ -x $peer ]] || { echo "missing $peer: build the call_peer target first" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

ip link set lo up
ip link add v0 type veth peer name v1
ip addr add 198.18.0.1/24 dev v0
ip link set v0 up

/usr/bin/python3 "$root/tests/service/server.py" --host 198.18.0.1 --seed demo --ready-file "$work/ready" \
  >"$work/service.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do [[ -s $work/ready ]] && break; sleep 0.1; done
base_url=$(sed -n 's/^base_url=//p' "$work/ready")
[[ -n $base_url ]] || { echo "the service did not start" >&2; cat "$work/service.log" >&2; exit 1; }

# Connecting takes a few seconds; the measured window starts 2 s after it.
length=$((seconds + 6))
paced=${PACED:+--paced}
side() { # login, role..., tone, dir
  echo "$peer --base-url $base_url --login $1 --password $1-pass $2 --call-id c-1 --ice [] --tone $3" \
       "--dir $work/$4 --seconds $length $paced"
}
mkdir -p "$work/a" "$work/b"
unshare -n sh -c "while ! ip link show v1 >/dev/null 2>&1; do sleep 0.05; done;
  ip link set lo up && ip addr add 198.18.0.2/24 dev v1 && ip link set v1 up && exec $(side bob --answer 1000 b)" \
  >"$work/b/log" 2>&1 &
callee=$!
pids+=($callee)
sleep 0.3
ip link set v1 netns "$callee"
# Bob must be online before alice calls.
sleep 3
$(side alice "--call db-2" 440 a) >"$work/a/log" 2>&1 &
caller=$!
pids+=($caller)

if [[ -n ${PERF-} ]]; then
  for _ in $(seq 300); do grep -qs "status connected" "$work/a/log" && break; sleep 0.1; done
  sleep 2
  printf 'caller %s\ncallee %s\n' "$caller" "$callee" >"$PERF/pids.new"
  mv "$PERF/pids.new" "$PERF/pids"
fi

status=0
for who in caller callee; do
  wait "${!who}" || status=$?
done
for who in caller:a callee:b; do
  log=$work/${who#*:}/log
  if ! grep -q "^cpu " "$log"; then
    echo "${who%:*}: no measurement" >&2
    cat "$log" >&2
    status=1
    continue
  fi
  echo "${who%:*}: $(sed -n "s/^cpu \([0-9.]*\) over \(.*\)/\1 % of a core over \2/p" "$log")" \
       "(heard $(sed -n 's/^tone \(440\|1000\) /\1 Hz: /p' "$log" | tr '\n' ' '))"
  sed -n 's/^cpu_thread //p' "$log" | sort -k2 -g -r | awk '{ printf "  %-16s %6.2f %%\n", $1, $2 }'
done
exit "$status"
