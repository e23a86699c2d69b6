#!/usr/bin/env python3
"""Parentage of simulated offspring, checked with the real pairloom-cli.

Written apart from the program (standard library only). A hatchery's broodstock of 100 females
and 100 males is drawn at random allele frequencies; 100 crosses (each female with one male) are
recorded in four batches; every cross gives 10 offspring, each allele passed on by Mendel's rule
and then wrong with probability 1% (a random allele of the locus) and each locus missing with
probability 2%. A further 20 offspring come from pairs that were never recorded (a recorded dam
with another female's male). The broodstock and the crosses replace the rows of the demo
database (pairloom-cli demo-database) with Python's sqlite3; the offspring go to a GenePop file;
pairloom-cli parentage reads them with the recorded crosses and with --all-parents.

    parentage_simulation.py PAIRLOOM_CLI [WORK_DIR]

Prints, for 12 microsatellites and for 100 SNPs, how many of the recorded crosses' offspring
have their true cross as the best (and how many of those with the status "recorded"), and the
share of the unrecorded pairs' offspring that --all-parents names with their true pair and
"not-recorded". Exits 1 unless the true cross is the best for every offspring of a recorded
cross.
"""
import csv
import io
import os
import random
import sqlite3
import subprocess
import sys
import tempfile

FEMALES = MALES = 100
OFFSPRING_PER_CROSS = 10
UNRECORDED_OFFSPRING = 20
ERROR = 0.01
MISSING = 0.02


def frequencies(rng, microsatellites):
    if microsatellites:
        weights = [rng.uniform(0.2, 1.2) for _ in range(rng.randint(6, 14))]
    else:
        p = rng.uniform(0.1, 0.5)
        weights = [p, 1 - p]
    total = sum(weights)
    return [w / total for w in weights]


def draw(rng, freqs):
    u = rng.random()
    for allele, f in enumerate(freqs):
        u -= f
        if u < 0:
            return allele + 1
    return len(freqs)


