#!/usr/bin/env bash
# The program itself under Xvfb, in a private network namespace with a
# private /tmp, against the loopback stand-in of the service: signed in
# through the window with xdotool, it reports the CPU ticks per minute it
# spends signed out, idle at home and idle in a room, what opening each of
# ten rooms costs, and its memory (anonymous and resident, from
# /proc/PID/smaps_rollup) in those states beside a do-nothing SDL2 + OpenGL
# window under the same server.
#
# usage: bench/program_idle.sh [BUILD_DIR] [SECONDS_PER_STATE] [MESSAGES_PER_ROOM]
#   defaults: build 60 1000; with SHOTS=DIR a screenshot of each state is
#   written there, with PERF=PREFIX a perf profile of the main thread in
#   each idle state (PREFIX.signed_out and so on); with FRAMES=1 the frames
#   run and presented in each state are counted by perf probes on the end
#   of a frame and on its drawing.
set -euo pipefail

if [[ -z ${MORAVINE_BENCH_PRIVATE-} ]]; then
  exec unshare -nm env MORAVINE_BENCH_PRIVATE=1 bash -c \
    'mount --make-rprivate / && mount -t tmpfs tmpfs /tmp && chmod 1777 /tmp && ip link set lo up && exec bash "$0" "$@"' \
    "$0" "$@"
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
seconds=${2:-60}
messages=${3:-1000}
program=$build/client/moravine
floor=$build/bench/gl_floor_window
for f in "$program" "$floor"; do
  [[ -x $f ]] || { echo "missing $f: build it first" >&2; exit 1; }
done
command -v xdotool >/dev/null || { echo "xdotool is missing (scripts/install-deps.sh)" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

probe_group=moravine_bench_$$
if [[ -n ${FRAMES-} ]]; then
  trap 'cleanup; perf probe -q -d "$probe_group:*" 2>/dev/null || true' EXIT
  # A frame ends in the context; a presented one is also drawn by GL (that
  # function has no debugging information: it is found by its address).
  draw=$(nm "$program" | awk '$2 == "T" && $3 == "_Z32ImGui_ImplOpenGL3_RenderDrawDataP10ImDrawData" { print "0x" $1 }')
  { [[ -n $draw ]] && perf probe -q -x "$program" -a "$probe_group:frame=_ZN2ui7Context9end_frameEv" &&
    perf probe -q -x "$program" -a "$probe_group:presented=$draw"; } ||
    { echo "no perf probes on the frames" >&2; exit 1; }
fi
trap 'exit 1' INT TERM

export DISPLAY=:7
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

/usr/bin/python3 "$root/tests/service/server.py" --port 0 --seed demo --ready-file "$work/ready" >"$work/service.log" 2>&1 &
pids+=($!)
for _ in $(seq 600); do [[ -s $work/ready ]] && break; sleep 0.1; done
base_url=$(sed -n 's/^base_url=//p' "$work/ready" 2>/dev/null || true)
[[ -n $base_url ]] || { echo "the service did not start" >&2; cat "$work/service.log" >&2; exit 1; }

control() {
  /usr/bin/python3 - "$base_url/__control/$1" "${2-}" <<'PY'
import sys, urllib.request
url, body = sys.argv[1], sys.argv[2]
request = urllib.request.Request(url, data=body.encode() if body else None, headers={"Content-Type": "application/json"})
urllib.request.urlopen(request, timeout=60).read()
PY
}
# Ten rooms of long histories, each opened with its whole history in one page.
for n in $(seq 10); do
  control rooms "{\"name\": \"$(printf 'Long %02d' "$n")\", \"count\": $messages, \"members\": [\"alice\", \"bob\"]}"
done
control settings "{\"history_page\": $messages}"

export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
mkdir -p "$XDG_CONFIG_HOME/moravine" "$XDG_DATA_HOME"
printf '{"base_url": "%s", "last_email": ""}' "$base_url" >"$XDG_CONFIG_HOME/moravine/config.json"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# The main thread alone: it runs the frames; the rest are the network,
# decoder and other threads.
main_ticks() { awk '{ print $14 + $15 }' "/proc/$1/task/$1/stat"; }
memory() {
  awk '/^Rss:/ { rss = $2 } /^Anonymous:/ { anon = $2 } END { printf "anonymous %.1f MB, RSS %.1f MB", anon / 1024, rss / 1024 }' "/proc/$1/smaps_rollup"
}
shot() {
  [[ -n ${SHOTS-} ]] || return 0
  mkdir -p "$SHOTS"
  gst-launch-1.0 -q ximagesrc display-name="$DISPLAY" num-buffers=1 ! videoconvert ! pngenc ! filesink location="$SHOTS/$1.png" || true
}
# Where the anonymous memory lies: the main heap, malloc arenas of other
# threads (64 MB reservations), thread stacks, and other anonymous maps by
# size (large blocks: pictures, textures, atlases).
breakdown() {
  awk '
    /^[0-9a-f]+-[0-9a-f]+ / { name = $6 == "" ? "anon" : $6; next }
    /^Size:/ {
      kind = name
      if (kind == "anon")
        kind = $2 >= 65000 && $2 <= 65540 ? "arenas" : $2 >= 8100 && $2 <= 8200 ? "stacks" : $2 >= 1024 ? "anon >= 1 MB" : "anon < 1 MB"
      else if (kind ~ /\.so/)
        kind = "libraries"
    }
    /^Anonymous:/ { a[kind] += $2 }
    END { for (k in a) if (a[k] >= 100) printf "    %-14s %7.1f MB\n", k, a[k] / 1024 }
  ' "/proc/$1/smaps" | sort -k2 -t' ' -r
}
# Frames run and presented by the program while a command runs.
count_frames() {
  perf stat -x, -e "$probe_group:frame,$probe_group:presented" -p "$pid" -o "$work/frames" -- "$@"
}
frames_counted() { awk -F, '/:frame/ { run = $1 } /:presented/ { shown = $1 } END { printf "%d run, %d presented", run, shown }' "$work/frames"; }
per_minute() { awk -v t="$1" -v s="$2" 'BEGIN { printf "%.1f", t * 60 / s }'; }
hz=$(getconf CLK_TCK)

# CPU ticks of a process over a stretch of idle time; the opening of a room
# counts from the click on it (the search before it is not part of it).
idle() {
  local pid=$1 label=$2 before after main_before main_after
  before=$(ticks "$pid")
  main_before=$(main_ticks "$pid")
  local perf_pid= frames_pid= frames=
  if [[ -n ${PERF-} ]]; then
    perf record -q -g -t "$pid" -o "$PERF.${label//[ ,]/_}" -- sleep "$seconds" 2>/dev/null &
    perf_pid=$!
  fi
  if [[ -n ${FRAMES-} ]]; then
    count_frames sleep "$seconds" &
    frames_pid=$!
  fi
  sleep "$seconds"
  after=$(ticks "$pid")
  main_after=$(main_ticks "$pid")
  [[ -z $perf_pid ]] || wait "$perf_pid" || true
  if [[ -n $frames_pid ]]; then
    wait "$frames_pid" || true
    frames=", frames in ${seconds} s: $(frames_counted)"
  fi
  printf '%-28s %6s ticks/min (main thread %s; %s ticks/s)%s, %s\n' "$label" "$(per_minute $((after - before)) "$seconds")" \
    "$(per_minute $((main_after - main_before)) "$seconds")" "$hz" "$frames" "$(memory "$pid")"
  shot "${label//[ ,]/_}"
  [[ -z ${BREAKDOWN-} ]] || breakdown "$pid"
}

window_of() {
  for _ in $(seq 200); do
    local w
    w=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1 || true)
    [[ -n $w ]] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}

