#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `zor restore -r` side by side with `zor protect -r` of the same 1,000 pages of 20 KB, in place
# with backups, for the classic and the strong page, in one run. Restore should take at most 1.5
# times protect: one key derivation per password and salt, its originals made durable in batches.
# Each figure is the best of ROUNDS runs (default 3), each on a fresh copy of the pages.
# Usage: bench/restore_beside_protect.sh [BUILD_DIR] [WORK_FOLDER]  (the folder decides the disk)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" restore-bench "$@"

python3 "$ROOT/bench/make_site.py" "$WORK/site"

# The pages of one format, protected once: what each restore round starts from.
protect_once() {
    rm -rf "$WORK/$1"
    cp -r "$WORK/site" "$WORK/$1"
    "$ZOR" protect -q -r --no-backup "${@:2}" "$WORK/$1" >/dev/null
}

# best_protect FORMAT ARGS...: the best time of `zor protect -r` on a fresh copy of the site.
best_protect() {
    local best=1000000 t
    for _ in $(seq "$ROUNDS"); do
        rm -rf "$WORK/work"; cp -r "$WORK/site" "$WORK/work"; sync
        t=$(seconds "$ZOR" protect -q -r "$@" "$WORK/work")
        best=$(smaller "$t" "$best")
    done
    echo "$best"
}

# best_restore PROTECTED: the best time of `zor restore -r` on a fresh copy of those pages.
best_restore() {
    local best=1000000 t
    for _ in $(seq "$ROUNDS"); do
        rm -rf "$WORK/work"; cp -r "$WORK/$1" "$WORK/work"; sync
        t=$(seconds "$ZOR" restore -q -r "$WORK/work")
        best=$(smaller "$t" "$best")
    done
    echo "$best"
}

protect_once classic-pages --classic
protect_once strong-pages

t_protect_classic=$(best_protect --classic)
t_restore_classic=$(best_restore classic-pages)
t_protect_strong=$(best_protect)
t_restore_strong=$(best_restore strong-pages)

printf '%-40s %10s %10s %14s\n' "1,000 pages of 20 KB, with .BAK" "protect s" "restore s" "restore/protect"
printf '%-40s %10.2f %10.2f %14s\n' "classic page" "$t_protect_classic" "$t_restore_classic" \
    "$(ratio "$t_restore_classic" "$t_protect_classic")"
printf '%-40s %10.2f %10.2f %14s\n' "strong page" "$t_protect_strong" "$t_restore_strong" \
    "$(ratio "$t_restore_strong" "$t_protect_strong")"
