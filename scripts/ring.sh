#!/usr/bin/env bash
# Rings the demo's telephone line: scripts/ring.sh [N] [SOCKET]
# N rings (default 4) at the telephone's cadence, one every 6 seconds, on the
# modem emulator that scripts/run-demo.sh started (or the one at SOCKET);
# TELOMIRA_BUILD_DIR and TELOMIRA_DEMO_DIR as for run-demo.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TELOMIRA_BUILD_DIR:-$root/build}"
demo="${TELOMIRA_DEMO_DIR:-$root/demo}"
exec "$build/telomira-modemsim" --send "${2:-$demo/modem.sock}" ring "${1:-4}"
