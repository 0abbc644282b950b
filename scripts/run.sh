#!/usr/bin/env bash
# Starts the program against the loopback stand-in of the service, with the
# demo data (accounts alice, bob, carol, ...; password: the name followed by
# "-pass"). The program gets folders of its own under the build folder, so
# its settings and menu entry never touch the user's. It runs on the user's
# session bus, when there is one, for notifications, the tray and the file
# dialogs, but keeps its session token in memory only: the user's keyring is
# never read or written (nor is the user's real token sent to the stand-in,
# which would reject it and have it deleted). Without a session bus it gets
# none. The service stops when the program exits.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
run=$(mkdir -p "$build/run" && cd "$build/run" && pwd)
ready=$run/service.ready
rm -f "$ready"

/usr/bin/python3 "$root/tests/service/server.py" --port 0 --seed demo --ready-file "$ready" --emoji-cache "$run/emoji" >"$run/service.log" 2>&1 &
service=$!
trap 'kill $service 2>/dev/null || true; wait $service 2>/dev/null || true' EXIT

for _ in $(seq 100); do
  [[ -s $ready ]] && break
  if ! kill -0 $service 2>/dev/null; then
    echo "Error: the loopback service did not start; see $run/service.log" >&2
    exit 1
  fi
  sleep 0.1
done
base_url=$(sed -n 's/^base_url=//p' "$ready")
if [[ -z $base_url ]]; then
  echo "Error: the loopback service did not report its address; see $run/service.log" >&2
  exit 1
fi

# The service's port changes with every run: point the settings at it and
# keep whatever else the last run saved.
export XDG_CONFIG_HOME=$run/config XDG_DATA_HOME=$run/data
mkdir -p "$XDG_CONFIG_HOME/moravine" "$XDG_DATA_HOME"
/usr/bin/python3 - "$XDG_CONFIG_HOME/moravine/config.json" "$base_url" <<'PY'
import json, os, sys
path, base_url = sys.argv[1], sys.argv[2]
try:
    with open(path, encoding="utf-8") as f:
        config = json.load(f)
    if not isinstance(config, dict):
        config = {}
except (OSError, ValueError):
    config = {}
config["base_url"] = base_url
config.setdefault("last_email", "")
with open(path, "w", encoding="utf-8") as f:
    json.dump(config, f, indent=2, ensure_ascii=False)
os.chmod(path, 0o600)
PY

# The user's session bus, when one answers.
session_bus() {
  local address=${DBUS_SESSION_BUS_ADDRESS:-}
  local socket=${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/bus
  if [[ -z $address && -S $socket ]]; then
    address=unix:path=$socket
  fi
  case $address in
    '' | autolaunch:* | disabled:*) return 1 ;;
  esac
  DBUS_SESSION_BUS_ADDRESS=$address timeout 5 gdbus call --session --dest org.freedesktop.DBus \
    --object-path /org/freedesktop/DBus --method org.freedesktop.DBus.GetId >/dev/null 2>&1 || return 1
  echo "$address"
}

export MORAVINE_SECRETS=memory
if address=$(session_bus); then
  export DBUS_SESSION_BUS_ADDRESS=$address
  desktop="your session bus: notifications, tray icon and file dialogs; the sign-in stays in memory"
else
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$run/no-session-bus
  desktop="no session bus, so no notifications, tray icon or file dialogs"
fi

cat <<EOF
Service:  $base_url (log: $run/service.log)
Program:  logs to this terminal (more detail: MORAVINE_LOG=debug make run)
Settings: $XDG_CONFIG_HOME/moravine/config.json
Desktop:  $desktop
Accounts (password: the name followed by -pass, e.g. alice-pass):
  alice   superadmin
  bob     admin
  carol   member
  dave    member, no e-mail address
  erin    signs in with erin@example.test
Rooms: General, Random, Project X (private), Locked (password letmein)
Act as someone else while you watch, e.g.:
  python3 tests/service/act.py bob say General "hello"
EOF
"$build/client/moravine"
