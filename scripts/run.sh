#!/usr/bin/env bash
# Sets up and runs the game: installs the missing Debian packages, builds the game and the content tool of the
# release build (nothing else), generates the demo content once (build/release/content) and starts the game
# (game/app) in that folder, which holds its files and its settings.xml. Arguments go to the game ("@script"
# runs a command script; a relative script path is taken from the folder run.sh was started in; --help lists
# them). Without a display (neither DISPLAY nor WAYLAND_DISPLAY) the game runs headless through SDL's
# offscreen driver; without arguments it then plays a command script through the menus into a level and writes
# build/release/play.bmp.
# VRDX_RUN_BUILT=<build folder> runs the game of a folder that is already built, with its content, without
# installing or building anything (the tests run run.sh so).
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

if [ -n "${VRDX_RUN_BUILT:-}" ]; then
    build=$(cd "$VRDX_RUN_BUILT" && pwd)
else
    build="$VRDX_ROOT/build/release"
    vrdx_install_packages "${VRDX_PACKAGES[@]}"
    vrdx_configure release -DCMAKE_BUILD_TYPE=Release -DVRDX_BUILD_TESTS=OFF
    vrdx_build release grallox
    vrdx_generate_content release
fi

# The game starts in its content folder: a script named relative to where run.sh started is made absolute.
args=()
for arg in "$@"; do
    if [ "${arg:0:1}" = "@" ] && [ "${arg:1:1}" != "/" ] && [ -n "${arg:1}" ]; then
        arg="@$PWD/${arg:1}"
    fi
    args+=("$arg")
done
set -- ${args[@]+"${args[@]}"}

game="$build/game/app/grallox"
cd "$build/content"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$game" "$@"
fi

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
if [ $# -gt 0 ]; then
    vrdx_log "no display: the game runs headless"
    exec "$game" "$@"
fi
vrdx_log "no display: playing the demo headless into $build/play.bmp"
shot="$build/play.bmp"
script="$build/run-script.txt"
rm -f "$shot"
# Waits by frame counts with a margin: the splashes and the profile page take about 215 frames, each page's slides
# under a second. The title, play, levels; then level 1's mode row, timed, on to the start row and start.
frames() { for _ in $(seq "$1"); do echo 'Animate(0.1)'; done; }
{
    frames 300
    for key in Return Return Return; do echo "Keypress($key)"; frames 40; done
    for key in Return Right Return Return Return; do echo "Keypress($key)"; frames 10; done
    frames 325
    echo "RenderFrame($shot)"
    echo 'Quit()'
} >"$script"
"$game" "@$script"
[ -s "$shot" ] || { echo "the game wrote no screenshot" >&2; exit 1; }
vrdx_log "wrote $shot"
