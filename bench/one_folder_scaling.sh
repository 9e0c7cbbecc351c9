#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# How the time and memory of a run grow with the files of one folder: small pages, all in one
# folder, COUNTS of them (default 20,000 and 100,000), side by side in one run. Each count is
# protected into an output folder (--classic -r -o) and in place (--classic -r, with .BAK), and
# timed with its peak memory (/usr/bin/time -v). Five times the files should take at most five
# times as long, in at most 100 MB.
# Usage: bench/one_folder_scaling.sh [BUILD_DIR] [WORK_FOLDER]  (the folder decides the disk)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" scaling "$@"
COUNTS="${COUNTS:-20000 100000}"
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 1; }

make_folder() {
    python3 - "$1" "$2" <<'PY'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
os.makedirs(folder, exist_ok=True)
for i in range(count):
    with open(os.path.join(folder, "page%d.html" % i), "w") as f:
        f.write("<html><head><title>Page %d</title></head><body><p>page %d</p></body></html>" % (i, i))
PY
}

# measure COMMAND...: "SECONDS PEAK_KB" of one run, its output dropped.
measure() {
    local log="$WORK/time.log"
    sync
    /usr/bin/time -v -o "$log" "$@" >/dev/null
    local wall kb
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log" |
        awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
    kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log")
    echo "$wall $kb"
}

printf '%-10s %-34s %9s %9s %10s\n' "files" "run" "seconds" "peak MB" "ms/file"
first=""
for count in $COUNTS; do
    make_folder "$WORK/flat$count" "$count"
    for mode in output inplace; do
        rm -rf "$WORK/out" "$WORK/work"
        if [ "$mode" = output ]; then
            read -r t kb < <(measure "$ZOR" protect -q --classic -r -o "$WORK/out" "$WORK/flat$count")
            what="--classic -r -o OUT"
        else
            cp -r "$WORK/flat$count" "$WORK/work"
            read -r t kb < <(measure "$ZOR" protect -q --classic -r "$WORK/work")
            what="--classic -r (in place, with .BAK)"
        fi
        printf '%-10s %-34s %9.2f %9.1f %10.3f\n' "$count" "$what" "$t" "$(echo "$kb / 1024" | bc -l)" \
            "$(echo "1000 * $t / $count" | bc -l)"
        eval "t_${mode}_$count=$t"
    done
    rm -rf "$WORK/flat$count" "$WORK/out" "$WORK/work"
    [ -n "$first" ] || first=$count
done
echo
for count in $COUNTS; do
    [ "$count" = "$first" ] && continue
    for mode in output inplace; do
        a=$(eval echo "\$t_${mode}_$first"); b=$(eval echo "\$t_${mode}_$count")
        printf '%s: %s files take %sx the time of %s (files %sx)\n' "$mode" "$count" "$(ratio "$b" "$a")" "$first" \
            "$(ratio "$count" "$first")"
    done
done
