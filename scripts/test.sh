#!/usr/bin/env bash
# Sets up everything and runs every test:
#   1. installs the missing Debian packages and checks the sources (scripts/lib/check-sources.sh),
#   2. builds all tests under AddressSanitizer and UndefinedBehaviorSanitizer (the build generates the demo
#      content, build/asan/content, with the content tool) and runs them,
#   3. builds the whole suite (and the benchmarks, which do not run) as a plain optimised release build
#      without sanitizers, build/plain, and runs every test again: faults that the sanitizers' own
#      allocators hide (a freed block that a plain heap hands out again at once) show there,
#   4. builds and runs the threading tests under ThreadSanitizer,
#   5. when clang is there, builds the libFuzzer targets and runs each briefly on its seeds.
# Environment: VRDX_FUZZ_SECONDS (default 20) bounds each fuzz run; VRDX_SKIP_TSAN=1 and
# VRDX_SKIP_FUZZ=1 skip those stages.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

# The headless game run's wall time, a figure for the log (the run's test prints it; passing tests are quiet).
vrdx_print_wall_time() {
    grep -h "\[ wall time \]" "$VRDX_ROOT/build/$1/Testing/Temporary/LastTest.log" 2>/dev/null |
        sed "s/^/$1: /" || true
}

vrdx_install_packages "${VRDX_PACKAGES[@]}"
"$VRDX_ROOT/scripts/lib/check-sources.sh"

vrdx_log "tests under AddressSanitizer + UndefinedBehaviorSanitizer"
vrdx_configure asan -DCMAKE_BUILD_TYPE=Debug -DVRDX_SANITIZE=address,undefined
vrdx_build asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$VRDX_ROOT/build/asan" -j "$VRDX_JOBS" --output-on-failure --timeout 600
unset ASAN_OPTIONS UBSAN_OPTIONS
vrdx_print_wall_time asan

vrdx_log "tests in a plain release build"
vrdx_configure plain -DCMAKE_BUILD_TYPE=Release
vrdx_build plain
ctest --test-dir "$VRDX_ROOT/build/plain" -j "$VRDX_JOBS" --output-on-failure --timeout 600
vrdx_print_wall_time plain

if [ "${VRDX_SKIP_TSAN:-0}" != 1 ]; then
    vrdx_log "threading tests under ThreadSanitizer"
    vrdx_configure tsan -DCMAKE_BUILD_TYPE=Debug -DVRDX_SANITIZE=thread -DVRDX_THREAD_TESTS_ONLY=ON \
        -DVRDX_BUILD_BENCH=OFF
    vrdx_build tsan
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
        ctest --test-dir "$VRDX_ROOT/build/tsan" -j "$VRDX_JOBS" -L threads --output-on-failure --timeout 900
fi

if [ "${VRDX_SKIP_FUZZ:-0}" != 1 ] && command -v clang++ >/dev/null; then
    vrdx_log "fuzz targets"
    vrdx_configure fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DVRDX_SANITIZE=address,undefined -DVRDX_BUILD_FUZZ=ON -DVRDX_BUILD_TESTS=OFF -DVRDX_BUILD_BENCH=OFF
    vrdx_build fuzz
    "$VRDX_ROOT/scripts/lib/run-fuzzers.sh" "$VRDX_ROOT/build/fuzz" "${VRDX_FUZZ_SECONDS:-20}"
fi

vrdx_log "all tests passed"
