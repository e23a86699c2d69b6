/*
 * Runs the `plan` and `pair` command functions in the same process against a demo database that
 * initTestCase writes once into a temporary folder, catching standard output and standard error in
 * strings through run. initTestCase also writes the genetics table to a CSV file for `pair`. It
 * collects the upper-cased IDs by sex, each ID's population and the first batch-1 mating, which
 * the later slots all use. boardPairingUpToTenFemales takes `pair`'s rows as the expected answer
 * for `plan`. The other slots check refusals, avoided pairs with unplaced animals, and IDs read
 * from files.
 */
#include "app/cli/CliCommands.h"
#include "database/engine/MatingDatabase.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// pairloom-cli plan on the demo database: the board's pairing up to ten females, the refusals,
// and the warnings it avoids.
class tst_PlanCommand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void boardPairingUpToTenFemales();
    void refusals_data();
    void refusals();
    void avoidedPairsAndUnplacedAnimals();
    void idsFromFiles();

private:
    int run(int (*command)(const QStringList&, QTextStream&, QTextStream&), const QStringList& args,
            QString* out, QString* err) const;
    // The (female, male) of each row of `pair` or `plan` output, in row order.
    static QList<QPair<QString, QString>> pairsOf(const QString& csv, bool plan);

    // Lives as long as the test object, so the database, the settings and the CSV files stay on
    // disk for every slot.
    QTemporaryDir m_dir;
    QString m_genotypes; // the genetics table as a CSV file for `pair`
    // Holds the upper-cased IDs recorded with sex F or M; animals of any other sex are in neither
    // list but are still in the CSV file and in m_population.
    QStringList m_females;
    QStringList m_males;
    // Maps an upper-cased ID to the text of its Population column.
    QHash<QString, QString> m_population;
    // The dam and sire of the first batch-1 mating row, upper-cased.
    QString m_matedDam;
    QString m_matedSire;
};

// Calls the command with QTextStreams over the two strings and flushes both before returning, so
// the strings hold all the output; returns the command's exit status.
int tst_PlanCommand::run(int (*command)(const QStringList&, QTextStream&, QTextStream&),
                         const QStringList& args, QString* out, QString* err) const {
    QTextStream o(out);
    QTextStream e(err);
    const int status = command(args, o, e);
    o.flush();
    e.flush();
    return status;
}

QList<QPair<QString, QString>> tst_PlanCommand::pairsOf(const QString& csv, bool plan) {
    QList<QPair<QString, QString>> pairs;
    const QStringList lines = csv.split(u'\n', Qt::SkipEmptyParts);
    // Starts at 1 to skip the header line; cells 1 and 2 of each row are read as the female and
    // the male.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines.at(i).split(u',');
        // Only plan output has unplaced, total and gap rows, and they carry no pair.
        if (plan && (cells.first() == u"unplaced"_s || cells.first() == u"total"_s ||
                     cells.first() == u"gap"_s))
            continue;
        pairs.append({cells.at(1), cells.at(2)});
    }
    return pairs;
}

