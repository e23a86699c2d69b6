#!/usr/bin/env python3
"""Expected values of Wang's (2002) relatedness estimator for tst_relatednessestimators.

Written from the paper's model, apart from the program's code: the probabilities of the four
similarity classes are counted by enumerating the genes of a pair (none, one or both identical by
descent) rather than taken from the closed-form coefficients b..g, and the two unknowns are found
by least squares over all four classes, each weighted by the inverse of its probability among
unrelated animals. Multilocus class indicators and probabilities are the means over loci weighted
by 1 / (2 a2 - a3). Exact arithmetic with fractions. Run: python3 wang2002.py
"""
from fractions import Fraction as F
from itertools import product


def similarity_class(x, y):
    """1 identical, 2 homozygote and heterozygote sharing an allele, 3 two heterozygotes sharing
    one allele, 4 nothing shared."""
    if sorted(x) == sorted(y):
        return 1
    if not set(x) & set(y):
        return 4
    return 2 if (x[0] == x[1]) != (y[0] == y[1]) else 3


def class_probabilities(freqs):
    """Probabilities of the four classes when no gene, one gene or both genes are IBD."""
    alleles = list(freqs)
    none, one, two = [F(0)] * 4, [F(0)] * 4, [F(0)] * 4
    for a, b, c, d in product(alleles, repeat=4):
        none[similarity_class((a, b), (c, d)) - 1] += freqs[a] * freqs[b] * freqs[c] * freqs[d]
    for a, b, d in product(alleles, repeat=3):  # gene a shared, b and d drawn apart
        one[similarity_class((a, b), (a, d)) - 1] += freqs[a] * freqs[b] * freqs[d]
    for a, b in product(alleles, repeat=2):
        two[similarity_class((a, b), (a, b)) - 1] += freqs[a] * freqs[b]
    return none, one, two


def wang(loci):
    """loci: (frequencies, x, y) of each locus that takes part. Returns r, phi, Delta."""
    total = F(0)
    observed, none, one, two = [F(0)] * 4, [F(0)] * 4, [F(0)] * 4, [F(0)] * 4
    for freqs, x, y in loci:
        a2 = sum(p**2 for p in freqs.values())
        a3 = sum(p**3 for p in freqs.values())
        w = 1 / (2 * a2 - a3)
        total += w
        observed[similarity_class(x, y) - 1] += w
        n0, n1, n2 = class_probabilities(freqs)
        for k in range(4):
            none[k] += w * n0[k]
            one[k] += w * n1[k]
            two[k] += w * n2[k]
    A11 = A12 = A22 = R1 = R2 = F(0)
    for k in range(4):
        p0 = none[k] / total
        if p0 == 0:
            continue  # a class that cannot occur at these loci
        # E(P_k) = p0 + phi (p1 - p0) + Delta (p2 - p0)
        u, v = one[k] / total - p0, two[k] / total - p0
        y = observed[k] / total - p0
        A11 += u * u / p0
        A12 += u * v / p0
        A22 += v * v / p0
        R1 += u * y / p0
        R2 += v * y / p0
    det = A11 * A22 - A12 * A12
    phi = (A22 * R1 - A12 * R2) / det
    delta = (A11 * R2 - A12 * R1) / det
    return phi / 2 + delta, phi, delta


def show(name, loci):
    r, phi, delta = wang(loci)
    print(f"{name:28s} r = {float(r):.7f}  phi = {float(phi):.6f}  Delta = {float(delta):.6f}")


if __name__ == "__main__":
    q = F(1, 4)
    show("four alleles 101/102 103/104", [({101: q, 102: q, 103: q, 104: q}, (101, 102), (103, 104))])
    # The reference population of tst_relatednessestimators.
    L1 = {1: F(1, 2), 2: F(1, 4), 3: F(1, 4)}
    L2 = {"A": F(2, 5), "B": F(3, 5)}
    I = {1: ((1, 1), ("A", "A")), 2: ((1, 2), ("A", "B")), 3: ((2, 3), ("B", "B")),
         4: ((1, 3), ("A", "B")), 5: (None, ("B", "B"))}

    def pair(i, j):
        loci = [(L2, I[i][1], I[j][1])]
        if I[i][0] and I[j][0]:
            loci.insert(0, (L1, I[i][0], I[j][0]))
        return loci

    for i, j in [(1, 2), (2, 4), (2, 5), (3, 5), (1, 3), (1, 5)]:
        show(f"I{i} I{j}", pair(i, j))
    # A population of two: X = 1/2, 5/6 and Y = 1/3, 5/5.
    show("population of two", [({1: F(1, 2), 2: q, 3: q}, (1, 2), (1, 3)),
                               ({5: F(3, 4), 6: q}, (5, 6), (5, 5))])
