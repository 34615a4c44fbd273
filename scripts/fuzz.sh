#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the core library and its libFuzzer targets with clang in build-fuzz/
# and runs every target from its seed corpus.
#
#   scripts/fuzz.sh [seconds]    each target for this long (default 60)
#   scripts/fuzz.sh --runs N     each target for N inputs, from a fixed seed
#                                (for CI: the same inputs on every run)
#
# Prints the executions per target; an input that crashes or breaks an
# invariant is saved under build-fuzz/crashes/ and the script fails.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$top/build-fuzz"

limit=(-max_total_time=60)
case "${1:-}" in
"") ;;
--runs)
    [[ "${2:-}" =~ ^[0-9]+$ ]] || { echo "usage: $0 [seconds] | --runs N" >&2; exit 2; }
    limit=(-runs="$2" -seed=1)
    ;;
*)
    [[ "$1" =~ ^[0-9]+$ ]] || { echo "usage: $0 [seconds] | --runs N" >&2; exit 2; }
    limit=(-max_total_time="$1")
    ;;
esac

"$top/scripts/install-deps.sh"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DFERNPULT_FUZZ=ON "${launcher[@]}" >/dev/null
cmake --build "$build"

# The targets' files go to a temporary folder of their own, removed after; in
# memory where possible, as every save syncs to disk.
mkdir -p "$build/crashes" "$build/logs"
memory=/dev/shm
[ -d "$memory" ] && [ -w "$memory" ] || memory="$build"
TMPDIR="$(mktemp -d "$memory/fernpult-fuzz.XXXXXX")"
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
# A smaller quarantine than the default 256 MB: the machine is shared.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:quarantine_size_mb=64}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

failed=()
printf '%-22s %12s %8s  %s\n' target executions seconds result
for seeds in "$top"/tests/fuzz/corpus/*/; do
    name="$(basename "$seeds")"
    target="$build/fuzz/fuzz_$name"
    # New inputs go to the build tree; the seeds in the repository stay as they are.
    corpus="$build/corpus/$name"
    log="$build/logs/$name.log"
    mkdir -p "$corpus"
    start=$SECONDS
    result=ok
    if ! "$target" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/crashes/$name-" "$corpus" "$seeds" >"$log" 2>&1; then
        result="FAILED, see $log"
        failed+=("$name")
    fi
    executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    printf '%-22s %12s %8s  %s\n' "$name" "${executions:-?}" "$((SECONDS - start))" "$result"
done

if ((${#failed[@]})); then
    # What a remote run shows is all there is to go on: the end of each
    # failing log and the input that did it.
    for name in "${failed[@]}"; do
        echo "== $name"
        tail -n 40 "$build/logs/$name.log"
        for input in "$build/crashes/$name-"*; do
            [[ -f "$input" ]] && echo "input $(basename "$input") as base64: $(base64 -w0 "$input")"
        done
    done
    echo "Faults found in: ${failed[*]}; inputs under $build/crashes/" >&2
    exit 1
fi
