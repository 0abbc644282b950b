#!/usr/bin/env bash
# The program started with MORAVINE_SECRETS=memory while the keyring holds a
# session token: it never reads the keyring, so it finds no token, signs
# nobody in, and leaves the keyring's token as it was. Runs under xvfb-run;
# the keyring is an unlocked one on a private session bus.
# Usage: memory_secrets_start.sh PROGRAM SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/program_session.sh"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/moravine" "$XDG_DATA_HOME"

source "$(dirname "$0")/alice_signed_in.sh"

start_program MORAVINE_SECRETS=memory MORAVINE_LOG=info,moravine_core::config::token_store=debug
wait_for 600 grep -q "no stored session token" "$root/program.log" || fail "the program never looked for a stored token"
grep -q "the session token is kept in memory only (MORAVINE_SECRETS=memory)" "$root/program.log" ||
  fail "the program does not say where the token is kept"
if control connections | grep -q '"user": *"db-1"'; then
  fail "alice was signed in from the keyring"
fi
[[ $(secret-tool lookup service Moravine user session-token) == "$token" ]] || fail "the keyring's token changed"

stop_program
echo "with MORAVINE_SECRETS=memory the keyring's token was neither used nor touched"
