#!/usr/bin/env bash
# run-fuzzers.sh <fuzz build folder> <total seconds> [jobs]: runs every fuzz target built there, starting
# from its seeds in fuzz/corpus/<target>/ (new inputs go to a scratch copy), within a total wall-time budget.
# The targets share the processors: as many run at once as there are processors (or jobs), and each gets
# the same time: the budget over the rounds of jobs targets it takes, total / ceil(targets / jobs) seconds
# (at least 1). Each line of fuzzers.txt names a target and
# the libFuzzer options it always runs with (vrdx_fuzzer's OPTIONS, e.g. -max_len=65536).
# Prints a table of every target's executions (the inputs it ran) and marks each that ran fewer than
# VRDX_FUZZ_MIN_EXECUTIONS (default 10,000) in its time: too few to be worth its share of the budget. Fails,
# after every target has run, when any target failed (a finding, or a target that did not run); a target
# under the mark is reported, not failed, since its count depends on the machine's load.
set -euo pipefail
build=$1
total=$2
jobs=${3:-$(nproc 2>/dev/null || echo 2)}
root=$(cd "$(dirname "$0")/../.." && pwd)
list="$build/fuzzers.txt"
[ -f "$list" ] || { echo "no fuzz targets"; exit 0; }
case "$total" in '' | *[!0-9]*) echo "the fuzzing budget must be a whole number of seconds: '$total'" >&2; exit 2 ;; esac
case "$jobs" in '' | 0 | *[!0-9]*) echo "the number of fuzzing jobs must be a positive number: '$jobs'" >&2; exit 2 ;; esac
minimum=${VRDX_FUZZ_MIN_EXECUTIONS:-10000}
case "$minimum" in '' | *[!0-9]*) echo "VRDX_FUZZ_MIN_EXECUTIONS must be a whole number: '$minimum'" >&2; exit 2 ;; esac

targets=()
options=()
while read -r target rest; do
    [ -n "$target" ] || continue
    targets+=("$target")
    options+=("$rest")
done <"$list"
count=${#targets[@]}
[ "$count" -gt 0 ] || { echo "no fuzz targets"; exit 0; }
[ "$jobs" -le "$count" ] || jobs=$count
rounds=$(((count + jobs - 1) / jobs))
seconds=$((total / rounds))
[ "$seconds" -ge 1 ] || seconds=1
echo "fuzzing $count targets, $jobs at a time, ${seconds}s each (budget ${total}s)"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# run_target <index>: one libFuzzer run in its own scratch folder; its log stays for the summary.
run_target() {
    local target=${targets[$1]}
    local work="$scratch/$target"
    mkdir -p "$work/corpus"
    if [ -d "$root/fuzz/corpus/$target" ]; then
        cp -r "$root/fuzz/corpus/$target/." "$work/corpus/"
    fi
    # The options are libFuzzer flags from the build's own list, split on blanks on purpose.
    # shellcheck disable=SC2086
    if "$build/fuzz/$target" ${options[$1]} -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$work/" "$work/corpus" >"$work/log" 2>&1; then
        touch "$work/passed"
    fi
    # The processor time the target had (its user and system time, the second line of times; not through a
    # pipe, whose subshell would have no children): under load it tells a starved target from a slow one.
    times >"$work/times"
}

# seconds_of <times line>: the processor seconds of a line of times ("0m12.345s 0m1.234s"), to a tenth.
seconds_of() {
    echo "$1" | awk '{ t = 0; for (i = 1; i <= NF; i++) { split($i, p, "m"); sub("s", "", p[2]); t += p[1] * 60 + p[2] }
                       printf "%.1f", t }'
}

running=0
for i in "${!targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    run_target "$i" &
    running=$((running + 1))
done
wait || true

failed=()
few=()
printf '  %-32s %12s %10s %10s  %s\n' target executions "per second" "processor" result
for target in "${targets[@]}"; do
    work="$scratch/$target"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log" | tail -n 1)
    processor="$(seconds_of "$(sed -n 2p "$work/times" 2>/dev/null)")s"
    result=passed
    [ -f "$work/passed" ] || result=FAILED
    if [ "${runs:-0}" -lt "$minimum" ]; then
        result="$result, under $minimum"
        few+=("$target")
    fi
    printf '  %-32s %12s %10s %10s  %s\n' "$target" "${runs:-?}" "${rate:-?}" "$processor" "$result"
done
if [ ${#few[@]} -gt 0 ]; then
    echo "targets under $minimum executions in ${seconds}s: ${few[*]}"
fi
for target in "${targets[@]}"; do
    work="$scratch/$target"
    if [ ! -f "$work/passed" ]; then
        tail -n 60 "$work/log"
        for artifact in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
            [ -e "$artifact" ] || continue
            mkdir -p "$build/artifacts"
            cp "$artifact" "$build/artifacts/$target-$(basename "$artifact")"
            echo "kept the failing input as build/$(basename "$build")/artifacts/$target-$(basename "$artifact")"
        done
        echo "fuzz target $target failed"
        failed+=("$target")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "failed fuzz targets: ${failed[*]}"
    exit 1
fi
