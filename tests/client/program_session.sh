# Sourced by the program tests that start the real program: re-runs the
# calling script inside a private session bus (unless the single-instance
# port is taken, which skips the test), and gives the program folders of its
# own that are removed at the end with every process listed in pids and the
# program whose pid is in client.

if [[ ${1-} != inside ]]; then
  # A copy already running elsewhere would make ours the second one.
  if ss -Hltn 'sport = :47821' | grep -q .; then
    echo "the single-instance port is taken"
    exit 77
  fi
  unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL
  exec dbus-run-session -- bash "$0" inside "$@"
fi
shift
program=$1
source_dir=$2

root=$(mktemp -d)
pids=()
client=
cleanup() {
  [[ -n $client ]] && kill "$client" 2>/dev/null
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$root"
}
trap cleanup EXIT
export HOME=$root/home XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data

# Ends the test as failed with the reason and the program's log.
fail() {
  echo "$1"
  cat "$root/program.log"
  exit 1
}
# Starts the program in the background, with the NAME=VALUE words given
# added to its environment and its standard error in program.log.
start_program() {
  env "$@" "$program" 2>"$root/program.log" &
  client=$!
}
# True as soon as the command succeeds, tried every 0.1 s at most TRIES
# times; false at once when the program has ended.
# Usage: wait_for TRIES COMMAND...
wait_for() {
  local tries=$1
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    kill -0 "$client" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# Ends the program as a desktop session does; it must end with 0.
stop_program() {
  kill -TERM "$client"
  local code=0
  wait "$client" || code=$?
  client=
  [[ $code -eq 0 ]] || fail "the program ended with $code"
}
