#!/usr/bin/env bash
# `make run`'s script with a stand-in for the program that writes down what
# it was given: the demo accounts are printed, the program gets the user's
# session bus when one answers and none otherwise, and in both cases keeps
# its session token in memory only.
# Usage: run_script.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

mkdir -p "$root/build/client"
cat >"$root/build/client/moravine" <<'STUB'
#!/usr/bin/env bash
{
  echo "bus=${DBUS_SESSION_BUS_ADDRESS-}"
  echo "secrets=${MORAVINE_SECRETS-}"
  echo "config=$XDG_CONFIG_HOME"
} >"$(dirname "$0")/../seen"
STUB
chmod +x "$root/build/client/moravine"

seen() { sed -n "s/^$1=//p" "$root/build/seen"; }
fail() { echo "$1"; cat "$root/out"; cat "$root/build/seen" 2>/dev/null || true; exit 1; }

# Without a session bus.
rm -f "$root/build/seen"
env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$root/no-runtime" \
  bash "$source_dir/scripts/run.sh" "$root/build" >"$root/out" 2>&1 || fail "run.sh failed without a bus"
[[ $(seen secrets) == memory ]] || fail "the token is not kept in memory without a bus"
[[ $(seen bus) == "unix:path=$root/build/run/no-session-bus" ]] || fail "the program was given a bus that is not there"
grep -q "no session bus" "$root/out" || fail "run.sh does not say there is no bus"
for line in "alice   superadmin" "bob     admin" "erin    signs in with erin@example.test" "Locked (password letmein)" \
  "tests/service/act.py bob say General"; do
  grep -qF "$line" "$root/out" || fail "run.sh does not print: $line"
done
base_url=$(sed -n 's/^base_url=//p' "$root/build/run/service.ready")
grep -qF "\"base_url\": \"$base_url\"" "$(seen config)/moravine/config.json" || fail "config.json does not point at the service"

# On a session bus of its own, as a desktop session has.
rm -f "$root/build/seen"
dbus-run-session -- bash -c 'echo "$DBUS_SESSION_BUS_ADDRESS" >"$1/bus"; bash "$2/scripts/run.sh" "$1/build"' \
  _ "$root" "$source_dir" >"$root/out" 2>&1 || fail "run.sh failed on a bus"
[[ $(seen secrets) == memory ]] || fail "the token is not kept in memory on the user's bus"
[[ $(seen bus) == "$(cat "$root/bus")" ]] || fail "the program was not given the session bus"
grep -q "your session bus" "$root/out" || fail "run.sh does not say it uses the session bus"
echo "run.sh gives the program the session bus when there is one, and memory for the token"
