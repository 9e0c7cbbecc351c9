#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `zor protect -r -o OUT SITE` of a site with its assets, beside `cp -r SITE COPY && sync` of the
# same site on the same disk, in the same run: the 1,000 pages of make_site.py (20 MB), and in
# each of their ten folders a style sheet, a script, ten images of 64 KB and one of 4 MiB (about 50 MB
# of assets, sealed beside strong pages, copied as they are beside classic ones: --public). Each
# figure is the best of ROUNDS runs (default 3); the target for the strong copy is 2x cp. A run
# over one page of the site stands for what every run pays once whatever the site's size (the
# password's derivation, the site file), and the strong copy is also set against cp beyond it.
# Usage: bench/copy_site_beside_cp.sh [BUILD_DIR] [WORK_FOLDER]  (the folder decides the disk)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" copy-bench "$@"

python3 "$ROOT/bench/make_site.py" "$WORK/site"
for part in "$WORK"/site/part*; do
    head -c 20000 /dev/urandom | base64 > "$part/style.css"
    head -c 60000 /dev/urandom | base64 > "$part/app.js"
    mkdir -p "$part/img"
    for i in $(seq 10); do head -c 65536 /dev/urandom > "$part/img/photo$i.jpg"; done
    head -c 4194304 /dev/urandom > "$part/img/large.png"
done
files=$(find "$WORK/site" -type f | wc -l)
bytes=$(du -sb "$WORK/site" | cut -f1)
assets=$(find "$WORK/site" -type f ! -name '*.html' -printf '%s\n' | paste -sd+ | bc)
sync
mb() { echo "$1 / 1000000" | bc -l | xargs printf "%.1f"; }

# best COMMAND...: the best time of COMMAND, OUT and COPY removed (and that made durable) before each.
best() {
    local best=1000000 t
    for _ in $(seq "$ROUNDS"); do
        rm -rf "$WORK/out" "$WORK/copy"; sync
        t=$(seconds "$@")
        best=$(smaller "$t" "$best")
    done
    echo "$best"
}

t_cp=$(best sh -c "cp -r '$WORK/site' '$WORK/copy' && sync")
t_classic=$(best "$ZOR" protect -q --classic --public '**' -r -o "$WORK/out" "$WORK/site")
t_strong=$(best "$ZOR" protect -q -r -o "$WORK/out" "$WORK/site")
mkdir -p "$WORK/one"
cp "$WORK/site/part0/page0.html" "$WORK/one/"
t_one=$(best "$ZOR" protect -q -r -o "$WORK/out" "$WORK/one")

printf '%-46s %8s %10s\n' "$files files, $(mb "$bytes") MB ($(mb "$assets") MB of assets)" "seconds" "x cp+sync"
printf '%-46s %8.2f %10s\n' "cp -r SITE COPY && sync" "$t_cp" "1.00"
printf '%-46s %8.2f %10s\n' "zor protect --classic --public '**' -r -o" "$t_classic" "$(ratio "$t_classic" "$t_cp")"
printf '%-46s %8.2f %10s\n' "zor protect -r -o OUT SITE (strong, sealed)" "$t_strong" "$(ratio "$t_strong" "$t_cp")"
printf '%-46s %8.2f\n' "  of which a run over one page" "$t_one"
printf '%-46s %8.2f %10s\n' "  beyond it" "$(echo "$t_strong - $t_one" | bc -l)" "$(ratio "$(echo "$t_strong - $t_one" | bc -l)" "$t_cp")"
