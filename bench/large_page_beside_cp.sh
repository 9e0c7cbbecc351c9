#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One large page, of 10 MB and of 100 MB (SIZES, in MB, says otherwise), protected as a strong
# page in place and restored again, side by side with `cp` of the same file: the time and the peak
# memory (maximum resident set size) of each, from /usr/bin/time -v. The strong page's content is
# made to the file's size, so memory should follow the page: the original once and the page
# streamed out when protecting, the page, its sealed bytes and the original when restoring.
# The time includes the key's derivation at 600,000 iterations, once per run.
# Each figure is the best of ROUNDS runs (default 3).
# Usage: bench/large_page_beside_cp.sh [BUILD_DIR] [WORK_FOLDER]  (the folder decides the disk)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" large-page "$@"
SIZES="${SIZES:-10 100}"

[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (GNU time)" >&2; exit 1; }

# A page of $1 MB: numbered paragraphs of UTF-8 text, no two alike.
make_page() {
    python3 - "$1" "$2" <<'EOF'
import random, sys
size = int(sys.argv[1]) * 1000 * 1000
random.seed(5)
words = ["zor", "page", "текст", "日本語", "large", "content", "paragraph", "ünïcödé"]
head = b'<!DOCTYPE html><html><head><meta charset="utf-8"><title>Large</title></head><body>\n'
end = b'<p id="end">the end</p></body></html>\n'
parts, length, n = [head], len(head) + len(end), 0
while length < size:
    line = ("<p>%d %s</p>\n" % (n, " ".join(random.choice(words) for _ in range(12)))).encode()
    parts.append(line)
    length += len(line)
    n += 1
data = b"".join(parts)[: size - len(end)] + end
open(sys.argv[2], "wb").write(data)
EOF
}

# measure COMMAND...: "SECONDS KIB" of one run, from GNU time; the command's output dropped.
measure() {
    /usr/bin/time -v -o "$WORK/time.txt" "$@" >/dev/null 2>&1
    awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i] }
                /Maximum resident set size/ { kib = $2 }
                END { printf "%.2f %d\n", s, kib }' "$WORK/time.txt"
}

# best PREPARE COMMAND...: the fastest of ROUNDS runs of COMMAND, each after `PREPARE`, with its peak memory.
best() {
    local prepare=$1 best_s="" best_kib="" s kib
    shift
    for _ in $(seq "$ROUNDS"); do
        eval "$prepare"
        sync
        read -r s kib < <(measure "$@")
        if [ -z "$best_s" ] || [ "$(echo "$s < $best_s" | bc -l)" = 1 ]; then best_s=$s; best_kib=$kib; fi
    done
    echo "$best_s $best_kib"
}

printf '%-34s %9s %12s %10s\n' "best of $ROUNDS" "seconds" "peak MiB" "x cp time"
for mb in $SIZES; do
    make_page "$mb" "$WORK/original.html"
    cp "$WORK/original.html" "$WORK/page.html"
    "$ZOR" protect -q --no-backup "$WORK/page.html"
    cp "$WORK/page.html" "$WORK/protected.html"
    page_mb=$(( $(stat -c %s "$WORK/protected.html") / 1000000 ))

    # Made durable, as zor makes its pages before it renames them into place.
    read -r cp_s cp_kib < <(best "rm -f '$WORK/copy.html'" sh -c "cp '$WORK/original.html' '$WORK/copy.html' && sync")
    read -r pr_s pr_kib < <(best "cp '$WORK/original.html' '$WORK/page.html'" \
        "$ZOR" protect -q --no-backup "$WORK/page.html")
    read -r re_s re_kib < <(best "cp '$WORK/protected.html' '$WORK/page.html'" \
        "$ZOR" restore -q --no-backup "$WORK/page.html")
    cmp -s "$WORK/page.html" "$WORK/original.html" || { echo "the $mb MB page did not restore exactly" >&2; exit 1; }

    # GNU time counts hundredths: a copy quicker than that is taken as one.
    [ "$(echo "$cp_s < 0.01" | bc -l)" = 1 ] && cp_s=0.01
    row() { printf '%-34s %9.2f %12.1f %10s\n' "$1" "$2" "$(echo "$3 / 1024" | bc -l)" "$(ratio "$2" "$cp_s")"; }
    echo "a page of $mb MB (protected: $page_mb MB)"
    row "  cp && sync" "$cp_s" "$cp_kib"
    row "  zor protect (strong, in place)" "$pr_s" "$pr_kib"
    row "  zor restore (in place)" "$re_s" "$re_kib"
done
