#!/usr/bin/env bash
# Builds the fuzz targets of the file readers with clang into build-fuzz/ (or
# $KOVREL_FUZZ_BUILD_DIR) and runs each for a bounded time over a copy of its seed corpus
# in fuzz/corpus/, so the repository's corpus stays as it is. Any crash, sanitizer report,
# leak, timeout (one input over 10 s) or memory use over 2 GiB fails the script; the input
# that did it is kept in build-fuzz/artifacts/. As many targets run at once as there are
# cores.
#   scripts/fuzz.sh                 every target for 20 s
#   KOVREL_FUZZ_SECONDS=600 scripts/fuzz.sh xlsx csv   a longer run of some targets
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KOVREL_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${KOVREL_FUZZ_SECONDS:-20}"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(csv xlsx language initfile connectstring helpindex zip logo)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DKOVREL_BUILD_FUZZ=ON -DKOVREL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/%/_fuzz}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/artifacts"
# Runs one target; its log and, on failure, a mark are left in the work folder.
run_target() {
    local target="$1" corpus="$work/$1"
    mkdir -p "$corpus"
    cp -r "$root/fuzz/corpus/$target/." "$corpus/"
    if ! "$build/fuzz/${target}_fuzz" "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 \
        -timeout=10 -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
        >"$work/$target.log" 2>&1; then
        touch "$work/$target.failed"
    fi
}

# As many targets at once as there are cores; each gets its full time.
running=0
for target in "${targets[@]}"; do
    echo "== $target: ${seconds}s"
    run_target "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$(nproc)" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait
failed=()
for target in "${targets[@]}"; do
    if [ -e "$work/$target.failed" ]; then
        echo "== $target failed:"
        tail -n 60 "$work/$target.log"
        failed+=("$target")
    fi
    grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units)' "$work/$target.log" |
        sed "s/^/$target: /" || true
done
[ ${#failed[@]} -eq 0 ] || echo "Fuzz targets that failed: ${failed[*]} (inputs in $build/artifacts/)"
echo "fuzz: $((${#targets[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
