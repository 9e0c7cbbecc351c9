# Shared by scripts/run and scripts/test: installs what is missing, then configures and builds.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ZOR_BUILD_DIR:-$ROOT/build}"
JOBS="${ZOR_JOBS:-$(nproc)}"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the Debian packages of the list that are not installed yet (apt-get update once, only then).
ensure_packages() {
    local missing=()
    local p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# fonts-dejavu-core: the window is laid out and its layout tests measured with DejaVu Sans.
# libuchardet-dev: the engine's detector of an undeclared page's encoding; libssl-dev: its cryptography.
BUILD_PACKAGES=(cmake make g++ pkg-config qt6-base-dev libgl-dev libcli11-dev fonts-dejavu-core
                libgtest-dev libgmock-dev libbenchmark-dev libuchardet-dev libssl-dev)

ensure_build_tools() {
    ensure_packages "${BUILD_PACKAGES[@]}"
}

# Configures with every part on (options are cached, so each run states them) and builds the
# given targets, or everything.
configure_and_build() {
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE="${ZOR_BUILD_TYPE:-RelWithDebInfo}" \
        -DZOR_WARNINGS_AS_ERRORS=ON -DZOR_BUILD_UI=ON -DZOR_BUILD_TESTS=ON -DZOR_BUILD_BENCH=ON
    if [ "$#" -gt 0 ]; then
        cmake --build "$BUILD" -j "$JOBS" --target "$@"
    else
        cmake --build "$BUILD" -j "$JOBS"
    fi
}
