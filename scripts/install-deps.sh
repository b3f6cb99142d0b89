#!/usr/bin/env bash
# Installs the build and test tools a fresh Debian machine lacks (iaxmodem:
# a software modem whose AT interpreter one end-to-end test talks to;
# logrotate: one test rotates the logs with the example of contrib/).
set -euo pipefail
needed=()
for pkg in cmake ninja-build g++ clang libclang-rt-dev libncurses-dev libgtest-dev tmux iaxmodem logrotate; do
  dpkg -s "$pkg" >/dev/null 2>&1 || needed+=("$pkg")
done
if [ ${#needed[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${needed[@]}"
fi
