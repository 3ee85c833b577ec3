#!/usr/bin/env bash
# check-sources.sh [root]: fails when the sources under root (default: the repository) break a project rule.
#
#   random numbers  No C or C++ source calls the C library's rand() or srand(): the project draws its random
#                   numbers from VRDX::random15 and the functions beside it (engine/scene/math/PRandom.h),
#                   whose state is per thread and can be seeded for tests.
#   layers          A source includes only what lies below it (the include path is written from the root):
#                     engine/core        engine/core only
#                     engine/scene       nothing of engine/render
#                     engine             nothing of framework, toolkit, game, testing, tools, bench or fuzz
#                     tools/content      nothing of testing (shipped content is built from engine types)
#                     game/app           the program and its stand-ins: nothing but game/app includes it
#                                        (tools, bench, fuzz and testing may)
#                   Tests (a tests/ folder) may also include testing/; tools, bench, fuzz and testing include
#                   anything else.
#   game object     game/core/game/cGame.h is the composition's: in game/ only game/app and game/core/game (their
#                   tests too) include it; the rest of the game gets the narrow binding made for it (the world's,
#                   the cameras', the screens', the entities', the settings header). Tools, bench, fuzz and
#                   testing may.
#   internal        A header in an internal/ folder belongs to the library in the folder above it: only that
#                   folder's own sources (not its tests) include it.
#   engine state    No file-scope mutable state in engine/core/database outside the engine-wide database state
#                   (internal/PDatabaseState.cpp): type records and their attribute indices, per-thread flags
#                   (thread_local) and registration that outlives one engine run (marked "// registration")
#                   are the exceptions.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
cd "$root"

dirs=()
for dir in engine platform framework toolkit game tools testing bench fuzz; do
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
if ! { grep -rnE "${sources[@]}" '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "${dirs[@]}" || true; } | awk '
    function startsWith(text, prefix) { return substr(text, 1, length(prefix)) == prefix }
    function refuse(message) {
        printf "%s:%s: includes \"%s\": %s\n", file, line, target, message
        bad = 1
    }
    {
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
        if (startsWith(file, "engine/core/")) {
            if (!startsWith(target, "engine/core/") && !(test && startsWith(target, "engine/"))) {
                refuse("engine/core includes nothing above it")
            }
        } else if (startsWith(file, "engine/scene/") && startsWith(target, "engine/render/") && !test) {
            refuse("engine/scene includes nothing of engine/render")
        }
        if (startsWith(file, "engine/") &&
            (target ~ /^(framework|toolkit|game|testing|tools|bench|fuzz)\//)) {
            refuse("the engine includes nothing of the framework, toolkit, game or the test and tool code")
        }
        if (startsWith(target, "game/app/") && !startsWith(file, "game/app/") &&
            (file ~ /^(engine|platform|framework|toolkit|game)\//)) {
            refuse("game/app lies above the game core, the toolkit and the engine")
        }
        if (startsWith(file, "tools/content/") && !test && startsWith(target, "testing/")) {
            refuse("shipped content is built from engine types, not the test fixtures")
        }
    }
    END { exit bad }'; then
    echo "check-sources: an include crosses the layers above (see the header of scripts/lib/check-sources.sh)" >&2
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
