#!/usr/bin/env bash
# Builds and runs every test, with compiler warnings as errors:
#  1. the normal build (RelWithDebInfo, the program users run): the unit,
#     scenario, layers, format and install tests, and the end-to-end tests
#     labelled e2e-release (a call paged, the first start) as a check of the
#     optimised binary;
#  2. the build under AddressSanitizer and UndefinedBehaviorSanitizer: the
#     unit, scenario, layers, format and install tests again, and every
#     end-to-end test (only here: the sanitizers see more faults in the same
#     runs);
#  3. the program alone in a plain Release build (-O3), built only: gcc's
#     analysis at -O3 warns of things it does not see at -O2;
#  4. a minute of fuzzing of the data file reader.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=$(nproc)
# The end-to-end tests spend their time waiting for the program's time
# limits and the emulated modem, not on a CPU: more of them run at once than
# there are CPUs.
e2e_jobs=$((jobs > 6 ? jobs : 6))

# The tests and benchmarks on, also in a build directory the demo made without them.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELOMIRA_WERROR=ON -DTELOMIRA_TESTS=ON \
  -DTELOMIRA_BENCH=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" -LE '^e2e$'

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTELOMIRA_SANITIZE=ON -DTELOMIRA_WERROR=ON \
  -DTELOMIRA_BENCH=OFF >/dev/null
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -LE e2e
ctest --test-dir build-sanitize --output-on-failure -j "$e2e_jobs" -L e2e

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTELOMIRA_WERROR=ON -DTELOMIRA_TESTS=OFF \
  -DTELOMIRA_BENCH=OFF >/dev/null
cmake --build build-release -j "$jobs"

./scripts/run-fuzz.sh 60
