#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a fixed time
# (default 60 s, or the first argument). Skipped with a message where
# clang or its fuzzer runtime is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
if ! command -v clang++ >/dev/null 2>&1; then
  echo "run-fuzz: clang++ not found, fuzzing skipped"
  exit 0
fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTELOMIRA_FUZZ=ON -DTELOMIRA_TESTS=OFF -DTELOMIRA_BENCH=OFF -DTELOMIRA_WERROR=ON >/dev/null
cmake --build build-fuzz --target item_reader_fuzz
corpus=build-fuzz/corpus/item_reader
mkdir -p "$corpus"
# A crash or a failed check aborts with a non-zero status and the input saved
# in build-fuzz/ for replay.
build-fuzz/item_reader_fuzz -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
  -artifact_prefix=build-fuzz/ "$corpus"
echo "run-fuzz: item_reader_fuzz ran ${seconds} s without a failure"
