#!/usr/bin/env bash
# Sets up and runs the program: installs the missing Debian packages, builds the release
# build, generates the demo content (build/release/content) and starts the sample viewer
# (tools/viewer) on the demo scene. Arguments go to the viewer: "@script" first, then a
# scene file. Without a display (neither DISPLAY nor WAYLAND_DISPLAY) the viewer renders
# headless through SDL's offscreen driver; without arguments it then runs a command script
# that renders a frame and writes it to build/release/viewer.bmp.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

vrdx_install_packages "${VRDX_PACKAGES[@]}"
vrdx_configure release -DCMAKE_BUILD_TYPE=Release -DVRDX_BUILD_TESTS=OFF
vrdx_build release
vrdx_generate_content release

viewer="$VRDX_ROOT/build/release/tools/viewer/vrdx_viewer"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$viewer" "$@"
fi

export SDL_VIDEODRIVER=offscreen
if [ $# -gt 0 ]; then
    vrdx_log "no display: the viewer runs headless"
    exec "$viewer" "$@"
fi
vrdx_log "no display: rendering the demo scene headless into build/release/viewer.bmp"
cd "$VRDX_ROOT/build/release"
rm -f viewer.bmp
printf 'Animate(0.5)\nRenderFrame(viewer.bmp)\nQuit()\n' >viewer-script.txt
"$viewer" @viewer-script.txt
[ -s viewer.bmp ] || { echo "the viewer wrote no screenshot" >&2; exit 1; }
vrdx_log "wrote $VRDX_ROOT/build/release/viewer.bmp"
