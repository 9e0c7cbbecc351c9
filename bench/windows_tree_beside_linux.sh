#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows zor.exe under wine side by side with the Linux zor on the same 1,000 pages of 20 KB:
# `zor protect -r -o` into a fresh output folder, the classic and the strong page, in one run.
# Wine's file system is not Windows' (NTFS, its filter drivers and virus scanners cost more, or
# less), so the ratio is a floor check of the Windows build's own work, not a Windows figure.
# Each figure is the best of ROUNDS runs (default 3); wine's start is part of every run, as it is
# of every command a user types.
# Usage: bench/windows_tree_beside_linux.sh [BUILD_DIR] [WORK_FOLDER]  (the folder decides the disk)
#   ZOR_WINDOWS_BUILD_DIR: the Windows build (default build-windows), whose wine prefix is used.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" windows-tree "$@"

# Absolute names: the runs start in WORK.
ZOR="$(realpath "$ZOR")"
WORK="$(realpath "$WORK")"
WIN_BUILD="$(realpath "${ZOR_WINDOWS_BUILD_DIR:-$ROOT/build-windows}")"
ZOR_EXE="$WIN_BUILD/bin/zor.exe"
[ -f "$ZOR_EXE" ] || { echo "build zor.exe first (scripts/build-windows): $ZOR_EXE is missing" >&2; exit 1; }
export WINEPREFIX="${WINEPREFIX:-$WIN_BUILD/wine}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

python3 "$ROOT/bench/make_site.py" "$WORK/site"
sync
# Wine's server and its prefix once up before the first timed run.
wine "$ZOR_EXE" --version >/dev/null

# best SYSTEM ARGS...: the best time of `zor protect -q -r ARGS site -o out`, run in WORK with
# relative names (a Unix absolute path is no Windows path), on a fresh output folder each time.
best() {
    local system="$1" best=1000000 t
    shift
    local command=("$ZOR")
    [ "$system" = windows ] && command=(wine "$ZOR_EXE")
    for _ in $(seq "$ROUNDS"); do
        rm -rf "$WORK/out"; sync
        t=$(cd "$WORK" && seconds "${command[@]}" protect -q -r "$@" site -o out)
        [ "$(find "$WORK/out" -type f | wc -l)" -eq 1000 ] || { echo "$system zor wrote no 1,000 pages" >&2; exit 1; }
        best=$(smaller "$t" "$best")
    done
    echo "$best"
}

t_linux_classic=$(best linux --classic)
t_windows_classic=$(best windows --classic)
t_linux_strong=$(best linux)
t_windows_strong=$(best windows)

printf '%-40s %10s %12s %16s\n' "1,000 pages of 20 KB, -r -o" "Linux s" "wine s" "wine/Linux"
printf '%-40s %10.2f %12.2f %16s\n' "classic page" "$t_linux_classic" "$t_windows_classic" \
    "$(ratio "$t_windows_classic" "$t_linux_classic")"
printf '%-40s %10.2f %12.2f %16s\n' "strong page" "$t_linux_strong" "$t_windows_strong" \
    "$(ratio "$t_windows_strong" "$t_linux_strong")"