"$floor" >"$work/floor.log" 2>&1 &
floor_pid=$!
pids+=($floor_pid)
window_of "$floor_pid" >/dev/null
sleep 3
echo "floor: SDL2 + OpenGL window, $(memory "$floor_pid")"
kill "$floor_pid"

"$program" >"$work/program.log" 2>&1 &
pid=$!
pids+=($pid)
win=$(window_of "$pid") || { echo "the program showed no window" >&2; cat "$work/program.log" >&2; exit 1; }
xdotool windowmove "$win" 0 0
xdotool windowsize "$win" 1180 780
sleep 5
idle "$pid" "signed out"

# Tab reaches the login field; Enter there moves on to the password, and
# Enter in the password field signs in.
xdotool mousemove --window "$win" 1170 770
# A focus change lands in the next frame: wait for it before typing on.
xdotool key --window "$win" Tab
sleep 0.5
xdotool type --window "$win" --delay 30 alice
sleep 0.3
xdotool key --window "$win" Return
sleep 0.5
xdotool type --window "$win" --delay 30 alice-pass
sleep 0.3
xdotool key --window "$win" Return
sleep 8
idle "$pid" "signed in, home"

# The home screen's room search and its one hit (the rooms are named
# "Long 01" to "Long 10", so each search finds one), and a room's back
# button, at 1180 x 780.
find_room() {
  xdotool mousemove --window "$win" 730 195 click 1
  sleep 0.3
  xdotool key --window "$win" ctrl+a
  xdotool type --window "$win" --delay 30 "$(printf 'Long %02d' "$1")"
  sleep 2
}
open_hit() {
  xdotool mousemove --window "$win" 660 298 click 1
  xdotool mousemove --window "$win" 1170 770
}
back_home() {
  xdotool mousemove --window "$win" 292 28 click 1
  xdotool mousemove --window "$win" 1170 770
}

find_room 1
open_hit
sleep 5
idle "$pid" "a room open, idle"

total=0
for n in $(seq 1 10); do
  back_home
  find_room "$n"
  sleep 2
  frames_pid= frames=
  if [[ -n ${FRAMES-} ]]; then
    # perf takes a moment to attach: it starts before the click.
    count_frames sleep 16 &
    frames_pid=$!
    sleep 1
  fi
  before=$(ticks "$pid")
  open_hit
  sleep 15
  after=$(ticks "$pid")
  total=$((total + after - before))
  if [[ -n $frames_pid ]]; then
    wait "$frames_pid" || true
    frames=", frames: $(frames_counted)"
  fi
  printf 'opening room %-2d               %6s CPU-seconds%s\n' "$n" "$(awk -v t=$((after - before)) -v hz="$hz" 'BEGIN { printf "%.2f", t / hz }')" "$frames"
done
printf 'opening a room, mean          %6s CPU-seconds\n' "$(awk -v t="$total" -v hz="$hz" 'BEGIN { printf "%.2f", t / hz / 10 }')"
sleep 5
echo "after ten rooms: $(memory "$pid")"
[[ -z ${BREAKDOWN-} ]] || breakdown "$pid"
shot after_ten_rooms
