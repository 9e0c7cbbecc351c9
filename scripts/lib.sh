# SPDX-License-Identifier: MIT
# Shared by scripts/run and scripts/test: installs what is missing, then configures and builds.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"  # the folder of the release preset (CMakePresets.json)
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
# libzxcvbn-dev: the estimate of a password's strength.
# scdoc: the manual pages are written in it. ninja-build: the presets' generator.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libcli11-dev fonts-dejavu-core
                libgtest-dev libgmock-dev libbenchmark-dev libuchardet-dev libssl-dev libzxcvbn-dev scdoc)

ensure_build_tools() {
    ensure_packages "${BUILD_PACKAGES[@]}"
}

# Configures with a preset of CMakePresets.json and builds the
# given targets, or everything.
configure_and_build_preset() {
    local preset="$1"
    shift
    cmake --preset "$preset"
    if [ "$#" -gt 0 ]; then
        cmake --build --preset "$preset" -j "$JOBS" --target "$@"
    else
        cmake --build --preset "$preset" -j "$JOBS"
    fi
}

# The release preset: the build every test and the package start from.
configure_and_build() {
    configure_and_build_preset release "$@"
}
