#!/usr/bin/env bash
# Starts the program against the loopback stand-in of the service, with the
# demo data (accounts alice, bob, carol, ...; password: the name followed by
# "-pass"). The program gets folders of its own under the build folder, so
# its settings and menu entry never touch the user's, and no session bus, so
# its session token never reaches the user's keyring (nor is the user's real
# token sent to the stand-in, which would reject it and have it deleted).
# The service stops when the program exits.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
run=$(mkdir -p "$build/run" && cd "$build/run" && pwd)
ready=$run/service.ready
rm -f "$ready"

/usr/bin/python3 "$root/tests/service/server.py" --port 0 --seed demo --ready-file "$ready" >"$run/service.log" 2>&1 &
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

echo "Service: $base_url (log: $run/service.log)"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$run/no-session-bus
"$build/client/moravine"
