#!/usr/bin/env python3
"""Expected Genetic Summary rows for tst_geneticsummary, worked out apart from the program.

Plain Python from the definitions: Nei's unbiased gene diversity, observed heterozygosity, the
shared-allele table (a missing allele matches nothing, loci compared where both first alleles are
present) and Queller & Goodnight (1989) with the population's allele frequencies over all its
cohorts. Run it to print the CSV the test expects:  python3 summary_expected.py
"""
from itertools import combinations

# ID Pop Cohort L1a L1b L2a L2b L3a L3b; None is a missing cell. L1, L3 numbers, L2 texts.
ROWS = [
    ("A1", "Lake", 2019, 1, 2, "a", "b", 5, 5),
    ("A2", "LAKE", 2019, 1, 1, "a", "a", 5, 5),
    ("A3", "Lake", 2020, 2, 3, "A", "b", 5, 5),
    ("A4", "Lake", 2020, 1, None, "b", "b", 5, 5),
    ("A5", "Lake", None, 2, 2, None, None, 5, 5),
    ("A6", "Lake", 2020, None, None, None, None, None, None),
    ("A7", "Lake", 2020, 3, None, None, None, None, None),
    ("R1", "river", 2020, 3, 3, "x", "y", 7, 7),
    ("R2", "river", 2021, 3, 4, "x", "x", None, None),
    ("R3", "river", 2021, 4, 4, "y", None, None, 8),
    ("N1", None, 2020, 1, 1, "a", "a", 5, 5),
]
LOCI = 3


def loci(row):
    return [(row[3 + 2 * l], row[4 + 2 * l]) for l in range(LOCI)]


def eq(x, y):
    return x is not None and y is not None and x == y


def shared_at(f, m):
    f1, f2 = f
    m1, m2 = m
    if eq(f1, f2):
        return int(eq(m1, f1)) + int(eq(m2, f1))
    if eq(m1, m2):
        return 1 if (eq(m1, f1) or eq(m1, f2)) else 0
    return int(eq(m1, f1) or eq(m2, f1)) + int(eq(m1, f2) or eq(m2, f2))


def shared_value(x, y):
    total = shared = 0
    for f, m in zip(loci(x), loci(y)):
        if f[0] is None or m[0] is None:
            continue
        total += 2
        shared += shared_at(f, m)
    return shared / total if total else None


def frequencies(rows):
    out = []
    for l in range(LOCI):
        counts = {}
        for r in rows:
            a, b = loci(r)[l]
            if a is None or b is None:
                continue
            counts[a] = counts.get(a, 0) + 1
            counts[b] = counts.get(b, 0) + 1
        genes = sum(counts.values())
        out.append({k: v / genes for k, v in counts.items()})
    return out


def queller_goodnight(x, y, freq):
    # Sums over loci of numerator and denominator, x then y as the reference; mean of the two.
    nx = dx = ny = dy = 0.0
    for l, ((a, b), (c, d)) in enumerate(zip(loci(x), loci(y))):
        p = freq[l]
        if None in (a, b, c, d) or len(p) < 2 or any(k not in p for k in (a, b, c, d)):
            continue
        s = 0.5 * ((a == c) + (a == d) + (b == c) + (b == d))
        nx += s - p[a] - p[b]
        dx += 1 + (a == b) - p[a] - p[b]
        ny += s - p[c] - p[d]
        dy += 1 + (c == d) - p[c] - p[d]
    tiny = 1e-12
    parts = [n / dd for n, dd in ((nx, dx), (ny, dy)) if abs(dd) > tiny]
    return sum(parts) / len(parts) if parts else None


def genotyped(r):
    return any(a is not None and b is not None for a, b in loci(r))


def dec(v, n=3):
    if v is None:
        return ""
    t = "%.*f" % (n, v)
    return t[1:] if t.startswith("-") and float(t) == 0 else t


def group_row(name, cohort, rows, metric, freq):
    typed = [r for r in rows if genotyped(r)]
    counted = alle = ho = he = 0.0
    nloci = 0
    for l in range(LOCI):
        gts = [loci(r)[l] for r in typed if None not in loci(r)[l]]
        n = len(gts)
        if n < 2:
            continue
        nloci += 1
        alleles = [a for g in gts for a in g]
        alle += len(set(alleles))
        ho += sum(1 for a, b in gts if a != b) / n
        ps = [alleles.count(k) / (2 * n) for k in set(alleles)]
        he += (2 * n) / (2 * n - 1) * (1 - sum(p * p for p in ps))
    values = []
    for x, y in combinations(typed, 2):
        v = shared_value(x, y) if metric == "shared" else queller_goodnight(x, y, freq)
        if v is not None:
            values.append(v)
    mean = sum(values) / len(values) if values else None
    a = alle / nloci if nloci else None
    o = ho / nloci if nloci else None
    e = he / nloci if nloci else None
    fis = 1 - o / e if nloci and e != 0 else None
    return ",".join([name, cohort, str(len(rows)), str(len(typed)), str(nloci), dec(a), dec(o),
                     dec(e), dec(fis), dec(mean), str(len(values))])


def summary(use_pop, use_cohort, metric):
    pops = {}
    for r in ROWS:
        if use_pop and r[1] is None:
            continue
        key = r[1].lower() if use_pop else ""
        pops.setdefault(key, []).append(r)
    lines = []
    for key in sorted(pops):
        rows = pops[key]
        name = min(r[1] for r in rows) if use_pop else ""
        freq = frequencies(rows)
        if use_cohort:
            for c in sorted({r[2] for r in rows if r[2] is not None}):
                lines.append(group_row(name, str(c), [r for r in rows if r[2] == c], metric, freq))
        lines.append(group_row(name, "all", rows, metric, freq))
    return lines


if __name__ == "__main__":
    for use_pop, use_cohort in ((True, True), (False, False)):
        for metric in ("shared", "queller-goodnight"):
            print("# population %s, cohort %s, %s" % (use_pop, use_cohort, metric))
            print("\n".join(summary(use_pop, use_cohort, metric)))
