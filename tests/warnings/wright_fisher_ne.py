#!/usr/bin/env python3
"""Wright-Fisher populations of known size, sampled and handed to pairloom-cli effective-size.

Written apart from the program, standard library only. Each replicate is an ideal population of
N diploid animals: every animal of the next generation draws its two parents at random with
replacement from the N (selfing allowed), and takes from each one allele at random at each of 15
unlinked loci. Generation 0 draws its alleles from 10 equally frequent ones; the populations drift
for GENERATIONS generations, then 50 animals of the last generation are sampled (all of them when
N is 50). Every replicate is one population of a generated SQLite genetics table, so that one run
of the command estimates them all; the means over replicates are printed for each cut-off beside
a check of the first replicates against the reference estimator of ld_ne_reference.py.

    python3 wright_fisher_ne.py PAIRLOOM_CLI [--replicates 100] [--seed 1]

Not run by CTest: it takes a few minutes.
"""
import argparse
import math
import os
import random
import sqlite3
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ld_ne_reference  # noqa: E402

LOCI = 15
ALLELES = 10
SAMPLE = 50
GENERATIONS = 20
CHECKED = 10  # replicates also estimated by the (slow) reference estimator
CUT_OFFS = ("0", "0.02", "0.05")


def simulate(size, rng):
    population = [[(rng.randrange(ALLELES), rng.randrange(ALLELES)) for _ in range(LOCI)]
                  for _ in range(size)]
    for _ in range(GENERATIONS):
        offspring = []
        for _ in range(size):
            dam, sire = rng.choice(population), rng.choice(population)
            offspring.append([(dam[l][rng.randrange(2)], sire[l][rng.randrange(2)])
                              for l in range(LOCI)])
        population = offspring
    return rng.sample(population, min(SAMPLE, size))


def write_database(folder, samples):
    path = os.path.join(folder, "wf.sqlite")
    db = sqlite3.connect(path)
    loci = ", ".join(f"L{l + 1:02d}_{k} INTEGER" for l in range(LOCI) for k in (1, 2))
    db.execute(f"CREATE TABLE genetics (ID TEXT, Sex TEXT, Population TEXT, {loci}, "
               "Comments TEXT)")
    for r, sample in enumerate(samples):
        for a, animal in enumerate(sample):
            alleles = [100 + 2 * x for locus in animal for x in locus]
            db.execute(f"INSERT INTO genetics VALUES ({', '.join(['?'] * (4 + 2 * LOCI))})",
                       [f"R{r:03d}A{a:02d}", "F" if a % 2 else "M", f"rep{r:03d}"] + alleles +
                       [None])
    db.commit()
    db.close()
    # The database settings: genetics table and columns, populations, no cohorts or flags, no
    # matings table.
    lines = [path, os.path.basename(path), "genetics", "ID", "Sex", str(LOCI), "L01_1",
             "Comments", "1", "Population", "0", "0", ""] + [""] * 19
    with open(os.path.join(folder, "dbase_settings.plf"), "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in lines))


def run_cli(cli, folder, cut_off):
    out = subprocess.run([cli, "effective-size", "--settings-dir", folder, "--pcrit", cut_off],
                         check=True, capture_output=True, text=True).stdout
    ne = []
    for line in out.splitlines()[1:]:
        fields = line.split(",")
        if fields[1] == "all":
            ne.append(math.inf if fields[7] == "inf" else float(fields[7]))
    return ne


def summary(values):
    finite = [v for v in values if math.isfinite(v)]
    harmonic = len(values) / sum(1 / v for v in values if v > 0)
    return (f"mean {statistics.mean(finite):6.1f}  harmonic mean {harmonic:6.1f}  "
            f"median {statistics.median(values):6.1f}  inf {len(values) - len(finite)}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("--replicates", type=int, default=100)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--sizes", default="50,100")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    for size in (int(s) for s in args.sizes.split(",")):
        samples = [simulate(size, rng) for _ in range(args.replicates)]
        with tempfile.TemporaryDirectory() as folder:
            write_database(folder, samples)
            for cut_off in CUT_OFFS:
                program = run_cli(args.cli, folder, cut_off)
                reference = [ld_ne_reference.estimate(
                    [[tuple(locus) for locus in animal] for animal in s], float(cut_off))["ne"]
                    for s in samples[:CHECKED]]
                differ = sum(1 for p, r in zip(program, reference)
                             if ld_ne_reference.fmt(p, 1) != ld_ne_reference.fmt(r, 1))
                print(f"N {size:4d}  Pcrit {cut_off:5s} program: {summary(program)}  "
                      f"| reference differs in {differ} of {len(reference)}", flush=True)


if __name__ == "__main__":
    main()
