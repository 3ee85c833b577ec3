#!/usr/bin/env bash
# check-sources.sh [root]: fails when the sources under root (default: the repository) break a project rule.
#
#   random numbers  No C or C++ source calls the C library's rand() or srand(): the project draws its random
#                   numbers from VRDX::random15 and the functions beside it (engine/scene/math/PRandom.h),
#                   whose state is per thread and can be seeded for tests.
#   layers          A source includes only what lies at its own layer or below it (the include path is written
#                   from the root). The layers, lowest first, and what each may include besides itself:
#                     engine/core         -
#                     engine/scene        engine/core
#                     platform            engine/core
#                     engine/render       engine/core, engine/scene, platform
#                     engine/modifiers    and engine/render
#                     engine/animation    and engine/modifiers
#                     engine (the rest)   and engine/animation (builders, tools, registration)
#                     framework           the engine and platform
#                     heaps               the engine and platform (the game's heaps, below the toolkit)
#                     toolkit             the framework and heaps
#                     game/core           the toolkit
#                     game/player         game/core
#                     game/zombies        game/player
#                     game/world          game/zombies
#                     game/ui             game/world
#                     game/app            game/ui (the program composes the game; nothing of the game includes it)
#                   Tests (a tests/ folder) may also include testing/, and in the engine anything of the engine;
#                   tools, bench, fuzz and testing include anything but: tools/content nothing of testing (shipped
#                   content is built from engine types).
#   circles         No circle between folders: following the includes from folder to folder (a folder's internal/
#                   counts as the folder; tests are left out) never leads back to where it started. The named
#                   edges of CIRCLE_EXCEPTIONS below are passed over while the circles they close are taken apart.
#   game object     game/core/game/cGame.h is the composition's: in game/ only game/app and game/core/game (their
#                   tests too) include it; the rest of the game gets the narrow binding made for it (the world's,
#                   the cameras', the screens', the entities', the settings header). Tools, bench, fuzz and
#                   testing may.
#   messages        A message number is named in one place: no MSG_ name is given a number outside
#                   game/core/vocabulary, whose buses (the screen manager's, the session's, the zombie brain's)
#                   senders and receivers alike use.
#   internal        A header in an internal/ folder belongs to the library in the folder above it: only that
#                   folder's own sources (not its tests) include it.
#   engine state    No file-scope mutable state in engine/core/database outside the engine-wide database state
#                   (internal/PDatabaseState.cpp): type records and their attribute indices, per-thread flags
#                   (thread_local) and registration that outlives one engine run (marked "// registration")
#                   are the exceptions.
set -euo pipefail

# Folder edges ("from -> to") that the circle rule passes over for now, each closing a known circle; empty the list
# as they go.
CIRCLE_EXCEPTIONS=(
)

root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
cd "$root"

dirs=()
for dir in engine platform framework heaps toolkit game tools testing bench fuzz; do
    [ -d "$dir" ] && dirs+=("$dir")
