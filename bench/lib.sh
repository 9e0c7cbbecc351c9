# SPDX-License-Identifier: MIT
# What the side-by-side benchmark scripts share, sourced with the script's own arguments:
#   source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" NAME "$@"    ([BUILD_DIR] [WORK_FOLDER])
# ROOT, BUILD and the built ZOR; ROUNDS (default 3); WORK, a folder of its own named after NAME
# on the disk of WORK_FOLDER (default the build folder), removed at the end; a password zor finds
# no weakness in, so that a run measures the work and prints no warning; the timing helpers.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${2:-$ROOT/build}"
ZOR="$BUILD/cli/zor"
ROUNDS="${ROUNDS:-3}"
WORK="$(mktemp -d "${3:-$BUILD}/zor-$1-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
export ZOR_PASSWORD='x3/Kp9-ZqR2mWv8/Lt4c'

[ -x "$ZOR" ] || { echo "build zor first: $ZOR is missing" >&2; exit 1; }

# seconds COMMAND...: how long COMMAND takes, its output dropped.
seconds() { local start end; start=$(date +%s.%N); "$@" >/dev/null; end=$(date +%s.%N); echo "$end - $start" | bc -l; }
smaller() { echo "if ($1 < $2) $1 else $2" | bc -l; }
ratio() { echo "$1 / $2" | bc -l | xargs printf "%.2f"; }
