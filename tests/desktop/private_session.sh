#!/usr/bin/env bash
# Runs a command in a private desktop session for the keyring tests: its own
# HOME and XDG folders, no display (a locked keyring would otherwise try to
# show a prompt and hang the test), and one of three keyrings:
#   unlocked  a session bus with a keyring daemon unlocked by a password
#   locked    the same keyring, locked again before the command runs
#   silent    a session bus whose keyring never answers
#   none      no session bus at all
# Usage: private_session.sh MODE COMMAND [ARGS...]
set -euo pipefail

mode=$1
shift

if [[ "$mode" == inside-silent ]]; then
  # Debian's interpreter, which has the GObject bindings.
  /usr/bin/python3 "$(dirname "$0")/silent_keyring.py" &
  keyring=$!
  trap 'kill $keyring 2>/dev/null || true; wait $keyring 2>/dev/null || true' EXIT
  timeout 20 gdbus wait --session --timeout 20 org.freedesktop.secrets
  MORAVINE_TEST_SESSION=silent "$@"
  exit $?
fi

if [[ "$mode" == inside-* ]]; then
  mode=${mode#inside-}
  printf 'test-password' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
  daemon=$!
  trap 'kill $daemon 2>/dev/null || true; wait $daemon 2>/dev/null || true' EXIT
  timeout 20 gdbus wait --session --timeout 20 org.freedesktop.secrets
  if [[ "$mode" == locked ]]; then
    # Storing once makes sure the login collection exists before locking it.
    printf 'x' | secret-tool store --label=setup purpose setup
    gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets \
      --method org.freedesktop.Secret.Service.Lock "['/org/freedesktop/secrets/collection/login']" >/dev/null
  fi
  MORAVINE_TEST_SESSION=$mode "$@"
  exit $?
fi

source "$(dirname "$0")/private_dirs.sh"

case "$mode" in
  none)
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$root/no-bus-here
    MORAVINE_TEST_SESSION=none "$@"
    ;;
  unlocked | locked | silent)
    dbus-run-session -- bash "$0" "inside-$mode" "$@"
    ;;
  *)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac
