#!/usr/bin/env bash
# The program started with a session token in the keyring: it signs in on
# its own and opens the live session, and the stand-in service sees the user
# connected. Runs under xvfb-run; the keyring is an unlocked one on a private
# session bus, and the program gets folders of its own.
# Usage: signed_in_start.sh PROGRAM SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/program_session.sh"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/moravine" "$XDG_DATA_HOME"

source "$(dirname "$0")/alice_signed_in.sh"

alice_connected() { control connections | grep -q '"user": *"db-1"'; }

start_program
wait_for 200 alice_connected || fail "alice's live session never opened"
stop_program
cat "$root/program.log"
# The stored token is read and used, and never written to the log.
if grep -q -- "$token" "$root/program.log"; then
  echo "the token reached the log"
  exit 1
fi
echo "alice was signed in from the keyring and connected"