void tst_PlanCommand::initTestCase() {
    QVERIFY(m_dir.isValid());
    const QString database = m_dir.filePath(u"demo.sqlite"_s);
    QString out;
    QString err;
    // The demo command writes both the database and its settings into m_dir, and `plan` later
    // reads them through --settings-dir.
    QCOMPARE(run(runDemoDatabaseCommand, {database, u"--settings-dir"_s, m_dir.path()}, &out, &err),
             0);
    MatingDatabase db;
    db.open(database);
    QStringList loci;
    // Names twelve loci of two quoted columns each, numbered with two digits: L01_1 and L01_2 up
    // to L12_2.
    for (int l = 1; l <= 12; ++l)
        loci << u"\"L%1_1\", \"L%1_2\""_s.arg(l, 2, 10, QLatin1Char('0'));
    QString csv = u"ID"_s;
    for (int l = 1; l <= 12; ++l)
        csv += u",L%1_1,L%1_2"_s.arg(l, 2, 10, QLatin1Char('0'));
    // The header row names the same columns without quotes, after ID.
    csv += u'\n';
    for (const DbRow& row : db.query(u"SELECT \"ID\", \"Sex\", \"Population\", "_s +
                                     loci.join(u", "_s) + u" FROM \"genetics\""_s)) {
        // IDs are upper-cased here so that they compare equal to the IDs in the commands' output.
        const QString id = row.at(0).toString().toUpper();
        const QString sex = row.at(1).toString();
        if (sex == u"F"_s)
            m_females << id;
        else if (sex == u"M"_s)
            m_males << id;
        m_population.insert(id, row.at(2).toString());
        QStringList cells{id};
        for (int c = 3; c < row.size(); ++c)
            cells << (row.at(c).isNull() ? QString() : row.at(c).toString());
        csv += cells.join(u',') + u'\n';
    }
    m_genotypes = m_dir.filePath(u"genotypes.csv"_s);
    QFile file(m_genotypes);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(csv.toUtf8());
    file.close();
    // Each sex needs enough animals for the random picks of up to ten and for the files of twelve
    // females and fourteen males.
    QVERIFY(m_females.size() > 40 && m_males.size() > 40);
    const QList<DbRow> mated =
        db.query(u"SELECT \"Dam\", \"Sire\" FROM \"matings\" WHERE \"Batch\" = 1"_s);
    QVERIFY(!mated.isEmpty());
    m_matedDam = mated.at(0).at(0).toString().toUpper();
    m_matedSire = mated.at(0).at(1).toString().toUpper();
}

void tst_PlanCommand::boardPairingUpToTenFemales() {
    // Random animals for every design and every number of females and males the board offers:
    // `plan` pairs them as `pair` does, row by row. The expected pairs come from `pair`, the
    // board's search on the same genotypes read from a CSV file.
    QRandomGenerator random(41);
    int cases = 0;
    for (int index = 0; index < 5; ++index) {
        const QString design =
            QStringList{u"1 to 1"_s, u"1 to 2"_s, u"2 to 2"_s, u"1 to 3"_s, u"3 to 3"_s}.at(index);
        for (int females = 1; females <= 10; ++females) {
            for (int males = 1; males <= 10; ++males) {
                QString out;
                QString err;
                QStringList f = m_females;
                QStringList m = m_males;
                // QRandomGenerator serves as the engine for std::shuffle, and each case shuffles
                // fresh copies of the full lists.
                std::shuffle(f.begin(), f.end(), random);
                std::shuffle(m.begin(), m.end(), random);
                const QStringList common{u"--design"_s,  design,
                                         u"--females"_s, f.mid(0, females).join(u','),
                                         u"--males"_s,   m.mid(0, males).join(u','),
                                         u"--metric"_s,  u"shared"_s};
                // A nonzero status from `pair` means the board refuses this combination, and
                // `plan` is not run for it.
                if (run(runPairCommand, QStringList{u"--genotypes"_s, m_genotypes} + common, &out,
                        &err) != 0)
                    continue; // numbers the board does not offer
                const auto expected = pairsOf(out, false);
                QString planOut;
                QString planErr;
                // `plan` gets the same design, IDs and metric, but it reads genotypes from the
                // database through the settings folder instead of from the CSV file.
                QCOMPARE(run(runPlanCommand,
                             QStringList{u"--settings-dir"_s, m_dir.path()} + common, &planOut,
                             &planErr),
                         0);
                // The rows must agree in order, not just as a set.
                QCOMPARE(pairsOf(planOut, true), expected);
                QVERIFY2(!planOut.contains(u"\ngap,"_s), qPrintable(planOut));
                ++cases;
            }
        }
    }
    // Every number the board offers: 55 in 1 to 1, 25 in 1 to 2, 16 in 2 to 2, 15 in 1 to 3
    // and 8 in 3 to 3 (counted by hand from the board's choices).
    QCOMPARE(cases, 119);
}

