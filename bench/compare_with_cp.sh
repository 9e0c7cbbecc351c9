#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# zor side by side with `cp -r SRC DST && sync` on the same disk, in the same run:
#   1,000 pages of 20 KB protected in place with backups, and into an output folder, as strong
#   and as classic pages (a strong run adds one key derivation);
#   `zor restore` of the largest page zor can write, beside `cp` of that page (and a sync).
# Usage: bench/compare_with_cp.sh [BUILD_DIR] [WORK_FOLDER]  (the folder decides the disk)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" compare "$@"

# The figure another tool of this kind was measured at for such a tree (files per second, on an
# idle machine); zor aims at five times it. Quoted, not measured here.
REFERENCE_FILES_PER_SECOND=350
TARGET_FILES_PER_SECOND=$((5 * REFERENCE_FILES_PER_SECOND))

python3 "$ROOT/bench/make_site.py" "$WORK/site"
sync

fresh() { rm -rf "$WORK/work" "$WORK/out" "$WORK/copy"; cp -r "$WORK/site" "$WORK/work"; sync; }
rate() { echo "1000 / $1" | bc -l | xargs printf "%.0f"; }

fresh; t_cp=$(seconds sh -c "cp -r '$WORK/site' '$WORK/copy' && sync")
fresh; t_bak=$(seconds "$ZOR" protect -q -r "$WORK/work")
fresh; t_out=$(seconds "$ZOR" protect -q -r "$WORK/work" -o "$WORK/out")
fresh; t_cbak=$(seconds "$ZOR" protect -q --classic -r "$WORK/work")
fresh; t_cout=$(seconds "$ZOR" protect -q --classic -r "$WORK/work" -o "$WORK/out")

printf '%-44s %8s %10s %12s\n' "1,000 pages of 20 KB" "seconds" "files/s" "x cp+sync"
printf '%-44s %8.2f %10s %12s\n' "cp -r SRC DST && sync" "$t_cp" "$(rate "$t_cp")" "1.00"
printf '%-44s %8.2f %10s %12s\n' "zor protect -r (in place, with .BAK)" "$t_bak" "$(rate "$t_bak")" "$(ratio "$t_bak" "$t_cp")"
printf '%-44s %8.2f %10s %12s\n' "zor protect -r -o OUT" "$t_out" "$(rate "$t_out")" "$(ratio "$t_out" "$t_cp")"
printf '%-44s %8.2f %10s %12s\n' "zor protect --classic -r (in place, .BAK)" "$t_cbak" "$(rate "$t_cbak")" "$(ratio "$t_cbak" "$t_cp")"
printf '%-44s %8.2f %10s %12s\n' "zor protect --classic -r -o OUT" "$t_cout" "$(rate "$t_cout")" "$(ratio "$t_cout" "$t_cp")"
printf '%-44s %8s %10s\n' "quoted reference (another tool), target 5x" "" "$REFERENCE_FILES_PER_SECOND -> $TARGET_FILES_PER_SECOND"

# The largest page: content that just fits the content buffer with the add-ons.
head -c 470000 /dev/urandom | base64 -w 100 > "$WORK/large.html"
"$ZOR" protect -q --no-backup "$WORK/large.html"
page_size=$(stat -c %s "$WORK/large.html")
cp "$WORK/large.html" "$WORK/page.html"
sync
t_copy=$(seconds sh -c "cp '$WORK/page.html' '$WORK/copied.html'")
t_copy_sync=$(seconds sh -c "cp '$WORK/page.html' '$WORK/copied2.html' && sync")
t_restore=$(seconds "$ZOR" restore -q --no-backup "$WORK/page.html")
cp "$WORK/large.html" "$WORK/page.html"; sync
t_restore_bak=$(seconds "$ZOR" restore -q "$WORK/page.html")
echo
printf '%-44s %8s %12s\n' "the largest page ($page_size bytes)" "seconds" "x cp"
printf '%-44s %8.3f %12s\n' "cp PAGE COPY" "$t_copy" "1.00"
printf '%-44s %8.3f %12s\n' "cp PAGE COPY && sync" "$t_copy_sync" "$(ratio "$t_copy_sync" "$t_copy")"
printf '%-44s %8.3f %12s\n' "zor restore --no-backup PAGE" "$t_restore" "$(ratio "$t_restore" "$t_copy")"
printf '%-44s %8.3f %12s\n' "zor restore PAGE (with .BAK)" "$t_restore_bak" "$(ratio "$t_restore_bak" "$t_copy")"
