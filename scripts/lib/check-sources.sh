#!/usr/bin/env bash
# Fails when a C or C++ source calls the C library's rand() or srand(): the project draws its random
# numbers from VRDX::random15 and the functions beside it (engine/scene/math/PRandom.h), whose state is
# per thread and can be seeded for tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

dirs=()
for dir in engine platform framework toolkit game tools testing bench fuzz; do
    [ -d "$dir" ] && dirs+=("$dir")
done
[ ${#dirs[@]} -eq 0 ] && exit 0

# A call is rand or srand not preceded by a letter, digit, underscore, '.' or "->", so that std::rand
# and ::rand count while names such as operand( or obj.rand( do not.
if grep -rnE --include='*.c' --include='*.cc' --include='*.cpp' --include='*.cxx' --include='*.h' \
        --include='*.hh' --include='*.hpp' --include='*.inl' \
        '(^|[^[:alnum:]_.>])s?rand[[:space:]]*\(' "${dirs[@]}"; then
    echo "check-sources: use VRDX::random15 (engine/scene/math/PRandom.h) instead of rand()/srand()" >&2
    exit 1
fi
