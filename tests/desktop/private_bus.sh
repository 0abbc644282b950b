#!/usr/bin/env bash
# Runs a command on a private session bus of its own, with its own HOME and
# XDG folders and no display, so that the tray and notification tests never
# reach the desktop of whoever runs the suite. MODE names the stand-ins that
# serve on the bus before the command starts:
#   bare           nothing but the bus
#   watcher        a StatusNotifierWatcher (fake_watcher.py)
#   notifications  a notification server (fake_notifications.py)
#   portal         the settings portal (fake_portal.py)
#   nobus          no session bus at all
# The command sees MORAVINE_TEST_SESSION=MODE and MORAVINE_FAKE_LOG, the
# file the stand-ins write to.
# Usage: private_bus.sh MODE COMMAND [ARGS...]
set -euo pipefail

mode=$1
shift
here=$(dirname "$0")

if [[ "$mode" == inside-* ]]; then
  mode=${mode#inside-}
  stand_in=
  case "$mode" in
    watcher) script=fake_watcher.py name=org.kde.StatusNotifierWatcher ;;
    notifications) script=fake_notifications.py name=org.freedesktop.Notifications ;;
    portal) script=fake_portal.py name=org.freedesktop.portal.Desktop ;;
    *) script= ;;
  esac
  if [[ -n "$script" ]]; then
    # Debian's interpreter, which has the D-Bus bindings.
    /usr/bin/python3 "$here/$script" &
    stand_in=$!
    trap 'kill $stand_in 2>/dev/null || true; wait $stand_in 2>/dev/null || true' EXIT
    timeout 20 gdbus wait --session --timeout 20 "$name"
  fi
  MORAVINE_TEST_SESSION=$mode "$@"
  exit $?
fi

source "$(dirname "$0")/private_dirs.sh"
export MORAVINE_FAKE_LOG=$root/stand-in.log
: >"$MORAVINE_FAKE_LOG"
export PYTHONDONTWRITEBYTECODE=1

case "$mode" in
  nobus)
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$root/no-bus-here
    MORAVINE_TEST_SESSION=nobus "$@"
    ;;
  bare | watcher | notifications | portal)
    dbus-run-session -- bash "$0" "inside-$mode" "$@"
    ;;
  *)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac
