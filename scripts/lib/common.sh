# Shared by the entry points in scripts/: package installation and build folders.
# Sourced, not run.

VRDX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
VRDX_JOBS=$(nproc 2>/dev/null || echo 2)

# Packages every build needs. Later parts of the project append theirs here.
VRDX_PACKAGES=(
    cmake ninja-build g++ clang libclang-rt-14-dev
    libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libexpat1-dev
    libglm-dev libtinyxml-dev libpugixml-dev libpng-dev libdeflate-dev gzip
    libsdl2-dev libgl-dev libgl1-mesa-dri libegl-dev
    glslang-tools
    libfreetype-dev fonts-dejavu-core
    mold
)

vrdx_log() { printf '== %s\n' "$*"; }

# Installs whatever of the given packages is missing; quiet, non-interactive,
# and 'apt-get update' only once, and only when something is missing.
vrdx_install_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    vrdx_log "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# vrdx_configure <folder> [cmake options...]: configures build/<folder> with Ninja.
vrdx_configure() {
    local dir="$VRDX_ROOT/build/$1"
    shift
    cmake -S "$VRDX_ROOT" -B "$dir" -G Ninja -Wno-dev "$@" >/dev/null
}

# vrdx_build <folder> [targets...]
vrdx_build() {
    local dir="$VRDX_ROOT/build/$1"
    shift
    cmake --build "$dir" -j "$VRDX_JOBS" ${1:+--target "$@"}
}

# vrdx_generate_content <folder>: builds the content tool in build/<folder> and writes the demo content
# (the scenes the tests load) into build/<folder>/content.
vrdx_generate_content() {
    vrdx_build "$1" vrdx_content
    "$VRDX_ROOT/build/$1/tools/content/vrdx_content" "$VRDX_ROOT/build/$1/content"
}
