#!/usr/bin/env bash
# The soak: the plain release build plays the co-operative level over and over, in rounds of 30 minutes of game
# time each (18,000 frames of 0.1 s: time in a command script is frame counts, never the clock), for as many
# rounds as fit in the wall time asked. A round is 16 plays of the co-operative timed level from the main menu
# (player 1 firing all round with the mouse, player 2 walking in circles and firing on the second pad, the
# time-out, the game over, back over MENU1) and a rest on the menu. After each round the game prints its
# figures (the script's Report command): resident memory, the C heap (the bytes its arenas took from the
# system, the large blocks mapped on their own, the bytes in use and free in the arenas), the engine's databases
# and objects, the objects held in GL by kind, the live records of the game's pools and each heap's high water.
# The soak fails when, from round 3 on, resident memory is more than 5% above round 2's, any other count is
# above round 2's, or the game prints anything else (a diagnostic); it needs the time for at least 3 rounds.
# The C heap's figures in KiB are not limits of their own: when resident memory grows, the check prints them
# with their change since round 2, to name what grew.
#
#     scripts/soak.sh [minutes]     minutes of wall time, 45 by default (about 10 minutes a round on two cores)
#
# The game starts headless (SDL's offscreen driver) in build/release/soak, on a copy of the demo content in
# which level 1's timed script is the co-operative one (the front end starts two-player levels only from the
# developers' list), so the menus' road into level 1 timed leads into co-operative play. Its log is
# build/release/soak/game.log. VRDX_RUN_BUILT=<build folder> soaks the game of a folder that is already built,
# with its content, without installing or building anything.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

minutes=${1:-45}
if ! [[ "$minutes" =~ ^[0-9]+$ ]] || [ "$minutes" -lt 1 ]; then
    echo "usage: scripts/soak.sh [minutes of wall time, at least 1; 45 by default]" >&2
    exit 2
fi

if [ -n "${VRDX_RUN_BUILT:-}" ]; then
    build=$(cd "$VRDX_RUN_BUILT" && pwd)
else
    build="$VRDX_ROOT/build/release"
    vrdx_install_packages "${VRDX_PACKAGES[@]}"
    vrdx_configure release -DCMAKE_BUILD_TYPE=Release -DVRDX_BUILD_TESTS=OFF
    vrdx_build release grallox
    vrdx_generate_content release
fi

soak="$build/soak"
rm -rf "$soak"
mkdir -p "$soak/home" "$soak/data"
scripts_folder="Assets/GameData/Levels/Scripts"
cp -as "$build/content" "$soak/content"
rm "$soak/content/$scripts_folder/Level1_timed.bin"
cp "$build/content/$scripts_folder/coop1_timed.bin" "$soak/content/$scripts_folder/Level1_timed.bin"

# The command script. Frames are drawn one in four (the others only animate), as a slow screen would.
frames_drawn=0
frames() {
    local i
    for ((i = 0; i < $1; i++)); do
        echo 'Animate(0.1)'
        frames_drawn=$((frames_drawn + 1))
        if ((frames_drawn % 4 == 0)); then echo 'RenderFrame()'; fi
    done
}
keys() { local key; for key in "$@"; do echo "Keypress($key)"; frames 10; done; }

# Both players firing for 200 frames: player 1's aim going round a circle of 200 pixels about the middle of the
# 1280 x 720 window, player 2's stick round a circle with its trigger down; then player 2's stick let go.
firing=$(awk 'BEGIN {
    for (i = 0; i < 100; i++) {
        printf "Mousepress(%d,%d)\n", 640 + 200 * cos(i * 3.14159265 / 9), 360 + 200 * sin(i * 3.14159265 / 9)
        printf "Pad(1,%d,%d,0,0,255)\n", 30000 * cos(i * 3.14159265 / 25), 30000 * sin(i * 3.14159265 / 25)
        printf "Animate(0.1)\nAnimate(0.1)\nRenderFrame()\n"
    }
    printf "Pad(1,0,0)\n"
}')

# One play from the main menu (its first row highlighted) and back to it: play, levels, level 1, timed, normal,
# start (the waits have margins of dozens of frames over the pages' slides); the load and the intro (about 260
# frames); the firing; the time-out after 15 seconds of play; Return on the game over (near frame 670) and the
# menus back over MENU1 (near 720). 1,090 frames.
play() {
    echo 'Keypress(Return)'; frames 40
    echo 'Keypress(Return)'; frames 40
    keys Return Right Return Return
    echo 'Keypress(Return)'
    frames 260
    echo "$firing"
    frames 210
    echo 'Keypress(Return)'
    frames 300
}

