#include "pairing/ParentageEngine.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

using Sex = ParentagePanel::Sex;

std::vector<AlleleValue> alleles(std::initializer_list<int> codes) {
    std::vector<AlleleValue> out;
    for (int c : codes)
        out.push_back(c == 0 ? AlleleValue::missing() : AlleleValue::number(c));
    return out;
}

ParentageCross recorded(int dam, int sire, double batch, const QString& family = {}) {
    ParentageCross c;
    c.dam = dam;
    c.sire = sire;
    c.recorded = true;
    c.batch = QString::number(batch);
    c.batchOrder = batch;
    c.family = family;
    return c;
}

// The trio worked by hand. Two loci; the table holds four animals:
//   dam D  (F)  A 100/102  B 7/9
//   sire S (M)  A 102/104  B 9/9
//   X1     (?)  A 100/100  B 7/7
//   X2     (M)  A 104/102  B 7/9
// Frequencies over the four: A 100 3/8, 102 3/8, 104 2/8; B 7 1/2, 9 1/2; an allele the table
// lacks at A takes 1 / (2 * 4 + 1) = 1/9.
// Offspring O: A 100/104, B 9/9. With E = 0.01:
//   A: T = 1/2 * 1/2 (100 from D, 104 from S) = 0.25, P = 2 * 3/8 * 2/8 = 0.1875,
//      ln((0.99 * 0.25 + 0.01 * 0.1875) / 0.1875) = ln(1.33) = 0.285179
//   B: T = 1/2 * 1 = 0.5, P = 1/2 * 1/2 = 0.25, ln((0.495 + 0.0025) / 0.25) = ln(1.99) = 0.688135
//   LOD = 0.973314, no mismatch.
// Offspring O2: A 100/106, B 7/9.
//   A: T = 0 (no parent carries 106): a mismatch, ln(0.01) = -4.605170 whatever P is
//   B: T = 1/2 * 1 (7 from D, 9 from S) + 1/2 * 0 = 0.5, P = 2 * 1/2 * 1/2 = 0.5, ln(1) = 0
//   LOD = -4.605170, one mismatch.
struct Trio {
    ParentagePanel panel{{"A", "B"}};
    int d, s, x1, x2;
    Trio() {
        d = panel.addAnimal("D", Sex::Female, alleles({100, 102, 7, 9}));
        s = panel.addAnimal("S", Sex::Male, alleles({102, 104, 9, 9}));
        x1 = panel.addAnimal("X1", Sex::Unknown, alleles({100, 100, 7, 7}));
        x2 = panel.addAnimal("X2", Sex::Male, alleles({104, 102, 7, 9}));
        panel.finish();
    }
};

} // namespace

class TestParentageEngine : public QObject {
    Q_OBJECT

private slots:
    void handWorkedTrio();
    void statuses_data();
    void statuses();
    void fastPathMatchesEveryCross_data();
    void fastPathMatchesEveryCross();
};

void TestParentageEngine::handWorkedTrio() {
    Trio t;
    QCOMPARE(t.panel.frequency(0, 0), 3.0 / 8.0);
    QCOMPARE(t.panel.frequency(0, 5), 1.0 / 9.0); // not in the table
    ParentageEngine engine(t.panel, {recorded(t.d, t.s, 1, "F1")}, {});

    const auto o = t.panel.offspringCodes(alleles({104, 100, 9, 9}));
    const ParentageScore direct = engine.scoreDirectly(o, t.d, t.s);
    QCOMPARE(direct.compared(), 2);
    QCOMPARE(direct.mismatches(), 0);
    QVERIFY(qAbs(direct.lod() - 0.973314) < 2e-6);
    const ParentageAssignment a = engine.assign(o);
    QCOMPARE(a.score.packed, direct.packed);
    QCOMPARE(a.status, ParentageStatus::Recorded);
    QVERIFY(!a.delta); // no other pair

    const auto o2 = t.panel.offspringCodes(alleles({100, 106, 7, 9}));
    const ParentageScore second = engine.scoreDirectly(o2, t.d, t.s);
    QCOMPARE(second.mismatches(), 1);
    QVERIFY(qAbs(second.lod() - -4.605170) < 2e-6);
    QCOMPARE(engine.assign(o2).score.packed, second.packed);
}

// The status follows from the best cross, in the order too-few-loci, recorded, not-recorded,
// no-match.
void TestParentageEngine::statuses_data() {
    QTest::addColumn<QList<int>>("offspring");
    QTest::addColumn<bool>("allParents");
    QTest::addColumn<int>("maxMismatches"); // -1: the default
    QTest::addColumn<QString>("sire");
    QTest::addColumn<QString>("status");
    // Only D x X2 is recorded; D x S fits O better (B: T 0.5 against 0.25).
    QTest::newRow("recorded cross best") << QList<int>{104, 100, 9, 9} << false << -1 << "X2"
                                         << "recorded";
    QTest::newRow("unrecorded pair best") << QList<int>{104, 100, 9, 9} << true << -1 << "S"
                                          << "not-recorded";
    QTest::newRow("one mismatch within the default K")
        << QList<int>{100, 106, 7, 9} << false << -1 << "X2"
        << "recorded";
    QTest::newRow("no mismatch allowed") << QList<int>{100, 106, 7, 9} << false << 0 << "X2"
                                         << "no-match";
    QTest::newRow("no locus typed") << QList<int>{0, 0, 0, 0} << false << -1 << "X2"
                                    << "too-few-loci";
}

