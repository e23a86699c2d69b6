#!/usr/bin/env python3
"""Ne from linkage disequilibrium (Waples 2006; Waples & Do 2008), written apart from the program.

Plain Python from the published definitions, without the program's shortcuts: frequencies and
homozygote frequencies are counted per pair of loci over the animals typed at both, Burrows'
Delta and r come straight from them, and the chi-square quantiles are found by bisection on the
regularized incomplete gamma function summed as a series with exact fractions of its terms'
ratios. Used by tst_effectivesize (its expected rows) and by wright_fisher_ne.py.

    python3 ld_ne_reference.py     prints the expected rows of the tests' cases
"""
import math


def chi2_cdf(x, k):
    """P(X <= x) for a chi-square with k degrees of freedom: the series of the lower
    incomplete gamma function, P(a, y) = y^a e^-y / Gamma(a + 1) * sum_n y^n / ((a+1)...(a+n))."""
    a, y = k / 2.0, x / 2.0
    if y <= 0:
        return 0.0
    term, total, n = 1.0, 1.0, 0
    while term > 1e-17 * total:
        n += 1
        term *= y / (a + n)
        total += term
    return math.exp(a * math.log(y) - y - math.lgamma(a + 1)) * total


def chi2_quantile(p, k):
    low, high = 0.0, k + 20.0 * math.sqrt(k) + 20.0
    for _ in range(300):
        mid = (low + high) / 2
        if chi2_cdf(mid, k) < p:
            low = mid
        else:
            high = mid
    return (low + high) / 2


def expected_r2(s):
    return 1 / s + 3.19 / s**2 if s >= 30 else 0.0018 + 0.907 / s + 4.44 / s**2


def ne_of(r2_drift, s):
    if r2_drift <= 0:
        return math.inf
    if s >= 30:
        return (1 / 3 + math.sqrt(max(0.0, 1 / 9 - 2.76 * r2_drift))) / (2 * r2_drift)
    return (0.308 + math.sqrt(max(0.0, 0.308**2 - 2.08 * r2_drift))) / (2 * r2_drift)


def estimate(genotypes, pcrit):
    """genotypes: one list per animal of (allele, allele) per locus, None where not typed.
    Returns a dict of samples, loci, comparisons, r2, r2_expected, ne, ne_low, ne_high."""
    n_loci = len(genotypes[0]) if genotypes else 0
    kept, independent = {}, {}
    for l in range(n_loci):
        typed = [g[l] for g in genotypes if g[l] is not None]
        counts = {}
        for a, b in typed:
            counts[a] = counts.get(a, 0) + 1
            counts[b] = counts.get(b, 0) + 1
        keep = sorted(a for a, c in counts.items() if c / (2 * len(typed)) >= pcrit)
        if len(keep) < 2:
            continue
        kept[l] = keep
        independent[l] = len(keep) - 1 if len(keep) == len(counts) else len(keep)
    loci = sorted(kept)
    w_sum = wr_sum = winv_sum = 0.0
    for i in range(len(loci)):
        for j in range(i + 1, len(loci)):
            li, lj = loci[i], loci[j]
            both = [(g[li], g[lj]) for g in genotypes if g[li] is not None and g[lj] is not None]
            s = len(both)
            if s < 2:
                continue
            values = []
            for a in kept[li]:
                for b in kept[lj]:
                    xa = [gi.count(a) for gi, _ in both]
                    xb = [gj.count(b) for _, gj in both]
                    pa = sum(xa) / (2 * s)
                    pb = sum(xb) / (2 * s)
                    ha = sum(1 for gi, _ in both if gi == (a, a)) / s
                    hb = sum(1 for _, gj in both if gj == (b, b)) / s
                    delta = (sum(u * v for u, v in zip(xa, xb)) / (2 * s) - 2 * pa * pb) * s / (s - 1)
                    den = (pa * (1 - pa) + ha - pa**2) * (pb * (1 - pb) + hb - pb**2)
                    if abs(den) < 1e-12:
                        continue
                    values.append(delta**2 / den)
            if not values:
                continue
            w = independent[li] * independent[lj]
            w_sum += w
            wr_sum += w * sum(values) / len(values)
            winv_sum += w / s
    out = {"samples": None, "loci": len(loci), "comparisons": int(w_sum), "r2": None,
           "r2_expected": None, "ne": None, "ne_low": None, "ne_high": None}
    if w_sum == 0:
        return out
    s = w_sum / winv_sum
    out["samples"] = s
    if len(loci) < 2 or s < 4:
        return out
    r2 = wr_sum / w_sum
    e = expected_r2(s)
    n = w_sum
    out.update(r2=r2, r2_expected=e, ne=ne_of(r2 - e, s),
               ne_low=ne_of(n * r2 / chi2_quantile(0.025, n) - e, s),
               ne_high=ne_of(n * r2 / chi2_quantile(0.975, n) - e, s))
    return out


def fmt(value, decimals):
    if value is None:
        return ""
    if math.isinf(value):
        return "inf"
    text = f"{value:.{decimals}f}"
    return text[1:] if text.startswith("-") and float(text) == 0 else text


def row(est):
    return ",".join([fmt(est["samples"], 1), str(est["loci"]), str(est["comparisons"]),
                     fmt(est["r2"], 6), fmt(est["r2_expected"], 6), fmt(est["ne"], 1),
                     fmt(est["ne_low"], 1), fmt(est["ne_high"], 1)])


def parse(text):
    """'101/103 200/204' per animal, '-' for a locus not typed."""
    out = []
    for line in text:
        animal = []
        for cell in line.split():
            animal.append(None if cell == "-" else tuple(int(v) for v in cell.split("/")))
        out.append(animal)
    return out


# The multi-allelic case of tst_effectivesize: three loci, twelve animals, gaps; at 0.05 allele
# 9 of the first locus (1 copy in 22) is left out, so that locus counts 3 independent alleles.
MULTI = [
    "1/2 5/6 7/7", "1/3 5/5 7/8", "2/3 6/6 8/8", "1/1 5/7 7/9", "2/2 6/7 8/9", "3/3 5/6 -",
    "1/2 7/7 7/8", "2/3 5/6 9/9", "1/9 - 7/7", "3/3 6/6 8/9", "1/2 5/7 7/8", "- 6/7 8/8",
]

if __name__ == "__main__":
    for pcrit in (0.0, 0.05):
        print(f"multi-allelic at {pcrit}: " + row(estimate(parse(MULTI), pcrit)))
    hand = parse(["101/101 200/200", "101/103 200/200", "103/103 200/200",
                  "103/103 204/204", "101/103 204/204", "103/103 204/204"])
    print("hand-worked: " + row(estimate(hand, 0.02)))
    print("chi2 quantiles, 1 df: %.6f %.6f; 10 df: %.4f %.4f" % (
        chi2_quantile(0.025, 1), chi2_quantile(0.975, 1),
        chi2_quantile(0.025, 10), chi2_quantile(0.975, 10)))
