#!/usr/bin/env bash
# Refreshes the README's screenshots in docs/screenshots/: plays the game headless with a command script of its
# own (the title, the menus into Level1_timed, play with the pistol firing, the results page, the main menu
# again; then a second run into co-operative play on the split screen), then converts the frames it wrote to
# PNG at 640 x 360 and replaces the committed images.
#
#   scripts/screenshots.sh [build folder]
#
# The build folder (or VRDX_SCREENSHOTS_BUILD) names a folder that is already built, with the program
# game/app/grallox and its content/ folder; it is only read. Without one the script builds the game and the
# content tool of the release build (build/release), as scripts/run.sh does. Its own files go to a temporary
# folder that it removes at the end. The waits are frame counts, as in the run test, so the same frames come
# out on any machine.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

build="${1:-${VRDX_SCREENSHOTS_BUILD:-}}"
if [ -n "$build" ]; then
    build=$(cd "$build" && pwd)
else
    build="$VRDX_ROOT/build/release"
    vrdx_install_packages "${VRDX_PACKAGES[@]}"
    vrdx_configure release -DCMAKE_BUILD_TYPE=Release -DVRDX_BUILD_TESTS=OFF
    vrdx_build release grallox
    vrdx_generate_content release
fi
command -v convert >/dev/null || vrdx_install_packages imagemagick

game="$build/game/app/grallox"
[ -x "$game" ] || { echo "no program at $game: build the target grallox first" >&2; exit 1; }
[ -f "$build/content/settings.xml" ] || { echo "no content in $build/content: build and run vrdx_content" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vrdx-screenshots.XXXXXX")
trap '[ -n "${VRDX_KEEP:-}" ] || rm -rf "$work"' EXIT
mkdir -p "$work/shots"
shot="$work/shots"
script="$work/flow.txt"

# One Animate(0.1) is one frame; each wait has the run test's margin over what the pages need.
frames() { for _ in $(seq "$1"); do echo 'Animate(0.1)'; done; }
step() { frames "$1"; echo "$2"; }
# The player firing all round for the given frames: the pointer circles the window's centre, the left button held.
fire_all_round() {
    local i
    for i in $(seq 0 $(($1 - 1))); do
        [ "$i" -gt 0 ] && frames 1
        awk -v i="$i" 'BEGIN { a = 3.14159265358979 / 9 * i;
            printf "Mousepress(%d,%d)\n", 640 + int(200 * cos(a) + (cos(a) < 0 ? -0.5 : 0.5)),
                                          360 + int(200 * sin(a) + (sin(a) < 0 ? -0.5 : 0.5)) }'
    done
}
{
    # The splashes and the profile page, then the title over MENU9 from near frame 215.
    step 30 'StartFrame()'
    step 270 "RenderFrame($shot/title.bmp)"
    # The main menu, play, levels; level 1, the mode row, timed, the difficulty row, the start row, start.
    step 0 'Keypress(Return)'
    step 40 'StartFrame()'
    step 0 'Keypress(Return)'
    step 40 'Keypress(Return)'
    step 40 'StartFrame()'
    step 0 'Keypress(Return)'
    step 10 'Keypress(Right)'
    step 10 'Keypress(Return)'
    step 10 'Keypress(Return)'
    step 10 'Keypress(Return)'
    # The intro's orbit; then the player turns to the opening circle's EXPLODER and shoots it as it rises.
    step 235 'StartFrame()'
    step 57 'Mousepress(40,40)'
    step 1 'Mousepress(1240,680)'
    step 1 'StartFrame()'
    for _ in $(seq 8); do
        step 1 'Mousepress(1240,680)'
        step 1 'StartFrame()'
    done
    step 4 'StartFrame()'
    # Play with the HUD after the blast, then firing all round at the rest of the wave until the time-out.
    step 62 "RenderFrame($shot/play.bmp)"
    fire_all_round 40
    # The results page with its rows counted, then Return and the way back to the main menu over MENU1.
    step 151 "RenderFrame($shot/results.bmp)"
    step 110 'Keypress(Return)'
    step 300 "RenderFrame($shot/menu.bmp)"
    echo 'Quit()'
} >"$script"

# Co-operative play: the front end starts two-player levels only from the developers' level list, so the second
# run takes the single-player road (level 1, free) into a mirror of the content whose Level1_free.bin is
# coop1_free.bin: two players on the split screen. A script has no second pad, so
# player 2 stands where it started. The mirror is symbolic links but
# for that one file, so the content folder itself is only read.
coop_script="$work/coop.txt"
{
    step 300 'StartFrame()'
    step 0 'Keypress(Return)'
    step 40 'StartFrame()'
    step 0 'Keypress(Return)'
    step 40 'Keypress(Return)'
    step 40 'StartFrame()'
    for _ in 1 2 3 4; do
        step 0 'Keypress(Return)'
        step 10 'StartFrame()'
    done
    # The level loads, the intro orbits and play begins near frame 260 after the start; both views follow
    # their players.
    step 350 "RenderFrame($shot/coop.bmp)"
    echo 'Quit()'
} >"$coop_script"
scripts_folder=Assets/GameData/Levels/Scripts
cp -as "$build/content" "$work/coop-content"
rm -f "$work/coop-content/$scripts_folder/Level1_free.bin"
cp "$build/content/$scripts_folder/coop1_free.bin" "$work/coop-content/$scripts_folder/Level1_free.bin"

# play <content folder> <script> <log>: the game headless in that folder, its saves in the temporary folder.
play() {
    rm -rf "${work:?}/data" "${work:?}/home"
    mkdir -p "$work/data" "$work/home"
    (
        cd "$1"
        XDG_DATA_HOME="$work/data" HOME="$work/home" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
            "$game" "@$2" >"$3" 2>&1
    ) || { cat "$3" >&2; echo "the game failed on $2" >&2; exit 1; }
}
vrdx_log "playing the screenshot scripts headless with $game"
play "$build/content" "$script" "$work/run.log"
play "$work/coop-content" "$coop_script" "$work/coop.log"

out="$VRDX_ROOT/docs/screenshots"
mkdir -p "$out"
for name in title play coop results menu; do
    [ -s "$shot/$name.bmp" ] || { echo "the game wrote no $name.bmp" >&2; exit 1; }
    # The game's frames leave the BMP header's file size 0, which the converter is told to accept. Half size,
    # no metadata or time stamps, so that the same frame gives the same file.
    convert -define bmp:ignore-filesize=true "$shot/$name.bmp" -resize 640x360 -strip -define png:exclude-chunks=date,time "$work/$name.png"
    mv -f "$work/$name.png" "$out/$name.png"
    vrdx_log "wrote $out/$name.png"
done
