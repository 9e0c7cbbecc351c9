#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `zor access add` and `zor access rotate` over a published site of 1,000 protected pages of
# 20 KB, side by side with `cp -r SITE COPY && sync` of the same pages on the same disk: each
# rewrites every page's header and seals it again, without the site's sources. The target is 2x.
# Usage: bench/access_add_beside_cp.sh [BUILD_DIR] [WORK_FOLDER]  (the folder decides the disk)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" access "$@"

python3 "$ROOT/bench/make_site.py" "$WORK/site"
"$ZOR" protect -q -r --site "$WORK/site.zor" -o "$WORK/public" "$WORK/site" 2>/dev/null
sync

best_cp=""; best_add=""; best_rotate=""
for round in $(seq "$ROUNDS"); do
    rm -rf "$WORK/copy"; sync
    t=$(seconds sh -c "cp -r '$WORK/public' '$WORK/copy' && sync")
    best_cp=$(smaller "${best_cp:-$t}" "$t")
    printf 'another password for the bench, number %s 7/Qx\n' "$round" > "$WORK/new-password"
    t=$(seconds "$ZOR" access add -q --site "$WORK/site.zor" --label "bench $round" \
        --new-password-file "$WORK/new-password" "$WORK/public")
    best_add=$(smaller "${best_add:-$t}" "$t")
    t=$(seconds "$ZOR" access rotate -q --site "$WORK/site.zor" "$WORK/public")
    best_rotate=$(smaller "${best_rotate:-$t}" "$t")
done

printf '%-48s %8s %12s\n' "1,000 protected pages of 20 KB (best of $ROUNDS)" "seconds" "x cp+sync"
printf '%-48s %8.2f %12s\n' "cp -r SITE COPY && sync" "$best_cp" "1.00"
printf '%-48s %8.2f %12s\n' "zor access add (every page re-sealed)" "$best_add" "$(ratio "$best_add" "$best_cp")"
printf '%-48s %8.2f %12s\n' "zor access rotate (a new site key)" "$best_rotate" "$(ratio "$best_rotate" "$best_cp")"