void TestParentageEngine::statuses() {
    QFETCH(QList<int>, offspring);
    QFETCH(bool, allParents);
    QFETCH(int, maxMismatches);
    Trio t;
    ParentageOptions options;
    options.allParents = allParents;
    if (maxMismatches >= 0)
        options.maxMismatches = maxMismatches;
    ParentageEngine engine(t.panel, {recorded(t.d, t.x2, 3)}, options);
    std::vector<AlleleValue> values;
    for (int c : offspring)
        values.push_back(c == 0 ? AlleleValue::missing() : AlleleValue::number(c));
    const ParentageAssignment a = engine.assign(t.panel.offspringCodes(values));
    QTEST(t.panel.id(a.cross.sire), "sire");
    QTEST(parentageStatusText(a.status), "status");
    const ParentageAssignment plain = engine.assignByEveryCross(t.panel.offspringCodes(values));
    QCOMPARE(plain.score.packed, a.score.packed);
}

// The tables, the pruning of --all-parents and the tie rules against a plain loop over every
// cross, on random panels with missing genotypes, animals with identical genotypes (ties), a
// pair recorded in two batches and offspring of recorded and unrecorded pairs.
void TestParentageEngine::fastPathMatchesEveryCross_data() {
    QTest::addColumn<int>("loci");
    QTest::addColumn<int>("allelesPerLocus");
    QTest::addColumn<bool>("allParents");
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u}) {
        for (bool all : {false, true}) {
            const QByteArray tag =
                QByteArray(all ? "all parents" : "recorded") + " seed " + QByteArray::number(seed);
            QTest::newRow("SNPs, " + tag) << 37 << 2 << all << seed;
            // Loci over three 64-bit words and several spans of the bounds.
            QTest::newRow("150 SNPs, " + tag) << 150 << 2 << all << seed;
            QTest::newRow("microsatellites, " + tag) << 6 << 5 << all << seed;
        }
    }
}

void TestParentageEngine::fastPathMatchesEveryCross() {
    QFETCH(int, loci);
    QFETCH(int, allelesPerLocus);
    QFETCH(bool, allParents);
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    QStringList names;
    for (int l = 0; l < loci; ++l)
        names << QString("L%1").arg(l);
    ParentagePanel panel(names);
    auto randomGenotype = [&](double missing) {
        std::vector<AlleleValue> g;
        for (int l = 0; l < loci; ++l) {
            const bool gone = random.generateDouble() < missing;
            for (int k = 0; k < 2; ++k)
                g.push_back(gone ? AlleleValue::missing()
                                 : AlleleValue::number(1 + random.bounded(allelesPerLocus)));
        }
        return g;
    };
    std::vector<std::vector<AlleleValue>> genotypes;
    const int females = 9, males = 8;
    for (int a = 0; a < females + males; ++a) {
        // Every fourth animal repeats the one before it: equal scores must be broken the same.
        genotypes.push_back(a % 4 == 3 ? genotypes.back() : randomGenotype(0.05));
        panel.addAnimal(QString("%1%2").arg(a < females ? "f" : "M").arg(a, 2, 10, QChar('0')),
                        a < females ? Sex::Female : Sex::Male, genotypes.back());
    }
    panel.addAnimal("unsexed", Sex::Unknown, randomGenotype(0.0));
    panel.finish();
    std::vector<ParentageCross> crosses;
    for (int c = 0; c < 10; ++c)
        crosses.push_back(recorded(int(random.bounded(females)),
                                   females + int(random.bounded(males)), 1 + c / 4));
    crosses.push_back(crosses.front());
    crosses.back().batch = "7";
    crosses.back().batchOrder = 7;
    ParentageOptions options;
    options.allParents = allParents;
    options.errorRate = 0.001 + 0.1 * random.generateDouble();
    ParentageEngine engine(panel, crosses, options);

    for (int o = 0; o < 60; ++o) {
        std::vector<AlleleValue> child;
        if (o % 3 == 2) {
            child = randomGenotype(0.1);
        } else {
            const int dam = o % 3 == 0 ? crosses[std::size_t(o) % crosses.size()].dam
                                       : int(random.bounded(females));
            const int sire = o % 3 == 0 ? crosses[std::size_t(o) % crosses.size()].sire
                                        : females + int(random.bounded(males));
            for (int l = 0; l < loci; ++l) {
                for (int parent : {dam, sire}) {
                    AlleleValue v =
                        genotypes[std::size_t(parent)][std::size_t(2 * l) + random.bounded(2)];
                    if (random.generateDouble() < 0.03)
                        v = AlleleValue::number(1 + random.bounded(allelesPerLocus + 1));
                    child.push_back(v);
                }
            }
        }
        const auto codes = panel.offspringCodes(child);
        const ParentageAssignment fast = engine.assign(codes);
        const ParentageAssignment plain = engine.assignByEveryCross(codes);
        const QByteArray where = "offspring " + QByteArray::number(o);
        QVERIFY2(fast.found && plain.found, where);
        QVERIFY2(fast.cross.dam == plain.cross.dam && fast.cross.sire == plain.cross.sire &&
                     fast.cross.batch == plain.cross.batch,
                 where);
        QCOMPARE(fast.score.packed, plain.score.packed);
        QCOMPARE(fast.delta.has_value(), plain.delta.has_value());
        if (fast.delta)
            QCOMPARE(*fast.delta, *plain.delta);
        QCOMPARE(fast.status, plain.status);
    }
}

QTEST_GUILESS_MAIN(TestParentageEngine)
#include "tst_parentageengine.moc"
