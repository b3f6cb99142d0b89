#!/usr/bin/env bash
# Rings the demo's telephone line: scripts/ring.sh [N] [SOCKET]
# N rings (default 4) at the telephone's cadence, one every 6 seconds, on the
# modem emulator that scripts/run-demo.sh started (or the one at SOCKET).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
exec "$root/build/telomira-modemsim" --send "${2:-$root/demo/modem.sock}" ring "${1:-4}"
