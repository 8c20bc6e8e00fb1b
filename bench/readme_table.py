#!/usr/bin/env python3
"""Condenses the table bench/run_bench.sh prints into the README's speed table:
the default path of each row (the imaging library's own for Y_ and Plane_
rows), the multi-threaded and peer columns and the ratios; the forced-path
columns and the columns no row fills are left out.

    bench/run_bench.sh > bench.md && bench/readme_table.py bench.md
"""
import re
import sys

FORCED = re.compile(r"^vframe-(avx2|bytes|c|sse2|ssse3|zt_\w+) \(us\)$")

lines = [l.rstrip("\n") for l in open(sys.argv[1]) if l.startswith("|")]
rows = [[c.strip() for c in l.strip("|").split("|")] for l in lines]
head, body = rows[0], [r for r in rows[2:]]

default = head.index("vframe (us)") if "vframe (us)" in head else None
zt = head.index("vframe-zt (us)") if "vframe-zt (us)" in head else None
for r in body:
    if default is not None and zt is not None and not r[default]:
        r[default] = r[zt]

keep = [i for i, h in enumerate(head)
        if not FORCED.match(h) and h != "vframe-zt (us)" and any(r[i] for r in body)]
print("| " + " | ".join(head[i].replace(" (us)", "") for i in keep) + " |")
print("|" + "---|" * len(keep))
for r in body:
    print("| " + " | ".join(r[i] for i in keep) + " |")
