#!/usr/bin/env bash
# Sets up and runs the game: installs the missing Debian packages, builds the release build, generates the
# demo content (build/release/content) and starts the game (game/app) in that folder, which holds its files
# and its settings.xml. Arguments go to the game ("@script" runs a command script). Without a display
# (neither DISPLAY nor WAYLAND_DISPLAY) the game runs headless through SDL's offscreen driver; without
# arguments it then plays a command script from the title into a level and writes build/release/play.bmp.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

vrdx_install_packages "${VRDX_PACKAGES[@]}"
vrdx_configure release -DCMAKE_BUILD_TYPE=Release -DVRDX_BUILD_TESTS=OFF
vrdx_build release
vrdx_generate_content release

game="$VRDX_ROOT/build/release/game/app/grallox"
cd "$VRDX_ROOT/build/release/content"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$game" "$@"
fi

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
if [ $# -gt 0 ]; then
    vrdx_log "no display: the game runs headless"
    exec "$game" "$@"
fi
vrdx_log "no display: playing the demo headless into build/release/play.bmp"
shot="$VRDX_ROOT/build/release/play.bmp"
script="$VRDX_ROOT/build/release/run-script.txt"
rm -f "$shot"
{
    for _ in $(seq 150); do echo 'Animate(0.1)'; done
    echo 'Keypress(Return)'
    for _ in $(seq 335); do echo 'Animate(0.1)'; done
    echo "RenderFrame($shot)"
    echo 'Quit()'
} >"$script"
"$game" "@$script"
[ -s "$shot" ] || { echo "the game wrote no screenshot" >&2; exit 1; }
vrdx_log "wrote $shot"
