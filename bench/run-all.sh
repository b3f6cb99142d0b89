#!/bin/sh
# Builds the benchmarks (optimised, in build-bench/ next to this directory's
# parent) and prints every figure: the real binary on pseudo-terminals
# against telomira-modemsim, the wake-up latency against an instant modem,
# then the in-process memory benchmarks and seeded worlds under faults.
#   bench/run-all.sh [--quick]     --quick: shorter runs, for a smoke test
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${TELOMIRA_BENCH_BUILD:-$root/build-bench}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELOMIRA_TESTS=OFF -DTELOMIRA_BENCH=ON >/dev/null
ninja -C "$build" telomira telomira-modemsim telomira-bench-polling bench_status_memory bench_month_memory \
    bench_world_years >/dev/null

if [ "${1:-}" = "--quick" ]; then
    pty_options="--idle-seconds 5 --startups 2 --emulated-startups 1 --keys 3 --rings 2"
    entries=10000
    days=3
    wake_options="--commands 100"
    disk_calls=3
    worlds=60
else
    pty_options=""
    entries=100000
    days=30
    wake_options=""
    disk_calls=20
    worlds=12175  # a month each: 1,000 simulated years
fi

echo "== machine"
echo "nproc: $(nproc)"
grep -m1 "model name" /proc/cpuinfo || true
echo "kernel: $(uname -r)"
echo
echo "== the real binary on pseudo-terminals"
# shellcheck disable=SC2086
python3 "$here/pty_bench.py" --telomira "$build/telomira" --modemsim "$build/telomira-modemsim" \
    --polling "$build/telomira-bench-polling" --json "$build/pty_bench.json" $pty_options
echo
echo "== wake-up latency: reply to the next command, program and modem on CPU 0"
# shellcheck disable=SC2086
python3 "$here/wake_bench.py" --telomira "$build/telomira" --cpu 0 $wake_options
echo
echo "== what a call costs the disk"
if command -v strace >/dev/null; then
    python3 "$here/disk_writes.py" --telomira "$build/telomira" --modemsim "$build/telomira-modemsim" \
        --calls "$disk_calls"
else
    echo "(strace is not installed)"
fi
echo
echo "== memory: $entries status entries (simulated platform)"
"$build/bench_status_memory" "$entries"
echo
echo "== memory: $days simulated days of events (simulated platform)"
"$build/bench_month_memory" "$days"
echo
echo "== seeded worlds: $worlds simulated months under every kind of fault, and under the kinds the program comes through"
"$build/bench_world_years" --seeds "$worlds" --faults all || true
"$build/bench_world_years" --seeds "$worlds" --faults double-replies,disk-full || true
