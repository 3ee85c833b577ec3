#!/usr/bin/env bash
# Builds the release benchmarks under bench/ and runs them (or those named as arguments).
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

# ImageMagick and Pillow write the image bench's other PNG corpora.
vrdx_install_packages "${VRDX_PACKAGES[@]}" imagemagick python3-pil
vrdx_configure release -DCMAKE_BUILD_TYPE=Release -DVRDX_BUILD_TESTS=OFF
vrdx_build release
benches=("$@")
if [ ${#benches[@]} -eq 0 ]; then
    mapfile -t benches < <(find "$VRDX_ROOT/build/release/bench" -maxdepth 1 -type f -executable -name '*_bench' | sort)
fi
for b in "${benches[@]}"; do
    [ -x "$b" ] || b="$VRDX_ROOT/build/release/bench/$b"
    "$b"
done