void tst_PlanCommand::refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // Every unknown ID is listed in one message, the females first, then the males.
    QTest::newRow("unknown IDs") << QStringList{u"--design"_s, u"1 to 1"_s,  u"--females"_s,
                                                u"NOSUCH1"_s,  u"--males"_s, u"NOSUCH2,NOSUCH3"_s}
                                 << u"plan: not in the genetics table: NOSUCH1, NOSUCH2, NOSUCH3"_s;
    QTest::newRow("2 to 2 odd females")
        << QStringList{u"--design"_s, u"2 to 2"_s,  u"--females"_s,
                       u"F1,F2,F3"_s, u"--males"_s, u"M1,M2,M3,M4"_s}
        << u"plan: In a 2 to 2 mating design there must an even number of females"_s;
    QTest::newRow("too few males")
        << QStringList{u"--design"_s, u"1 to 2"_s,  u"--females"_s,
                       u"F1,F2,F3"_s, u"--males"_s, u"M1,M2,M3,M4,M5"_s}
        << u"plan: In a 1 to 2 mating design the number of males must be equal to or greater "
           u"than twice the number of females."_s;
    QTest::newRow("unknown avoid word")
        << QStringList{u"--design"_s, u"1 to 1"_s, u"--females"_s, u"F1"_s,
                       u"--males"_s,  u"M1"_s,     u"--avoid"_s,   u"population,siblings"_s}
        << u"plan: --avoid: unknown warning \"siblings\""_s;
    QTest::newRow("unknown design")
        << QStringList{u"--design"_s, u"4 to 4"_s, u"--females"_s, u"F1"_s, u"--males"_s, u"M1"_s}
        << u"plan: unknown design \"4 to 4\""_s;
    // F1 and f1 are one ID once upper-cased, and the message names the upper-cased form.
    QTest::newRow("ID twice") << QStringList{u"--design"_s, u"1 to 1"_s,  u"--females"_s,
                                             u"F1,f1"_s,    u"--males"_s, u"M1,M2"_s}
                              << u"plan: --females: F1 is listed twice"_s;
    QTest::newRow("no males") << QStringList{u"--design"_s, u"1 to 1"_s, u"--females"_s, u"F1"_s}
                              << u"plan: --males or --males-file is missing"_s;
}

void tst_PlanCommand::refusals() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QString out;
    QString err;
    // A refusal exits with status 2, prints nothing to standard output and writes exactly one line
    // to standard error.
    QCOMPARE(run(runPlanCommand, QStringList{u"--settings-dir"_s, m_dir.path()} + args, &out, &err),
             2);
    QCOMPARE(out, QString());
    QVERIFY2(err.startsWith(message), qPrintable(err));
    QCOMPARE(err.count(u'\n'), 1);
}

