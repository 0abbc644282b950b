# Sourced after program_session.sh by the program tests that start signed
# in: an unlocked keyring on the private bus holding alice's session token,
# the stand-in service with the demo data, config.json pointing at it, and
# `control` for the service's control API. Sets base_url and token.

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