vrdx_log "writing the command script"
round="$soak/round.txt"
{
    for ((p = 0; p < 16; p++)); do play; done
    frames $((18000 - 16 * 1090))
    echo 'Report()'
} >"$round"
script="$soak/soak.txt"
{
    frames 300                                  # the splashes and the profile page: the title from near 215
    echo 'Keypress(Return)'
    frames 40                                   # the main menu
} >"$script"
rounds_written=60                               # 30 hours of game time: more than any soak asks for
for ((r = 0; r < rounds_written; r++)); do cat "$round" >>"$script"; done
echo 'Quit()' >>"$script"

# The game runs until the time asked is up (then SIGTERM ends it through its normal shut-down); each round's
# figures are shown as they come.
game="$build/game/app/grallox"
gamelog="$soak/game.log"
vrdx_log "soaking for $minutes minutes: $game in $soak/content, rounds of 18000 frames"
(
    cd "$soak/content"
    export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy HOME="$soak/home" XDG_DATA_HOME="$soak/data"
    export GRX_ONLINE=local
    exec "$game" "@$script"
) >"$gamelog" 2>&1 &
pid=$!
deadline=$((SECONDS + 60 * minutes))
shown=0
show_rounds() {
    local count
    count=$(grep -c '^Figures:' "$gamelog" || true)
    while ((shown < count)); do
        shown=$((shown + 1))
        printf 'round %d (%d s): %s\n' "$shown" "$SECONDS" "$(grep '^Figures:' "$gamelog" | sed -n "${shown}p")"
    done
}
while kill -0 "$pid" 2>/dev/null; do
    if ((SECONDS >= deadline)); then
        kill -TERM "$pid" 2>/dev/null || true
        break
    fi
    sleep 5
    show_rounds
done
status=0
wait "$pid" || status=$?
show_rounds

failed=0
if [ "$status" -ne 0 ]; then
    echo "soak: the game ended with status $status" >&2
    failed=1
fi
diagnostics=$(grep -v '^Figures:' "$gamelog" || true)
if [ -n "$diagnostics" ]; then
    echo "soak: the game printed diagnostics:" >&2
    echo "$diagnostics" | head -40 >&2
    failed=1
fi
rounds=$(grep -c '^Figures:' "$gamelog" || true)
if [ "$rounds" -lt 3 ]; then
    echo "soak: $rounds round(s) in $minutes minutes; the comparison needs 3 (round 2 is the reference): give it more time" >&2
    exit 1
fi
# Each figure of rounds 3 and on against round 2's: resident memory within 5%, every other figure no higher.
if ! grep '^Figures:' "$gamelog" | awk '
    {
        for (i = 2; i <= NF; i++) {
            split($i, pair, "=")
            value[NR, pair[1]] = pair[2] + 0
            if (NR == 1) { names[++count] = pair[1] }
        }
    }
    END {
        bad = 0
        for (r = 3; r <= NR; r++) {
            for (n = 1; n <= count; n++) {
                name = names[n]
                limit = value[2, name]
                if (name == "resident_kib") { limit = limit * 1.05 }
                if (name != "resident_kib" && name ~ /_kib$/) { continue }
                if (value[r, name] > limit) {
                    printf "soak: round %d: %s %d, round 2 %d\n", r, name, value[r, name], value[2, name] > "/dev/stderr"
                    if (name == "resident_kib") { grew[r] = 1 }
                    bad = 1
                }
            }
            if (grew[r]) {
                # What resident memory holds: the C heap figures and their change since round 2.
                line = ""
                for (n = 1; n <= count; n++) {
                    name = names[n]
                    if (name != "resident_kib" && name ~ /_kib$/) {
                        line = line sprintf(" %s %d (%+d)", name, value[r, name], value[r, name] - value[2, name])
                    }
                }
                printf "soak: round %d, the C heap in KiB (change since round 2):%s\n", r, line > "/dev/stderr"
            }
        }
        exit bad
    }'; then
    failed=1
fi
if [ "$failed" -ne 0 ]; then
    echo "soak: FAILED after $rounds rounds (log: $gamelog)" >&2
    exit 1
fi
vrdx_log "soak: $rounds rounds, flat from round 2 on, no diagnostic"
