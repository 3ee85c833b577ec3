#!/usr/bin/env bash
# run-fuzzers.sh <fuzz build folder> <seconds>: runs every fuzz target built there for the
# given time, starting from its seeds in fuzz/corpus/<target>/ (new inputs go to a scratch copy).
set -euo pipefail
build=$1
seconds=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
list="$build/fuzzers.txt"
[ -f "$list" ] || { echo "no fuzz targets"; exit 0; }
while read -r target; do
    [ -n "$target" ] || continue
    work=$(mktemp -d)
    if [ -d "$root/fuzz/corpus/$target" ]; then
        cp -r "$root/fuzz/corpus/$target/." "$work/"
    fi
    echo "fuzzing $target for ${seconds}s"
    "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=0 "$work" >"$work.log" 2>&1 || {
        tail -n 60 "$work.log"
        echo "fuzz target $target failed"
        exit 1
    }
    rm -rf "$work" "$work.log"
done <"$list"