done
[ ${#dirs[@]} -eq 0 ] && exit 0
sources=(--include='*.c' --include='*.cc' --include='*.cpp' --include='*.cxx' --include='*.h' --include='*.hh'
         --include='*.hpp' --include='*.inl')
failed=0

# A call is rand or srand not preceded by a letter, digit, underscore, '.' or "->", so that std::rand
# and ::rand count while names such as operand( or obj.rand( do not.
if grep -rnE "${sources[@]}" '(^|[^[:alnum:]_.>])s?rand[[:space:]]*\(' "${dirs[@]}"; then
    echo "check-sources: use VRDX::random15 (engine/scene/math/PRandom.h) instead of rand()/srand()" >&2
    failed=1
fi

# Each include as "file:line:path", judged by the including file's place.
includes=$(grep -rnE "${sources[@]}" '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "${dirs[@]}" || true)

if ! printf '%s\n' "$includes" | awk '
    function startsWith(text, prefix) { return substr(text, 1, length(prefix)) == prefix }
    function refuse(message) {
        printf "%s:%s: includes \"%s\": %s\n", file, line, target, message
        bad = 1
    }
    # The layer of a path (see the header), or "" for the code beside the layers.
    function layerOf(path,    parts) {
        split(path, parts, "/")
        if (parts[1] == "engine") {
            return parts[2] ~ /^(core|scene|render|modifiers|animation)$/ ? "engine/" parts[2] : "engine"
        }
        if (parts[1] ~ /^(platform|framework|heaps|toolkit)$/) {
            return parts[1]
        }
        if (parts[1] == "game" && parts[2] ~ /^(core|player|zombies|world|ui|app)$/) {
            return "game/" parts[2]
        }
        return ""
    }
    BEGIN {
        # What each layer may include besides itself.
        below["engine/core"] = ""
        below["engine/scene"] = "engine/core"
        below["platform"] = "engine/core"
        below["engine/render"] = "engine/core engine/scene platform"
        below["engine/modifiers"] = below["engine/render"] " engine/render"
        below["engine/animation"] = below["engine/modifiers"] " engine/modifiers"
        below["engine"] = below["engine/animation"] " engine/animation"
        below["framework"] = below["engine"] " engine"
        below["heaps"] = below["engine"] " engine"
        below["toolkit"] = below["framework"] " framework heaps"
        below["game/core"] = below["toolkit"] " toolkit"
        below["game/player"] = below["game/core"] " game/core"
        below["game/zombies"] = below["game/player"] " game/player"
        below["game/world"] = below["game/zombies"] " game/zombies"
        below["game/ui"] = below["game/world"] " game/world"
        below["game/app"] = below["game/ui"] " game/ui"
    }
    $0 != "" {
        split($0, parts, ":")
        file = parts[1]; line = parts[2]
        target = $0
        sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
        test = file ~ /\/tests\//

        # internal/ headers: only the sources of the folder above them.
        if (match(target, /\/internal\//)) {
            owner = substr(target, 1, RSTART)
            rest = substr(file, length(owner) + 1)
            if (!startsWith(file, owner) || (rest ~ /\// && !startsWith(rest, "internal/"))) {
                refuse("a header internal to " owner)
            }
        }

        if (test && startsWith(target, "testing/")) {
            next
        }
        from = layerOf(file); to = layerOf(target)
        if (from != "" && to != "" && from != to && index(" " below[from] " ", " " to " ") == 0 &&
            !(test && startsWith(from, "engine") && startsWith(to, "engine"))) {
            refuse(from " includes nothing of " to ", a layer above it or beside it")
        }
        if (from != "" && !test && target ~ /^(testing|tools|bench|fuzz)\//) {
            refuse(from " includes nothing of the test and tool code")
        }
        if (startsWith(file, "engine/") && target ~ /^(tools|bench|fuzz)\//) {
            refuse("the engine includes nothing of the test and tool code")
        }
        if (startsWith(file, "tools/content/") && !test && startsWith(target, "testing/")) {
            refuse("shipped content is built from engine types, not the test fixtures")
        }
    }
    END { exit bad }'; then
    echo "check-sources: an include crosses the layers above (see the header of scripts/lib/check-sources.sh)" >&2
    failed=1
fi

# The includes between folders as edges, tests left out and internal/ folded into its folder; a circle is a folder
# that its own edges lead back to. For each folder the shortest way back is found; a circle is told from its first
# folder by name, with one include for each of its edges.
if ! printf '%s\n' "$includes" | awk -v exceptions="$(printf '%s\n' "${CIRCLE_EXCEPTIONS[@]}")" '
    function folderOf(path) {
        sub(/\/[^\/]*$/, "", path)
        sub(/\/internal(\/.*)?$/, "", path)
        return path
    }
    BEGIN {
        count = split(exceptions, listed, "\n")
        for (i = 1; i <= count; i++) {
            if (listed[i] != "") {
                skip[listed[i]] = 1
            }
        }
    }
    $0 != "" {
        split($0, parts, ":")
        file = parts[1]
        target = $0
        sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
        if (file ~ /\/tests\// || target !~ /\//) {
            next
        }
        from = folderOf(file); to = folderOf(target)
        if (from == to || ((from " -> " to) in skip) || ((from SUBSEP to) in example)) {
            next
        }
        example[from SUBSEP to] = parts[1] ":" parts[2] " includes \"" target "\""
        next_of[from] = next_of[from] " " to
        folders[from] = 1; folders[to] = 1
    }
    END {
        for (start in folders) {
            # Breadth first from start: the shortest way back to it, if any.
            split("", parent); split("", queue)
            head = 1; tail = 1; queue[1] = start; found = 0
            while (head <= tail && !found) {
                at = queue[head++]
                n = split(next_of[at], targets, " ")
                for (i = 1; i <= n && !found; i++) {
                    to = targets[i]
                    if (to == start) {
                        parent[start] = at; found = 1
                    } else if (!(to in parent)) {
                        parent[to] = at; queue[++tail] = to
                    }
                }
            }
            if (!found) {
                continue
            }
            # The circle from start round to start; told only from its first folder by name.
            way = start; ways = ""; least = start; at = start
            do {
                before = parent[at]
                ways = "    " example[before SUBSEP at] "\n" ways
                way = before " -> " way
                if (before < least) least = before
                at = before
            } while (at != start)
            if (least == start) {
                printf "folders in a circle: %s\n%s", way, ways
                bad = 1
            }
        }
        exit bad
    }'; then
    echo "check-sources: the includes close a circle between folders; each folder includes only folders that never include it back" >&2
    failed=1
fi

# The game object's header from game code outside the composition.
if [ -d game ]; then
    if { grep -rnE "${sources[@]}" '^[[:space:]]*#[[:space:]]*include[[:space:]]+"game/core/game/cGame\.h"' game || true; } |
        grep -vE '^game/(app|core/game)/'; then
        echo "check-sources: only the composition (game/app, game/core/game) includes cGame.h; bind what you need" >&2
        failed=1
    fi
fi

# A message number declared outside the vocabulary ("MSG_X = 19", "MSG_X{19}", an enumerator or a constant).
if { grep -rnE "${sources[@]}" '(^|[^[:alnum:]_])MSG_[[:alnum:]_]+[[:space:]]*(=|\{)[[:space:]]*(0[xX][[:xdigit:]]+|[0-9]+)' \
        "${dirs[@]}" || true; } | grep -v '^game/core/vocabulary/'; then
    echo "check-sources: message numbers belong to their bus's vocabulary in game/core/vocabulary" >&2
    failed=1
fi

# A static or a class member defined at file scope that is neither constant nor a type record's attribute index.
if [ -d engine/core/database ]; then
    if grep -HnE '^(static |[A-Za-z_][A-Za-z0-9_:<>*& ]* [A-Za-z_][A-Za-z0-9_]*::[A-Za-z_][A-Za-z0-9_]*( *\[[^]]*\])?( = [^;]*)?;$)' \
            $(find engine/core/database -name '*.cpp' -not -path '*/tests/*' -not -path '*/internal/PDatabaseState.cpp') |
        grep -vE ':static (const|constexpr) |^[^:]*:[0-9]+:static [^=;]*\(|^[^:]*:[0-9]+:int32_t [A-Za-z0-9_]+::attribute[A-Za-z0-9_]* = 0;$' |
        grep -vE 'thread_local|// registration$'; then
        echo "check-sources: engine/core/database keeps its state in PDatabaseState (internal/PDatabaseState.h)" >&2
        failed=1
    fi
fi

exit $failed