def simulate(seed, loci, microsatellites):
    rng = random.Random(seed)
    freqs = [frequencies(rng, microsatellites) for _ in range(loci)]
    parents = {}
    for i in range(FEMALES):
        parents["F%03d" % i] = [(draw(rng, f), draw(rng, f)) for f in freqs]
    for i in range(MALES):
        parents["M%03d" % i] = [(draw(rng, f), draw(rng, f)) for f in freqs]
    sires = list(range(MALES))
    rng.shuffle(sires)
    crosses = [("F%03d" % i, "M%03d" % sires[i], 1 + i // 25, "FAM%03d" % i)
               for i in range(FEMALES)]

    def child(dam, sire):
        genotype = []
        for locus, f in enumerate(freqs):
            if rng.random() < MISSING:
                genotype.append(None)
                continue
            pair = []
            for parent in (dam, sire):
                allele = rng.choice(parents[parent][locus])
                if rng.random() < ERROR:
                    allele = draw(rng, f)
                pair.append(allele)
            genotype.append(tuple(pair))
        return genotype

    offspring = []
    for dam, sire, batch, family in crosses:
        for k in range(OFFSPRING_PER_CROSS):
            offspring.append(("O%s_%d" % (family, k), dam, sire, True, child(dam, sire)))
    for k in range(UNRECORDED_OFFSPRING):
        a, b = rng.sample(range(FEMALES), 2)
        dam, sire = crosses[a][0], crosses[b][1]  # never recorded together
        offspring.append(("U%02d" % k, dam, sire, False, child(dam, sire)))
    return parents, crosses, offspring


def write_database(cli, work, loci, names, parents, crosses):
    database = os.path.join(work, "sim.sqlite")
    settings = os.path.join(work, "settings")
    subprocess.run([cli, "demo-database", database, "--settings-dir", settings], check=True,
                   capture_output=True)
    path = os.path.join(settings, "dbase_settings.plf")
    with open(path, newline="") as f:
        lines = f.read().split("\r\n")
    genetics, matings = lines[2], None
    # The lines after the three optional columns: the matings table, then its columns.
    i = 8
    for _ in range(3):
        i += 2 if lines[i] == "1" else 1
    matings = lines[i]
    lines[5] = str(loci)
    lines[6] = names[0] + "_1"
    with open(path, "w", newline="") as f:
        f.write("\r\n".join(lines))

    db = sqlite3.connect(database)
    db.execute('DROP TABLE "%s"' % genetics)
    columns = ['"ID" TEXT', '"Sex" TEXT', '"Population" TEXT', '"Cohort" LONG']
    for name in names:
        columns += ['"%s_1" LONG' % name, '"%s_2" LONG' % name]
    columns += ['"Comments" TEXT', '"Flag" TEXT']
    db.execute('CREATE TABLE "%s" (%s)' % (genetics, ", ".join(columns)))
    for animal, genotype in parents.items():
        values = [animal, "F" if animal.startswith("F") else "M", "Hatchery", 2020]
        for a, b in genotype:
            values += [a, b]
        values += [None, None]
        db.execute('INSERT INTO "%s" VALUES (%s)' % (genetics, ",".join("?" * len(values))),
                   values)
    db.execute('DELETE FROM "%s"' % matings)
    for dam, sire, batch, family in crosses:
        db.execute('INSERT INTO "%s" ("Batch", "Family", "Dam", "Sire", "Date") '
                   'VALUES (?, ?, ?, ?, ?)' % matings,
                   (batch, family, dam, sire, "2025-04-%02d 00:00:00" % (batch + 7)))
    db.commit()
    db.close()
    return settings


def write_genepop(path, names, offspring):
    with open(path, "w") as f:
        f.write("simulated offspring\n")
        f.write(",".join(names) + "\n")
        f.write("Pop\n")
        for name, _dam, _sire, _recorded, genotype in offspring:
            cells = ["000000" if g is None else "%03d%03d" % g for g in genotype]
            f.write("%s, %s\n" % (name, " ".join(cells)))


def run(cli, settings, offspring_file, *options):
    done = subprocess.run([cli, "parentage", offspring_file, "--settings-dir", settings,
                           *options], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("pairloom-cli parentage failed: " + done.stderr)
    return {row["offspring"]: row for row in csv.DictReader(io.StringIO(done.stdout))}


def check(cli, work, loci, microsatellites, seed):
    prefix = "L" if microsatellites else "S"
    names = ["%s%03d" % (prefix, l + 1) for l in range(loci)]
    parents, crosses, offspring = simulate(seed, loci, microsatellites)
    folder = os.path.join(work, prefix)
    os.makedirs(folder)
    settings = write_database(cli, folder, loci, names, parents, crosses)
    offspring_file = os.path.join(folder, "offspring.gen")
    write_genepop(offspring_file, names, offspring)

    recorded = run(cli, settings, offspring_file)
    everyone = run(cli, settings, offspring_file, "--all-parents")
    true_cross = true_best = not_recorded = recorded_total = unrecorded_total = 0
    for name, dam, sire, was_recorded, _genotype in offspring:
        if was_recorded:
            recorded_total += 1
            row = recorded[name]
            true_best += (row["dam"], row["sire"]) == (dam, sire)
            true_cross += (row["dam"], row["sire"], row["status"]) == (dam, sire, "recorded")
        else:
            unrecorded_total += 1
            row = everyone[name]
            not_recorded += (row["dam"], row["sire"], row["status"]) == (dam, sire,
                                                                          "not-recorded")
    label = "%d %s" % (loci, "microsatellites" if microsatellites else "SNPs")
    print("%s: true cross best %d/%d, and with the status recorded %d/%d (%.1f%%); "
          "unrecorded pairs found not-recorded %d/%d (%.1f%%)" % (
              label, true_best, recorded_total, true_cross, recorded_total,
              100.0 * true_cross / recorded_total, not_recorded,
                                           unrecorded_total,
                                           100.0 * not_recorded / unrecorded_total))
    return true_best == recorded_total


def main():
    cli = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as scratch:
        work = sys.argv[2] if len(sys.argv) > 2 else scratch
        ok = check(cli, work, 12, True, 2024)
        ok = check(cli, work, 100, False, 2025) and ok
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
