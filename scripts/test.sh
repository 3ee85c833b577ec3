#!/usr/bin/env bash
# Sets up everything and runs every test:
#   1. installs the missing Debian packages and checks the sources (scripts/lib/check-sources.sh),
#   2. builds everything with all tests under AddressSanitizer and UndefinedBehaviorSanitizer with clang (the
#      build generates the demo content, build/asan/content, with the content tool) and runs the tests,
#   3. builds the test programs with g++ as a plain optimised release build without sanitizers, build/plain (the
#      libraries at -O2, the test programs' and corpus replays' own sources at -O0), and runs
#      every test again: faults that the sanitizers' own allocators hide (a freed block that a plain heap hands
#      out again at once) show there,
#   4. builds and runs the threading tests under ThreadSanitizer with clang, on the content the first build
#      generated,
#   5. when clang is there, builds the libFuzzer targets and runs them on their seeds within a total budget,
#      as many at once as there are processors.
# Each test stage prints its ten slowest tests. At the end (also when a stage fails) it prints each stage's wall
# time and processor time, the total, and the figure for a 2-processor machine: on a machine of two
# processors (or fewer, or a process pinned to two) the measured wall time itself; on a larger one an
# extrapolation from the processor time. A warning follows every stage once that figure passes the budget.
# Environment: VRDX_BUDGET_MINUTES (default 30, the budget on two idle processors; 45 is the one beside busy
# neighbours) is that budget; VRDX_FUZZ_SECONDS (default 260) is the fuzzing stage's total wall time;
# VRDX_SKIP_TSAN=1 and VRDX_SKIP_FUZZ=1 skip those stages.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

VRDX_BUDGET_MINUTES=${VRDX_BUDGET_MINUTES:-30}
case "$VRDX_BUDGET_MINUTES" in '' | 0 | *[!0-9]*)
    echo "VRDX_BUDGET_MINUTES must be a positive whole number of minutes: '$VRDX_BUDGET_MINUTES'" >&2
    exit 2 ;;
esac
VRDX_BUDGET_SECONDS=$((VRDX_BUDGET_MINUTES * 60))

# The headless game run's wall time, a figure for the log (the run's test prints it; passing tests are quiet).
vrdx_print_wall_time() {
    grep -h "\[ wall time \]" "$VRDX_ROOT/build/$1/Testing/Temporary/LastTest.log" 2>/dev/null |
        sed "s/^/$1: /" || true
}

