#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs window_a11y.py under a real X server (Xvfb) with a session bus and the accessibility bus.
# Usage: window_a11y_test.sh ZOR_HTML WINDOW_DRIVE PYTHON
# Exits 77 (skipped) when Xvfb or the buses cannot be had, saying which.
set -euo pipefail
zor_html="$1"
window_drive="$2"
python="$3"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$candidate" ] && launcher="$candidate" && break
done
command -v Xvfb >/dev/null || { echo "SKIP: no Xvfb (Debian's xvfb)"; exit 77; }
command -v dbus-run-session >/dev/null || { echo "SKIP: no session bus (Debian's dbus)"; exit 77; }
[ -n "$launcher" ] || { echo "SKIP: no at-spi-bus-launcher (Debian's at-spi2-core)"; exit 77; }
"$python" -c 'import gi; gi.require_version("Atspi", "2.0")' \
    || { echo "$python cannot read the accessibility bus: python3-gi and gir1.2-atspi-2.0 are needed" >&2; exit 1; }

work="$(mktemp -d)"
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number: tests run side by side.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || { cat "$work/xvfb.log"; echo "SKIP: Xvfb does not start"; exit 77; }
    sleep 0.1
done
[ -s "$work/display" ] || { echo "SKIP: Xvfb gave no display"; exit 77; }
export DISPLAY=":$(head -n1 "$work/display")"
mkdir -p "$work/runtime" "$work/folder"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

# The session bus lives as long as the inner shell; the accessibility bus is launched on it,
# and ended with it.
dbus-run-session -- bash -c '
    "$1" --launch-immediately >"$2/launcher.log" 2>&1 &
    launcher=$!
    trap "kill $launcher 2>/dev/null; wait $launcher 2>/dev/null" EXIT
    for _ in $(seq 100); do
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
            >/dev/null 2>&1 && break
        sleep 0.1
    done
    if ! dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; then
        cat "$2/launcher.log"
        echo "SKIP: the accessibility bus does not start"
        exit 77
    fi
    "$3" "$4" "$5" "$6" "$2/folder"
' _ "$launcher" "$work" "$python" "$here/window_a11y.py" "$zor_html" "$window_drive"
