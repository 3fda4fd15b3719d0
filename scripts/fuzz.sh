#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined sanitizers) in build-fuzz/
# and runs each for SECONDS seconds from its seed corpus in fuzz/corpus/<name>/. Any finding
# (crash, sanitizer report, broken invariant, leak, time-out, memory blow-up) fails the script
# and leaves the input as build-fuzz/findings/<name>/crash-* (or leak-*, timeout-*, oom-*).
# usage: scripts/fuzz.sh [SECONDS] [TARGET...]   (default 10 seconds, every target)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
shift || true
dir="$root/build-fuzz"
bash "$root/scripts/build.sh" "$dir" -DCMAKE_CXX_COMPILER=clang++ -DGLEANER_FUZZ=ON \
    -DGLEANER_BUILD_TESTS=OFF -DGLEANER_BUILD_BENCH=OFF

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in "$root"/fuzz/fuzz_*.cpp; do
        name=$(basename "$source" .cpp)
        targets+=("${name#fuzz_}")
    done
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for name in "${targets[@]}"; do
    corpus="$dir/corpus/$name"      # grows while fuzzing; the checked-in seeds stay as they are
    findings="$dir/findings/$name"
    mkdir -p "$corpus" "$findings"
    echo "== fuzz $name for ${seconds}s"
    if ! (cd "$findings" && QT_QPA_PLATFORM=offscreen "$dir/fuzz/fuzz_$name" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 "$corpus" "$root/fuzz/corpus/$name" >"$findings/log" 2>&1); then
        tail -n 40 "$findings/log"
        failed+=("$name")
    else
        grep -E '^stat::number_of_executed_units|^Done' "$findings/log" | tr '\n' ' '
        echo
    fi
done
if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzz findings in: ${failed[*]} (inputs in $dir/findings/)" >&2
    exit 1
fi