# vrdx_children_cpu_ms <variable>: sets the variable to the processor time (user + system) of the script's
# finished children so far, in milliseconds. 'times' runs in this shell: a subshell would count only its own.
vrdx_times_file=$(mktemp)
vrdx_children_cpu_ms() {
    times >"$vrdx_times_file"
    local line total=0 field minutes seconds
    line=$(tail -n 1 "$vrdx_times_file")
    for field in $line; do
        minutes=${field%%m*}
        seconds=${field#*m}
        seconds=${seconds%s}
        total=$((total + minutes * 60000 + 10#${seconds%.*} * 1000 + 10#${seconds#*.}))
    done
    printf -v "$1" '%s' "$total"
}

# The figure for two processors: measured where this script has two or fewer, extrapolated elsewhere.
VRDX_PROCESSORS=$(nproc 2>/dev/null || echo 2)
if [ "$VRDX_PROCESSORS" -le 2 ]; then
    vrdx_budget_kind=measured
else
    vrdx_budget_kind=extrapolated
fi

vrdx_stage_names=()
vrdx_stage_walls=()
vrdx_stage_cpus=()
vrdx_stage_kinds=()

# vrdx_stage <name> <work|budget> <command...>: runs one stage and records its wall and processor time. A
# 'work' stage takes its processor time over two processors on a 2-processor machine; a 'budget' stage (the
# fuzzing, bound by its own wall time) takes the same wall time everywhere.
vrdx_stage() {
    local name=$1 kind=$2
    shift 2
    local start cpu after
    start=$(date +%s%N)
    vrdx_children_cpu_ms cpu
    vrdx_stage_names+=("$name")
    vrdx_stage_kinds+=("$kind")
    vrdx_stage_walls+=(-1)
    vrdx_stage_cpus+=(0)
    "$@"
    local last=$((${#vrdx_stage_names[@]} - 1))
    vrdx_stage_walls[last]=$((($(date +%s%N) - start) / 1000000))
    vrdx_children_cpu_ms after
    vrdx_stage_cpus[last]=$((after - cpu))
    vrdx_check_budget
}

# vrdx_stage_estimate <index>: the stage's figure for two processors, in milliseconds. A 'work' stage on a
# larger machine takes its processor time over two processors when that is longer than its wall time.
vrdx_stage_estimate() {
    local wall=${vrdx_stage_walls[$1]} cpu=${vrdx_stage_cpus[$1]}
    if [ "${vrdx_stage_kinds[$1]}" = work ] && [ "$VRDX_PROCESSORS" -gt 2 ] && [ $((cpu / 2)) -gt "$wall" ]; then
        echo $((cpu / 2))
    else
        echo "$wall"
    fi
}

# Warns, after each stage, once the figure so far passes the budget: a run that will be over says so early.
vrdx_check_budget() {
    local i sum=0
    for i in "${!vrdx_stage_names[@]}"; do
        [ "${vrdx_stage_walls[i]}" -ge 0 ] && sum=$((sum + $(vrdx_stage_estimate "$i")))
    done
    if [ "$sum" -gt $((VRDX_BUDGET_SECONDS * 1000)) ]; then
        printf 'warning: after "%s" the test command has taken %s on 2 processors (%s), over its budget of %d minutes\n' \
            "${vrdx_stage_names[${#vrdx_stage_names[@]} - 1]}" "$(vrdx_format_seconds "$sum")" "$vrdx_budget_kind" \
            "$VRDX_BUDGET_MINUTES"
    fi
}

vrdx_format_seconds() {
    local ms=$1
    printf '%d:%02d' $((ms / 60000)) $((ms / 1000 % 60))
}

# Prints the stage table and the budget line; a stage that did not finish shows as failed.
vrdx_print_stages() {
    local i wall cpu estimate total=0 totalCpu=0 totalEstimate=0
    printf '\n== stage times (wall, processor time; 2-processor figure, %s) on %s processors, load %s\n' \
        "$vrdx_budget_kind" "$VRDX_PROCESSORS" "$(cut -d ' ' -f 1-3 /proc/loadavg 2>/dev/null || echo '?')"
    for i in "${!vrdx_stage_names[@]}"; do
        wall=${vrdx_stage_walls[i]}
        if [ "$wall" -lt 0 ]; then
            printf '   %-22s failed\n' "${vrdx_stage_names[i]}"
            continue
        fi
        cpu=${vrdx_stage_cpus[i]}
        estimate=$(vrdx_stage_estimate "$i")
        total=$((total + wall))
        totalCpu=$((totalCpu + cpu))
        totalEstimate=$((totalEstimate + estimate))
        printf '   %-22s %7s %9s %7s\n' "${vrdx_stage_names[i]}" "$(vrdx_format_seconds "$wall")" \
            "$(vrdx_format_seconds "$cpu")" "$(vrdx_format_seconds "$estimate")"
    done
    printf '   %-22s %7s %9s %7s\n' total "$(vrdx_format_seconds "$total")" "$(vrdx_format_seconds "$totalCpu")" \
        "$(vrdx_format_seconds "$totalEstimate")"
    if [ "$totalEstimate" -gt $((VRDX_BUDGET_SECONDS * 1000)) ]; then
        printf 'warning: on 2 processors the test command took %s (%s), over its budget of %d minutes\n' \
            "$(vrdx_format_seconds "$totalEstimate")" "$vrdx_budget_kind" "$VRDX_BUDGET_MINUTES"
    fi
}
trap 'vrdx_print_stages; rm -f "$vrdx_times_file"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# vrdx_ctest <folder> [ctest options...]: runs the folder's tests, then prints its ten slowest (also when some
# failed). Every test carries its own time limit (cmake/VrdxTargets.cmake, VRDX_TEST_TIMEOUT_SCALE).
vrdx_ctest() {
    local folder=$1
    shift
    local log="$VRDX_ROOT/build/$folder/ctest-output.txt" status=0
    ctest --test-dir "$VRDX_ROOT/build/$folder" -j "$VRDX_JOBS" --output-on-failure "$@" | tee "$log" ||
        status=$?
    # awk, not head, takes the first ten: it reads to the end, so no writer of the pipe dies of SIGPIPE (which
    # pipefail and set -e would take for the stage failing).
    printf '== the ten slowest tests of build/%s (seconds)\n' "$folder"
    sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .* ([0-9]+\.[0-9]+) sec$/\2 \1/p' "$log" | sort -rn | awk 'NR <= 10' |
        while read -r seconds name; do printf '   %8s  %s\n' "$seconds" "$name"; done
    # A test program runs all its tests in one process (cmake/VrdxTargets.cmake, vrdx_test): its GoogleTest
    # tests are counted from the run's log, where every process wrote how many of its tests passed.
    # A skipped test (a seed corpus writer, run only when asked) counts apart: CTest counted it as passed.
    awk '/^\[  PASSED  \] [0-9]+ tests?\.$/ { passed += $4 } /^\[  FAILED  \] [0-9]+ tests?, listed below:$/ { failed += $4 }
        /^\[  SKIPPED \] [0-9]+ tests?, listed below:$/ { skipped += $4 }
        END { printf "== build/%s: %d GoogleTest tests passed, %d failed, %d skipped\n", folder, passed, failed, skipped }' \
        folder="$folder" \
        "$VRDX_ROOT/build/$folder/Testing/Temporary/LastTest.log" || true
    return "$status"
}

vrdx_checks() {
    vrdx_install_packages "${VRDX_PACKAGES[@]}"
    "$VRDX_ROOT/scripts/lib/check-sources.sh"
}
vrdx_stage "packages, source check" work vrdx_checks

# The sanitized builds compile with clang and keep only line tables of the debug information (what the
# sanitizers' reports print: functions, files and lines): the test programs' unity batches build in less than half
# of g++'s processor time with full debug information. The plain stage keeps g++, so both compilers see every source.
VRDX_CLANG_DEBUG=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only
    -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only)

vrdx_log "tests under AddressSanitizer + UndefinedBehaviorSanitizer"
# Each test's time limit is its own figure for a plain build times the stage's factor (VRDX_TEST_TIMEOUT_SCALE).
vrdx_stage "configure asan" work vrdx_configure asan -DCMAKE_BUILD_TYPE=Debug -DVRDX_SANITIZE=address,undefined \
    "${VRDX_CLANG_DEBUG[@]}" -DVRDX_BUILD_BENCH=OFF -DVRDX_TEST_TIMEOUT_SCALE=3
vrdx_stage "build asan" work vrdx_build asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
vrdx_stage "test asan" work vrdx_ctest asan
unset ASAN_OPTIONS UBSAN_OPTIONS
vrdx_print_wall_time asan

vrdx_log "tests in a plain release build"
# The libraries at -O2, the usual release level: -O3 took a tenth more processor time on their batches.
vrdx_stage "configure plain" work vrdx_configure plain -DCMAKE_BUILD_TYPE=Release -DVRDX_BUILD_BENCH=OFF \
    -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DVRDX_TEST_SOURCE_OPTIMIZATION=-O0 -DVRDX_TEST_TIMEOUT_SCALE=1
vrdx_stage "build plain" work vrdx_build plain vrdx_tests
vrdx_stage "test plain" work vrdx_ctest plain
vrdx_print_wall_time plain

if [ "${VRDX_SKIP_TSAN:-0}" != 1 ]; then
    vrdx_log "threading tests under ThreadSanitizer"
    vrdx_stage "configure tsan" work vrdx_configure tsan -DCMAKE_BUILD_TYPE=Debug -DVRDX_SANITIZE=thread \
        "${VRDX_CLANG_DEBUG[@]}" \
        -DVRDX_THREAD_TESTS_ONLY=ON -DVRDX_BUILD_BENCH=OFF -DVRDX_CONTENT_FROM="$VRDX_ROOT/build/asan/content" \
        -DVRDX_TEST_TIMEOUT_SCALE=4
    vrdx_stage "build tsan" work vrdx_build tsan vrdx_tests
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
    vrdx_stage "test tsan" work vrdx_ctest tsan -L threads
    unset TSAN_OPTIONS
fi

if [ "${VRDX_SKIP_FUZZ:-0}" != 1 ] && command -v clang++ >/dev/null; then
    vrdx_log "fuzz targets"
    vrdx_stage "configure fuzz" work vrdx_configure fuzz -DCMAKE_BUILD_TYPE=Debug "${VRDX_CLANG_DEBUG[@]}" \
        -DVRDX_SANITIZE=address,undefined -DVRDX_BUILD_FUZZ=ON -DVRDX_BUILD_TESTS=OFF \
        -DVRDX_BUILD_BENCH=OFF
    vrdx_stage "build fuzz" work vrdx_build fuzz vrdx_fuzzers
    vrdx_stage "fuzzing" budget "$VRDX_ROOT/scripts/lib/run-fuzzers.sh" "$VRDX_ROOT/build/fuzz" \
        "${VRDX_FUZZ_SECONDS:-260}" "$VRDX_JOBS"
fi

vrdx_log "all tests passed"
