#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The system calls zor makes per file, counted with `strace -f -c` (apt-get install strace), for
# the benchmarks' 1,000 pages of 20 KB: protected into an output folder (classic and strong), in
# place with .BAK (classic), and restored in place; `cp -r` of the same tree beside them. Each line
# gives the calls per file and the five most frequent.
# Usage: bench/syscalls_per_file.sh [BUILD_DIR] [WORK_FOLDER]
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" syscalls "$@"
command -v strace >/dev/null || { echo "needs strace (apt-get install strace)" >&2; exit 1; }

python3 "$ROOT/bench/make_site.py" "$WORK/site"

# count NAME COMMAND...: the calls of COMMAND per page, and its most frequent calls.
count() {
    local name="$1" log="$WORK/strace.log"
    shift
    strace -f -c -o "$log" "$@" >/dev/null
    # Columns: % time, seconds, usecs/call, calls, [errors], syscall.
    awk -v name="$name" '
        $1 ~ /^[0-9.]+$/ && $NF != "total" { calls[$NF] = $4; sum += $4 }
        END {
            n = 0; for (c in calls) order[++n] = c
            for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++)
                if (calls[order[j]] > calls[order[i]]) { t = order[i]; order[i] = order[j]; order[j] = t }
            top = ""; for (i = 1; i <= 5 && i <= n; i++) top = top sprintf(" %s %.1f", order[i], calls[order[i]] / 1000)
            printf "%-40s %8.1f  %s\n", name, sum / 1000, top
        }' "$log"
}

fresh() { rm -rf "$WORK/work" "$WORK/out" "$WORK/copy"; cp -r "$WORK/site" "$WORK/work"; }

printf '%-40s %8s  %s\n' "1,000 pages of 20 KB" "calls/file" "most frequent, per file"
fresh; count "cp -r SRC DST" cp -r "$WORK/site" "$WORK/copy"
fresh; count "zor protect --classic -r -o OUT" "$ZOR" protect -q --classic -r -o "$WORK/out" "$WORK/work"
fresh; count "zor protect -r -o OUT (strong)" "$ZOR" protect -q -r -o "$WORK/out" "$WORK/work"
fresh; count "zor protect --classic -r (in place)" "$ZOR" protect -q --classic -r "$WORK/work"
count "zor restore -r (in place)" "$ZOR" restore -q -r --no-backup "$WORK/work"
