#!/usr/bin/env bash
# A click on a notification brings the program's window forward at once,
# even while nothing else happens in the program. The program is signed in
# from the keyring, its window is hidden from outside (the program does not
# know, so it keeps no timer running), a private message raises a
# notification on a stand-in notification server, and the click comes right
# after the live session's heartbeat answer, so that the next one is seconds
# away. Runs under xvfb-run on a private session bus.
# Usage: notification_click.sh PROGRAM SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/program_session.sh"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/moravine" "$XDG_DATA_HOME"
x_window() { /usr/bin/python3 "$source_dir/tests/client/x_window.py" "$@"; }

MORAVINE_FAKE_LOG=$root/notifications.log /usr/bin/python3 "$source_dir/tests/desktop/fake_notifications.py" &
pids+=($!)
timeout 20 gdbus wait --session --timeout 20 org.freedesktop.Notifications

source "$(dirname "$0")/alice_signed_in.sh"

pings() {
  control 'frames?user=db-1' | /usr/bin/python3 -c '
import json, sys
print(sum(1 for c in json.load(sys.stdin) for f in c["received"] if f.get("text") == "{\"type\":\"Ping\"}"))'
}
window=
connected_window() {
  control connections | grep -q '"user": *"db-1"' && window=$(x_window find "$client") && [[ -n $window ]]
}

start_program
wait_for 200 connected_window || fail "alice's window never came up connected"

x_window unmap "$window"
for _ in $(seq 50); do x_window viewable "$window" || break; sleep 0.1; done
! x_window viewable "$window" || fail "the window could not be hidden"

control push '{"user":"db-1","text":"{\"type\":\"UserPrivateMessage\",\"from\":\"db-2\",\"id\":\"d-1-1\",\"message\":\"Are you there?\"}"}' >/dev/null
for _ in $(seq 100); do [[ -s $root/notifications.log ]] && break; sleep 0.1; done
[[ -s $root/notifications.log ]] || fail "the private message raised no notification"
id=$(head -n 1 "$root/notifications.log" | /usr/bin/python3 -c 'import json, sys; print(json.load(sys.stdin)["id"])')

# Right after a heartbeat's answer has been drawn, the program has nothing
# to do for about five seconds.
before=$(pings)
for _ in $(seq 100); do [[ $(pings) -gt $before ]] && break; sleep 0.05; done
[[ $(pings) -gt $before ]] || fail "no heartbeat within five seconds"
sleep 0.3

gdbus call --session --dest org.freedesktop.Notifications --object-path /org/freedesktop/Notifications \
  --method org.moravine.FakeNotifications.Click "$id" >/dev/null
shown=no
for _ in $(seq 20); do
  if x_window viewable "$window"; then
    shown=yes
    break
  fi
  sleep 0.1
done
[[ $shown == yes ]] || fail "the click did not bring the idle window forward within 2 s"

stop_program
echo "the notification click brought the idle window forward at once"
