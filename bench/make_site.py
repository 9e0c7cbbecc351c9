#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The benchmarks' site: 1,000 pages of 20 KB in ten folders, the same bytes on every run.
# Usage: bench/make_site.py FOLDER
import os, random, sys
root = sys.argv[1]
random.seed(7)
words = ["<p>", "</p>", "protected ", "page ", "text ", "<b>", "</b>", "\r\n", "zor "]
for i in range(1000):
    folder = os.path.join(root, "part%d" % (i % 10))
    os.makedirs(folder, exist_ok=True)
    page = "<html><head><title>Page %d</title></head><body>" % i
    parts = [page]
    size = len(page)
    while size < 20 * 1024 - 14:
        w = random.choice(words); parts.append(w); size += len(w)
    text = "".join(parts)[: 20 * 1024 - 14] + "</body></html>"
    with open(os.path.join(folder, "page%d.html" % i), "w", newline="") as f:
        f.write(text)