void tst_PlanCommand::avoidedPairsAndUnplacedAnimals() {
    // The dam and sire of the first recorded batch, with one other male: the earlier mates are
    // not paired when told to avoid them.
    QString other;
    for (const QString& m : m_males) {
        // Picks the first male other than the sire that shares the dam's population; other stays
        // empty when there is none.
        if (m != m_matedSire && m_population.value(m) == m_population.value(m_matedDam)) {
            other = m;
            break;
        }
    }
    // Index 7 of base is the --males value, which the later runs replace.
    const QStringList base{u"--settings-dir"_s, m_dir.path(), u"--design"_s, u"1 to 1"_s,
                           u"--females"_s,      m_matedDam,   u"--males"_s,  m_matedSire,
                           u"--metric"_s,       u"shared"_s};
    QString out;
    QString err;
    QCOMPARE(run(runPlanCommand, base + QStringList{u"--avoid"_s, u"earlier-mates"_s}, &out, &err),
             0);
    // With the only pair avoided, each animal gets an unplaced row naming the reason, and the
    // total line shows 0.000 and NA.
    QVERIFY2(out.startsWith(u"group,female,male,relatedness,warnings\nunplaced,%1,every pair with "
                            u"a male is avoided\nunplaced,%2,every pair with a female is avoided\n"
                            u"total,0.000,NA\n"_s.arg(m_matedDam, m_matedSire)),
             qPrintable(out));
    // Without --avoid the same pair is planned and carries the board's warning.
    out.clear();
    QCOMPARE(run(runPlanCommand, base, &out, &err), 0);
    QVERIFY2(out.contains(u"1,%1,%2,"_s.arg(m_matedDam, m_matedSire)), qPrintable(out));
    QVERIFY2(out.contains(u"previously mated on"_s), qPrintable(out));
    // With a second male the dam gets him; the sire is left out.
    out.clear();
    QStringList two = base;
    // The males list becomes the sire and the other male.
    two[7] = m_matedSire + u',' + other;
    QCOMPARE(
        run(runPlanCommand, two + QStringList{u"--avoid"_s, u"earlier-mates,cohort"_s}, &out, &err),
        0);
    // The cohort rule can also avoid the other male, so the pair checks run only when some male is
    // left for the dam.
    if (!out.contains(u"every pair with a male is avoided"_s)) {
        QVERIFY2(out.contains(u"1,%1,%2,"_s.arg(m_matedDam, other)), qPrintable(out));
        QVERIFY2(out.contains(u"unplaced,%1,"_s.arg(m_matedSire)), qPrintable(out));
    }
    // A female of one population with males of another only: nobody is paired.
    QString foreign;
    // Picks the first male of a population other than the dam's.
    for (const QString& m : m_males) {
        if (m_population.value(m) != m_population.value(m_matedDam)) {
            foreign = m;
            break;
        }
    }
    out.clear();
    QStringList population = base;
    population[7] = foreign;
    QCOMPARE(
        run(runPlanCommand, population + QStringList{u"--avoid"_s, u"population"_s}, &out, &err),
        0);
    // Avoiding population leaves the dam with no allowed male, so she is unplaced.
    QVERIFY2(out.contains(u"unplaced,%1,every pair with a male is avoided\n"_s.arg(m_matedDam)),
             qPrintable(out));
}

void tst_PlanCommand::idsFromFiles() {
    // Twelve females and twelve males from files, more than the board holds: a whole plan with a
    // total line and, in 1 to 1, no gap.
    const QString females = m_dir.filePath(u"females.txt"_s);
    const QString males = m_dir.filePath(u"males.txt"_s);
    QFile f(females);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Writes Windows line ends and trailing blank lines, so reading the file must drop the
    // carriage returns and the empty lines to get exactly twelve females.
    f.write((m_females.mid(0, 12).join(u"\r\n") + u"\n\n"_s).toUtf8());
    f.close();
    QFile m(males);
    QVERIFY(m.open(QIODevice::WriteOnly));
    // Writes fourteen males with no final line end, two more than 1 to 1 needs.
    m.write(m_males.mid(0, 14).join(u'\n').toUtf8());
    m.close();
    QString out;
    QString err;
    QCOMPARE(run(runPlanCommand,
                 {u"--settings-dir"_s, m_dir.path(), u"--design"_s, u"1 to 1"_s,
                  u"--females-file"_s, females, u"--males-file"_s, males},
                 &out, &err),
             0);
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1 + 12 + 2 + 1); // header, pairs, two spare males, total
    // Each spare male gets a row with this text.
    QCOMPARE(lines.filter(u"not needed: the plan is complete without this male"_s).size(), 2);
    QVERIFY(lines.last().startsWith(u"total,"_s));
}

QTEST_GUILESS_MAIN(tst_PlanCommand)
#include "tst_plancommand.moc"
