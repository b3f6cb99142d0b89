#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks:
#
#   scripts/install-deps.sh           what the tests need (scripts/run-tests.sh)
#   scripts/install-deps.sh --build   only what building and running the
#                                     program needs (scripts/run-demo.sh)
#
# Besides the build tools, the tests need GoogleTest, tmux and python3 (the
# end-to-end tests), clang (the fuzzing), clang-format (the sources' layout
# is checked, scripts/format.sh), iaxmodem (a software modem whose
# AT interpreter one end-to-end test talks to), logrotate (the rotation
# of contrib/ is run), strace (bench/disk_writes.py counts the program's
# flushes and renames with it) and libfaketime (a wall clock that starts in
# 1970).
set -euo pipefail
packages=(cmake ninja-build g++ libncurses-dev)
case "${1:-}" in
  --build) ;;
  "") packages+=(clang libclang-rt-dev clang-format libgtest-dev tmux python3 iaxmodem logrotate strace libfaketime) ;;
  *) echo "usage: install-deps.sh [--build]" >&2; exit 2 ;;
esac
needed=()
for pkg in "${packages[@]}"; do
  dpkg -s "$pkg" >/dev/null 2>&1 || needed+=("$pkg")
done
if [ ${#needed[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${needed[@]}"
fi
