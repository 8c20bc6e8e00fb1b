#!/usr/bin/env python3
"""Puts vframe's medians from runs of bench/run_bench.sh side by side: the
runs of the older tree first, then those of the newer one, with the newer
median over the older median for every task and column both have.

    bench/compare_tables.py before1.md before2.md -- after1.md after2.md
"""
import statistics
import sys


def read(path):
    lines = [l for l in open(path) if l.startswith("|")]
    rows = [[c.strip() for c in l.strip().strip("|").split("|")] for l in lines]
    head = rows[0]
    out = {}
    for r in rows[2:]:
        for h, v in zip(head, r):
            if h.startswith("vframe") and h.endswith("(us)") and v:
                out[(r[0], h[:-5])] = float(v)
    return out


args = sys.argv[1:]
cut = args.index("--")
before = [read(p) for p in args[:cut]]
after = [read(p) for p in args[cut + 1:]]
keys = sorted(set.intersection(*(set(t) for t in before + after)))
print("| task | path | " + " | ".join("before %d" % (i + 1) for i in range(len(before))) + " | " +
      " | ".join("after %d" % (i + 1) for i in range(len(after))) + " | after / before (median) |")
print("|" + "---|" * (3 + len(before) + len(after)))
for k in keys:
    b = [t[k] for t in before]
    a = [t[k] for t in after]
    ratio = statistics.median(a) / statistics.median(b)
    print("| %s | %s | %s | %s | %.2f |" % (k[0], k[1], " | ".join("%g" % x for x in b),
                                           " | ".join("%g" % x for x in a), ratio))
