#!/usr/bin/env bash
# Sets up and runs the program: installs the missing Debian packages, builds the release
# build, generates the demo content (build/release/content) and starts the game.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

vrdx_install_packages "${VRDX_PACKAGES[@]}"
vrdx_configure release -DCMAKE_BUILD_TYPE=Release -DVRDX_BUILD_TESTS=OFF
vrdx_build release
vrdx_generate_content release

echo "Nothing is runnable yet: the engine foundation builds and is tested (scripts/test.sh),"
echo "and the demo content is in build/release/content, but the program itself does not exist yet."
