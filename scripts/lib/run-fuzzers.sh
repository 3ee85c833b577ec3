#!/usr/bin/env bash
# run-fuzzers.sh <fuzz build folder> <total seconds> [jobs]: runs every fuzz target built there, starting
# from its seeds in fuzz/corpus/<target>/ (new inputs go to a scratch copy), within a total wall-time budget.
# The targets share the processors: as many run at once as there are processors (or jobs). Each line of
# fuzzers.txt names a target, its share of the time and the libFuzzer options it always runs with
# (vrdx_fuzzer's SHARE and OPTIONS, e.g. "dds_fuzzer 3 -max_len=2097152"). A target's time is set when it
# starts, from what is left: the processor time until the end of the budget (jobs x the seconds left) less
# what the running targets still have and the runs' overrun (below), split over the targets not yet started
# by their shares. A target
# that starts or ends late (its seeds, its exit checks, a loaded machine) takes from the ones after it, so the
# stage keeps to its budget; one that runs tens of thousands of inputs a second takes a share of 1, a slow
# one more. Prints a table of every target's executions (the inputs it ran) and marks each that ran fewer
# than VRDX_FUZZ_MIN_EXECUTIONS (default 10,000) in its time: too few to be worth its share of the budget.
# Fails, after every target has run, when any target failed (a finding, or a target that did not run); a
# target under the mark is reported, not failed, since its count depends on the machine's load.
# AddressSanitizer keeps freed blocks in a quarantine of 32 MiB here rather than its 256 MiB: a use after
# free is still caught while the block is among the last 32 MiB freed (an input's whole run over a scene
# frees a few MiB), and the targets run about 1.7 times the inputs, their allocations no longer cycling
# through a quarter of a gigabyte of cold memory.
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
shares=()
options=()
unshared=0
while read -r target share rest; do
    [ -n "$target" ] || continue
    case "$share" in '' | 0 | *[!0-9]*) echo "fuzzers.txt: the share of $target must be a positive number: '$share'" >&2; exit 2 ;; esac
    targets+=("$target")
    shares+=("$share")
    options+=("$rest")
    unshared=$((unshared + share))
done <"$list"
count=${#targets[@]}
[ "$count" -gt 0 ] || { echo "no fuzz targets"; exit 0; }
[ "$jobs" -le "$count" ] || jobs=$count
echo "fuzzing $count targets, $jobs at a time, each for its share of the budget of ${total}s"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=32"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# run_target <index> <seconds>: one libFuzzer run in its own scratch folder; its log stays for the summary,
# and the file 'ended' tells the scheduler it has ended.
run_target() {
    local target=${targets[$1]} seconds=$2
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
    now_ms >"$work/ended"
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# seconds_of <times line>: the processor seconds of a line of times ("0m12.345s 0m1.234s"), to a tenth.
seconds_of() {
    echo "$1" | awk '{ t = 0; for (i = 1; i <= NF; i++) { split($i, p, "m"); sub("s", "", p[2]); t += p[1] * 60 + p[2] }
                       printf "%.1f", t }'
}

# A run takes longer than its time: the start, the seeds (real-sized files under the sanitizers), the exit
# checks; seconds on a loaded machine. The mean of that overrun over the runs ended so far (1 s before the
# first ends, at most 3 s: one run starved by its neighbours must not starve all the others) is kept free
# for every run still to come, so the last targets are not left with nothing.
deadline=$(($(now_ms) + total * 1000))
running=()   # the indices of the targets running
ends=()      # by index: when its time is up, in milliseconds
allotted=()  # by index: its seconds
overrun=0    # the ended runs' overrun, in milliseconds
ended=0
# The largest shares start first: the short runs at the end fill both processors up to the deadline.
order=$(for i in "${!targets[@]}"; do echo "${shares[i]} $i"; done | sort -s -k1,1nr | cut -d ' ' -f 2)
started=0
for i in $order; do
    while :; do
        still=()
        for k in "${running[@]}"; do
            if [ -f "$scratch/${targets[k]}/ended" ]; then
                late=$(($(cat "$scratch/${targets[k]}/ended") - ends[k]))
                [ "$late" -le 0 ] || overrun=$((overrun + late))
                ended=$((ended + 1))
            else
                still+=("$k")
            fi
        done
        running=("${still[@]}")
        [ "${#running[@]}" -ge "$jobs" ] || break
        wait -n || true
    done
    now=$(now_ms)
    mean=1000
    [ "$ended" -eq 0 ] || mean=$((overrun / ended))
    [ "$mean" -le 3000 ] || mean=3000
    free=$((jobs * (deadline - now) - mean * (count - started + ${#running[@]})))
    for k in "${running[@]}"; do
        [ "${ends[k]}" -le "$now" ] || free=$((free - (ends[k] - now)))
    done
    seconds=$((free * shares[i] / unshared / 1000))
    # Never past the deadline, however large its share.
    [ "$seconds" -le $(((deadline - now - mean) / 1000)) ] || seconds=$(((deadline - now - mean) / 1000))
    [ "$seconds" -ge 1 ] || seconds=1
    started=$((started + 1))
    unshared=$((unshared - shares[i]))
    allotted[i]=$seconds
    ends[i]=$((now + seconds * 1000))
    mkdir -p "$scratch/${targets[i]}"
    run_target "$i" "$seconds" &
    running+=("$i")
done
wait || true

failed=()
few=()
printf '  %-32s %6s %12s %10s %10s  %s\n' target time executions "per second" "processor" result
for i in "${!targets[@]}"; do
    target=${targets[i]}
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
    printf '  %-32s %6s %12s %10s %10s  %s\n' "$target" "${allotted[i]}s" "${runs:-?}" "${rate:-?}" "$processor" \
        "$result"
done
if [ ${#few[@]} -gt 0 ]; then
    echo "targets under $minimum executions in their time: ${few[*]}"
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
