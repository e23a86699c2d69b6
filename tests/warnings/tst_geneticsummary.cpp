/*
 * Checks the per-group genetic statistics and the per-season mating summary that GeneticSummary
 * computes, by comparing their CSV text with fixed expected strings. Each test writes its records
 * into a scratch database on every engine from testEngines. It closes that database and then hands
 * over the location through settings, so the calculation opens the database itself. The group
 * cases vary population and cohort grouping, metric and thread count. The seasons case builds a
 * matings table and a table keyed by batch, then checks the counts and means per season and
 * metric.
 */
#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "database/settings/MatingsTables.h"
#include "warnings/GeneticSummary.h"
#include "warnings/GeneticsRows.h"

#include "GeneticsTable.h"
#include "TestDatabases.h"

#include <QtTest>

// Needed so RelatednessMetric can serve as a QTest data column in groups_data.
Q_DECLARE_METATYPE(RelatednessMetric)

namespace {

// The table of tests/warnings/summary_expected.py: "Genetics" (ID, Pop, Cohort, L1 numbers,
// L2 texts, L3 numbers), "-" standing for null. Lake is spelled two ways; L3 is monomorphic in
// Lake and has one animal with both alleles in river; A4, A5, R3 have alleles missing, A6 none,
// A7 a lone allele (not genotyped); river's cohort 2020 is one animal; N1 has no population.
const QStringList geneticsRows{
    "A1 Lake 2019 1 2 a b 5 5",  "A2 LAKE 2019 1 1 a a 5 5",  "A3 Lake 2020 2 3 A b 5 5",
    "A4 Lake 2020 1 - b b 5 5",  "A5 Lake - 2 2 - - 5 5",     "A6 Lake 2020 - - - - - -",
    "A7 Lake 2020 3 - - - - -",  "R1 river 2020 3 3 x y 7 7", "R2 river 2021 3 4 x x - -",
    "R3 river 2021 4 4 y - - 8", "N1 - 2020 1 1 a a 5 5",
};

// groupsCsv writes this header even with no group rows, which is the whole expected output of
// cancelLeavesNoRows.
const QString groupsHeader = "population,cohort,animals,genotyped,loci,alleles_per_locus,ho,he,"
                             "fis,mean_relatedness,pairs\n";

} // namespace

// Each slot runs the calculation end to end, from stored records to CSV text, so a change in
// grouping, rounding or column order shows up as a string mismatch.
class TestGeneticSummary : public QObject {
    Q_OBJECT
private slots:
    void groups_data();
    void groups();
    void cancelLeavesNoRows();
    void seasons();
};

// The expected rows merge "Lake" and "LAKE" into one group, and leave N1 out while populations are
// on. A5 has no cohort, so its 2019 and 2020 rows total 6 animals and its "all" row 7. LAKE "all"
// counts 5 genotyped animals, so 10 pairs, because A6 and A7 are not genotyped. The one-animal
// river 2020 group gets empty statistics and 0 pairs.
void TestGeneticSummary::groups_data() {
    QTest::addColumn<bool>("pop");
    QTest::addColumn<bool>("cohort");
    QTest::addColumn<RelatednessMetric>("metric");
    QTest::addColumn<QString>("expected");
    // Every expected row is printed by tests/warnings/summary_expected.py.
    QTest::newRow("shared, populations and cohorts")
        << true << true << RelatednessMetric::SharedAlleles
        << "LAKE,2019,2,2,3,1.667,0.333,0.333,0.000,0.667,1\n"
           "LAKE,2020,4,2,2,1.500,0.250,0.250,0.000,0.500,1\n"
           "LAKE,all,7,5,3,2.333,0.333,0.452,0.263,0.583,10\n"
           "river,2020,1,1,0,,,,,,0\n"
           "river,2021,2,2,1,2.000,0.500,0.500,0.000,0.250,1\n"
           "river,all,3,3,2,2.000,0.417,0.550,0.242,0.333,3\n";
    // Queller-Goodnight gives 9 pairs where shared alleles gives 10 for LAKE "all", so one pair
    // there has no estimate and is left out of the count.
    QTest::newRow("Queller-Goodnight, populations and cohorts")
        << true << true << RelatednessMetric::QuellerGoodnight
        << "LAKE,2019,2,2,3,1.667,0.333,0.333,0.000,0.600,1\n"
           "LAKE,2020,4,2,2,1.500,0.250,0.250,0.000,0.500,1\n"
           "LAKE,all,7,5,3,2.333,0.333,0.452,0.263,-0.200,9\n"
           "river,2020,1,1,0,,,,,,0\n"
           "river,2021,2,2,1,2.000,0.500,0.500,0.000,0.000,1\n"
           "river,all,3,3,2,2.000,0.417,0.550,0.242,-0.500,3\n";
    // With neither column all 11 animals, N1 included, form one group with 9 genotyped, hence 36
    // pairs.
    QTest::newRow("shared, no population or cohort column")
        << false << false << RelatednessMetric::SharedAlleles
        << ",all,11,9,3,3.667,0.268,0.616,0.565,0.285,36\n";
    QTest::newRow("Queller-Goodnight, no population or cohort column")
        << false << false << RelatednessMetric::QuellerGoodnight
        << ",all,11,9,3,3.667,0.268,0.616,0.565,-0.127,35\n";
}

