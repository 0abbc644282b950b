#!/usr/bin/env bash
# Starts the program.
set -euo pipefail
build=${1:-build}
exec "$build/client/moravine"
