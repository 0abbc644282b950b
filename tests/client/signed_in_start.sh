#!/usr/bin/env bash
# The program started with a session token in the keyring: it signs in on
# its own and opens the live session, and the stand-in service sees the user
# connected. Runs under xvfb-run; the keyring is an unlocked one on a private
# session bus, and the program gets folders of its own.
# Usage: signed_in_start.sh PROGRAM SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/program_session.sh"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/moravine" "$XDG_DATA_HOME"

printf 'test-password' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
pids+=($!)
timeout 20 gdbus wait --session --timeout 20 org.freedesktop.secrets

/usr/bin/python3 "$source_dir/tests/service/server.py" --port 0 --seed demo --ready-file "$root/ready" >"$root/service.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $root/ready ]] && break; sleep 0.1; done
base_url=$(sed -n 's/^base_url=//p' "$root/ready")
[[ -n $base_url ]] || { echo "the service did not start"; cat "$root/service.log"; exit 1; }

control() {
  /usr/bin/python3 - "$base_url/__control/$1" "${2-}" <<'PY'
import sys, urllib.request
url, body = sys.argv[1], sys.argv[2]
request = urllib.request.Request(url, data=body.encode() if body else None, headers={"Content-Type": "application/json"})
print(urllib.request.urlopen(request, timeout=10).read().decode())
PY
}
token=$(control token '{"login":"alice"}' | /usr/bin/python3 -c 'import json, sys; print(json.load(sys.stdin)["token"])')
printf '%s' "$token" | secret-tool store --label=Moravine service Moravine user session-token
printf '{"base_url": "%s", "last_email": ""}' "$base_url" >"$XDG_CONFIG_HOME/moravine/config.json"

"$program" 2>"$root/program.log" &
client=$!
connected=no
for _ in $(seq 200); do
  if control connections | grep -q '"user": *"db-1"'; then
    connected=yes
    break
  fi
  kill -0 $client 2>/dev/null || break
  sleep 0.1
done
if [[ $connected != yes ]]; then
  echo "alice's live session never opened"
  cat "$root/program.log"
  exit 1
fi

kill -TERM $client
code=0
wait $client || code=$?
client=
cat "$root/program.log"
if [[ $code -ne 0 ]]; then
  echo "the program ended with $code"
  exit 1
fi
# The stored token is read and used, and never written to the log.
if grep -q -- "$token" "$root/program.log"; then
  echo "the token reached the log"
  exit 1
fi
echo "alice was signed in from the keyring and connected"
