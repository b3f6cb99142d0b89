#!/usr/bin/env bash
# Builds Telomira and runs it in this terminal against the Hayes modem
# emulator on a pseudo-terminal, in the demo/ directory:
#
#   scripts/run-demo.sh [--fresh] [--no-build] [ARGUMENT...]
#
# The settings, numbers, reminders and call log of the last demo are kept
# and used again; --fresh deletes them first, so the demo starts as on a new
# machine. --no-build runs the binaries already in the build directory and
# installs nothing; otherwise it installs only what building the program
# needs (scripts/install-deps.sh --build). Other arguments are passed to telomira (for example FAST
# to skip the title screen). Ring the line from a second terminal with
# scripts/ring.sh. TELOMIRA_BUILD_DIR and TELOMIRA_DEMO_DIR change the
# build/ and demo/ directories.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
build="${TELOMIRA_BUILD_DIR:-$root/build}"
demo="${TELOMIRA_DEMO_DIR:-$root/demo}"

fresh=0
build_first=1
arguments=()
for argument in "$@"; do
  case "$argument" in
    --fresh) fresh=1 ;;
    --no-build) build_first=0 ;;
    *) arguments+=("$argument") ;;
  esac
done

if [ "$build_first" -eq 1 ]; then
  ./scripts/install-deps.sh --build
  # A new build directory is made without the tests, which need what the
  # demo does not install; one made before keeps its settings.
  if [ -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" >/dev/null
  else
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELOMIRA_TESTS=OFF >/dev/null
  fi
  cmake --build "$build" --target telomira telomira-modemsim
fi

if [ ! -t 0 ] || [ ! -t 1 ]; then
  echo "run-demo.sh: run it in a terminal (standard input and output must be a terminal)" >&2
  exit 1
fi
cols=$(tput cols 2>/dev/null || echo 0)
rows=$(tput lines 2>/dev/null || echo 0)
if [ "$cols" -lt 80 ] || [ "$rows" -lt 25 ]; then
  echo "run-demo.sh: the terminal is ${cols}x${rows}; Telomira needs at least 80x25" >&2
  exit 1
fi

# Only a directory this script made is used or wiped, never one that merely has the name.
if [ -e "$demo" ] && [ ! -e "$demo/.telomira-demo" ] && [ -n "$(ls -A "$demo" 2>/dev/null)" ]; then
  echo "run-demo.sh: $demo exists and is not a demo directory; not touching it" >&2
  exit 1
fi
if [ -S "$demo/modem.sock" ] && "$build/telomira-modemsim" --send "$demo/modem.sock" status >/dev/null 2>&1; then
  echo "run-demo.sh: a demo already runs in $demo" >&2
  exit 1
fi
if [ "$fresh" -eq 1 ]; then
  rm -rf "$demo"
elif [ -e "$demo/.telomira-demo" ]; then
  echo "Using the settings, numbers and log of the last demo in $demo (--fresh starts anew)."
fi
mkdir -p "$demo"
touch "$demo/.telomira-demo"
# What an emulator that did not end cleanly left behind; the wait below
# must find the new one's socket and link.
rm -f "$demo/modem" "$demo/modem.sock"
"$build/telomira-modemsim" --link "$demo/modem" --control "$demo/modem.sock" --log "$demo/modem.log" \
  </dev/null >"$demo/modemsim.out" 2>&1 &
sim_pid=$!
stop_emulator() {
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
}
trap stop_emulator EXIT

for _ in $(seq 50); do
  [ -S "$demo/modem.sock" ] && [ -L "$demo/modem" ] && break
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    echo "run-demo.sh: the modem emulator did not start:" >&2
    cat "$demo/modemsim.out" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -S "$demo/modem.sock" ]; then
  echo "run-demo.sh: the modem emulator did not open its control socket" >&2
  exit 1
fi

cat <<TEXT

Telomira runs in $demo with its modem (COM2) on $(readlink "$demo/modem").
From a second terminal:
  ring the line 4 times:       $root/scripts/ring.sh 4
  make the next dial busy:     $build/telomira-modemsim --send $demo/modem.sock result 7
  other commands:              $build/telomira-modemsim --send $demo/modem.sock help
  watch the modem dialogue:    tail -f $demo/modem.log
Leave Telomira with F10.

TEXT
read -r -p "Press ENTER to start Telomira " _

set +e
TELOMIRA_COM2="$demo/modem" "$build/telomira" --dir "$demo" "${arguments[@]}"
status=$?
set -e
exit "$status"