void TestGeneticSummary::groups() {
    QFETCH(bool, pop);
    QFETCH(bool, cohort);
    QFETCH(RelatednessMetric, metric);
    QFETCH(QString, expected);
    // The block around the MatingDatabase destroys it before calculate runs, so the records are
    // written and the connection is gone before the summary reads the table.
    for (const QString& engine : testEngines()) {
        ScratchDatabase scratch(engine);
        {
            MatingDatabase db;
            db.open(scratch.location());
            fillGeneticsTable(db, {"Long Integer", "Text", "Long Integer"}, geneticsRows);
        }
        // One thread and three threads must give the same text, so splitting the pairs across
        // threads may not change any count or rounded mean.
        for (const int threads : {1, 3}) {
            const auto groups = GeneticSummary::calculate(
                geneticsTableSettings(scratch.location(), 3, pop, cohort), metric, {}, threads);
            QCOMPARE(GeneticSummary::groupsCsv(groups), groupsHeader + expected);
        }
    }
}

void TestGeneticSummary::cancelLeavesNoRows() {
    ScratchDatabase scratch("sqlite");
    {
        MatingDatabase db;
        db.open(scratch.location());
        fillGeneticsTable(db, {"Long Integer", "Text", "Long Integer"}, geneticsRows);
    }
    // A progress callback that returns false stops the calculation. The result then carries the
    // cancelled flag and no group rows, not a partial set.
    const auto groups = GeneticSummary::calculate(
        geneticsTableSettings(scratch.location(), 3, true, true), RelatednessMetric::SharedAlleles,
        [](qint64, qint64) { return false; });
    QVERIFY(groups.cancelled);
    QCOMPARE(GeneticSummary::groupsCsv(groups), groupsHeader);
}

// The season is the year of the mating date; a null date falls under "unknown". Pairs with a null
// relatedness, such as F3 x M1, count in pairs but not in the mean. The natural mean for a season
// averages the non-null values of its batches, so 2023 Queller-Goodnight gives 0.300 from batch
// 2's single value. Batch 4 has no natural rows, so its cell is empty.
void TestGeneticSummary::seasons() {
    const QString shared = RelatednessMetrics::displayName(RelatednessMetric::SharedAlleles);
    const QString qg = RelatednessMetrics::displayName(RelatednessMetric::QuellerGoodnight);
    for (const QString& engine : testEngines()) {
        ScratchDatabase scratch(engine);
        MatingDatabase db;
        db.open(scratch.location());
        DatabaseSettings settings;
        settings.databasePath = scratch.location();
        settings.matingsTable = "Matings";
        const QList<ColumnDef> defs = MatingsTables::matingsTableDefinition();
        db.createTable("Matings", defs);
        // Every matings column is mapped to its created name at its own index, so each entry in
        // `columns` below finds its column.
        for (int c = 0; c < matingsColumnCount; ++c)
            settings.matingsColumns[size_t(c)] = {defs[c].name, c};
        // Creates the table named in settings.matingsNonoptTable, which the natural relatedness
        // records below are written into.
        MatingsTables::makeMatNonoptTable(db, settings);
        auto name = [](MatingsColumn c) { return DatabaseSettings::createdMatingsColumnName(c); };
        // Batch Dam Sire Metric Relatedness Date; "-" null.
        const QList<QStringList> matings{
            {"1", "F1", "M1", shared, "0.25", "05/01/2023"},
            {"1", "F2", "M2", shared, "0.35", "05/01/2023"},
            {"2", "f1", "M3", qg, "0.1", "06/02/2023"},
            {"2", "F3", "M1", qg, "-", "06/02/2023"},
            {"3", "F1", "M1", shared, "0.5", "04/01/2024"},
            {"3", "f1", "M2", shared, "0.3", "04/01/2024"},
            {"4", "F4", "M4", shared, "0.2", "-"},
        };
        const QList<MatingsColumn> columns{MatingsColumn::Batch,       MatingsColumn::DamId,
                                           MatingsColumn::SireId,      MatingsColumn::Metric,
                                           MatingsColumn::Relatedness, MatingsColumn::Date};
        for (const QStringList& m : matings) {
            DbValues values;
            // Leaving a "-" cell out of the values stores that column as null.
            for (int c = 0; c < columns.size(); ++c)
                if (m[c] != "-")
                    values.append({name(columns[c]), m[c]});
            db.addRecord("Matings", values);
        }
        // The same batches as the pairs came, and a batch no season has.
        const QList<std::pair<int, QString>> natural{{1, "0.4"}, {1, "0.5"}, {2, "0.3"},
                                                     {2, "-"},   {3, "0.6"}, {3, "0.4"},
                                                     {3, "0.5"}, {9, "0.9"}};
        // Batch 9 matches no mating, so it adds to no season row.
        for (const auto& [batch, r] : natural) {
            DbValues values{{name(MatingsColumn::Batch), batch}};
            if (r != "-")
                values.append({name(MatingsColumn::Relatedness), r});
            db.addRecord(settings.matingsNonoptTable, values);
        }
        // Worked by hand: nb_sex_ratio = 4 dams sires / (dams + sires), so 2 and 2 give 4.0, 1
        // and 2 (F1 and f1 are one dam) 2.7, 1 and 1 2.0. No parent is in two pairs of a
        // season and metric, so nb, which weighs each parent by its pairs, is the same; the
        // means are those of the listed values.
        QCOMPARE(GeneticSummary::seasonsCsv(GeneticSummary::seasons(db, settings)),
                 "season,metric,batches,pairs,dams,sires,nb,nb_sex_ratio,mean_relatedness,"
                 "mean_natural_relatedness\n"
                 "2023," +
                     shared +
                     ",1,2,2,2,4.0,4.0,0.300,0.450\n"
                     "2023," +
                     qg +
                     ",1,2,2,2,4.0,4.0,0.100,0.300\n"
                     "2024," +
                     shared +
                     ",1,2,1,2,2.7,2.7,0.400,0.500\n"
                     "unknown," +
                     shared + ",1,1,1,1,2.0,2.0,0.200,\n");
    }
}

QTEST_GUILESS_MAIN(TestGeneticSummary)
#include "tst_geneticsummary.moc"
