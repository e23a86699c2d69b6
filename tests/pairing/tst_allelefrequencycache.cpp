#include "pairing/AlleleFrequencies.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_AlleleFrequencyCache : public QObject {
    Q_OBJECT
private slots:
    void computesOncePerDatabaseAndPopulation();
    void newVersionDropsTheDatabasesEntries();
};

namespace {

// Frequencies whose single locus has as many genes as the number of the computation.
struct Counter {
    int calls = 0;
    AlleleFrequencyCache::Compute compute() {
        return [this] {
            ++calls;
            AlleleFrequencies f(1);
            Genotype g;
            g.alleles = {AlleleValue::number(calls), AlleleValue::number(calls)};
            f.add(g);
            return f;
        };
    }
};

} // namespace

void tst_AlleleFrequencyCache::computesOncePerDatabaseAndPopulation() {
    AlleleFrequencyCache cache;
    Counter c;
    const auto first = cache.frequencies(u"a.sqlite"_s, u"North"_s, u"v1"_s, c.compute());
    QCOMPARE(c.calls, 1);
    // The same population in other letter case is the same entry.
    QCOMPARE(cache.frequencies(u"a.sqlite"_s, u"NORTH"_s, u"v1"_s, c.compute()), first);
    QCOMPARE(c.calls, 1);
    // Another population, the whole table and another database each compute their own.
    cache.frequencies(u"a.sqlite"_s, u"South"_s, u"v1"_s, c.compute());
    cache.frequencies(u"a.sqlite"_s, QString(), u"v1"_s, c.compute());
    cache.frequencies(u"b.sqlite"_s, u"North"_s, u"v1"_s, c.compute());
    QCOMPARE(c.calls, 4);
    QCOMPARE(cache.size(), 4);
    QCOMPARE(first->locus(0).alleles.front().numberValue(), 1.0);
}

void tst_AlleleFrequencyCache::newVersionDropsTheDatabasesEntries() {
    AlleleFrequencyCache cache;
    Counter c;
    cache.frequencies(u"a.sqlite"_s, u"North"_s, u"v1"_s, c.compute());
    cache.frequencies(u"a.sqlite"_s, u"South"_s, u"v1"_s, c.compute());
    const auto other = cache.frequencies(u"b.sqlite"_s, u"North"_s, u"v1"_s, c.compute());
    // The genetics table of a.sqlite changed: South is stale as well as North.
    const auto changed = cache.frequencies(u"a.sqlite"_s, u"North"_s, u"v2"_s, c.compute());
    QCOMPARE(c.calls, 4);
    QCOMPARE(changed->locus(0).alleles.front().numberValue(), 4.0);
    QCOMPARE(cache.size(), 2);
    cache.frequencies(u"a.sqlite"_s, u"South"_s, u"v2"_s, c.compute());
    QCOMPARE(c.calls, 5);
    QCOMPARE(cache.frequencies(u"b.sqlite"_s, u"North"_s, u"v1"_s, c.compute()), other);

    cache.invalidate(u"b.sqlite"_s);
    cache.frequencies(u"b.sqlite"_s, u"North"_s, u"v1"_s, c.compute());
    QCOMPARE(c.calls, 6);
}

QTEST_APPLESS_MAIN(tst_AlleleFrequencyCache)
#include "tst_allelefrequencycache.moc"
