/*
 * Runs the pair command end to end through runPairCommand, with standard output and standard error
 * captured in strings, and checks the exit status and the exact text. initTestCase must run first:
 * it writes the shared genotypes file, and every other test passes that path with --genotypes. A
 * successful run must return 0 and leave standard error empty. Rejected input must return 2, print
 * nothing on standard output, and print one line on standard error that contains the expected
 * message. Data-driven rows cover designs, metrics, search options, ID lists and the faults a CSV
 * reader must catch.
 */
#include "app/cli/CliCommands.h"

#include <QTemporaryDir>
#include <QTest>

class tst_PairCommand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pairs_data();
    void pairs();
    void badInput_data();
    void badInput();
    void missingIdsAreNamed();
    void longAlleleCodesAreExact();

private:
    QString write(const QString& name, const QByteArray& content);
    int run(const QStringList& args, QString* out, QString* err);
    // Lives as long as the test object, so files written in one test stay readable in later ones.
    QTemporaryDir m_dir;
    // Absolute path of genotypes.csv, set in initTestCase and used by every row that does not
    // write its own file.
    QString m_genotypes;
};

namespace {

// F1 and M1 are identical; F2 shares half of her alleles with M1; M2 shares one allele in six
// with each female. Distances: F1-M1 0, F1-M2 1.792, F2-M1 0.693, F2-M2 1.792.
const QByteArray genotypes = "ID,L1a,L1b,L2a,L2b,L3a,L3b\r\n"
                             "f1,1,2,3,4,5,6\r\n"
                             "F2,1,1,3,3,5,5\r\n"
                             "M1,1,2,3,4,5,6\r\n"
                             "M2,7,8,9,9,5,7\r\n"
                             "F1,9,9,9,9,9,9\r\n"     // a later row with the same ID is ignored
                             "M3,A,\"b,c\",,,5,5\r\n" // quoted cell; locus 2 missing
                             "EMPTY,,,,,,\r\n";

} // namespace

// Returns the full path of the file. QIODevice::WriteOnly truncates, so a later call with the same
// name replaces the earlier content. A failed open or a short write stops the whole run, so no
// test reads a partial file.
QString tst_PairCommand::write(const QString& name, const QByteArray& content) {
    QFile f(m_dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write the test file");
    return f.fileName();
}

// The streams write into the caller's strings. Both are flushed before returning because
// QTextStream buffers, and unflushed text would be missing from the strings the tests compare.
int tst_PairCommand::run(const QStringList& args, QString* out, QString* err) {
    QTextStream o(out);
    QTextStream e(err);
    const int status = runPairCommand(args, o, e);
    o.flush();
    e.flush();
    return status;
}

void tst_PairCommand::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Written once for all tests; the path is kept for the --genotypes option.
    m_genotypes = write("genotypes.csv", genotypes);
}

void tst_PairCommand::pairs_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("output");
    const QString header =
        "row,female,male,relatedness,natural_female,natural_male,natural_relatedness\n";

    // The natural pairing puts F1 with M1 (distance 0, relatedness 1.000). The optimized one puts
    // F1 with M2 and F2 with M1, which raises the summed distance from 0 + 1.792 to 1.792 + 0.693
    // = 2.485.
    const QString optimized = header + "0,F1,M2,0.167,F1,M1,1.000\n"
                                       "1,F2,M1,0.500,F2,M2,0.167\n";
    // Lower-case IDs in the options match the file's IDs, and the output shows them in upper case.
    QTest::newRow("1 to 1") << QStringList{"--design", "1 to 1",  "--females",
                                           "f1,F2",    "--males", "M1,m2"}
                            << optimized;
    // The metric may be given by its full display name as well as by a short form.
    QTest::newRow("shared alleles by name")
        << QStringList{"--design", "1 to 1", "--females", "F1,F2",
                       "--males",  "M1,M2",  "--metric",  "Proportion of Shared Alleles"}
        << optimized;
    // Frequencies over the six animals of the file (the later F1 row is not counted). F1 and M1
    // are identical; F1 and M2 share only allele 5 of locus 3, which most animals carry, so their
    // estimate is negative and shows its sign.
    QTest::newRow("Queller and Goodnight")
        << QStringList{"--design", "1 to 1", "--females", "F1,F2",
                       "--males",  "M1,M2",  "--metric",  "queller-goodnight"}
        << header + "0,F1,M2,-1.367,F1,M1,1.000\n"
                    "1,F2,M1,0.464,F2,M2,-0.493\n";
    // The --option=value form is accepted, and the table search must give the same rows as the
    // default search.
    QTest::newRow("table walk") << QStringList{"--design=1 to 1", "--females=F1,F2",
                                               "--males=M1,M2", "--search", "tables"}
                                << optimized;
    // With --no-optimize the chosen pairs are the natural ones, so both halves of each row agree.
    QTest::newRow("not optimized") << QStringList{"--design", "1 to 1", "--females",    "F1,F2",
                                                  "--males",  "M1,M2",  "--no-optimize"}
                                   << header + "0,F1,M1,1.000,F1,M1,1.000\n"
                                               "1,F2,M2,0.167,F2,M2,0.167\n";
    // In 2 to 2 each of the two females is paired with both males, giving four rows and nothing
    // for optimization to change.
    QTest::newRow("2 to 2") << QStringList{"--design", "2 to 2",  "--females",
                                           "F1,F2",    "--males", "M1,M2"}
                            << header + "0,F1,M1,1.000,F1,M1,1.000\n"
                                        "1,F1,M2,0.167,F1,M2,0.167\n"
                                        "2,F2,M1,0.500,F2,M1,0.500\n"
                                        "3,F2,M2,0.167,F2,M2,0.167\n";
    // A single female with two males gives one row per male.
    QTest::newRow("1 to 2") << QStringList{"--design", "1 to 2",  "--females",
                                           "F2",       "--males", "M1,M2"}
                            << header + "0,F2,M1,0.500,F2,M1,0.500\n"
                                        "1,F2,M2,0.167,F2,M2,0.167\n";
}

void tst_PairCommand::pairs() {
    QFETCH(QStringList, options);
    QString out, err;
    // The shared genotypes file is always put first, ahead of the row's own options.
    const int status = run(QStringList{"--genotypes", m_genotypes} + options, &out, &err);
    QCOMPARE(err, QString());
    QCOMPARE(status, 0);
    QTEST(out, "output");
}

void tst_PairCommand::badInput_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("file"); // empty: the good genotypes file
    QTest::addColumn<QString>("message");

    // A valid set of options, so a row that uses it fails only because of its file.
    const QStringList good{"--design", "1 to 1", "--females", "F1", "--males", "M1"};
    QTest::newRow("unknown design")
        << QStringList{"--design", "4 to 4", "--females", "F1", "--males", "M1"} << QByteArray()
        << "unknown design \"4 to 4\"";
    // Two females but only one male breaks the 1 to 1 rule.
    QTest::newRow("design check")
        << QStringList{"--design", "1 to 1", "--females", "F1,F2", "--males", "M1"} << QByteArray()
        << "In a 1 to 1 mating design the number of males must be equal to or greater than the "
           "number of females.";
    // Six females is not an offered count for 3 to 3; the message names the allowed count and the
    // given one.
    QTest::newRow("number not offered")
        << QStringList{"--design",    "3 to 3",  "--females",
                       "A,B,C,D,E,F", "--males", "M1,M2,M3,M4,M5,M6"}
        << QByteArray() << "the 3 to 3 design takes 3 females, not 6";
    // The message lists every allowed male count for 1 to 1, from 1 to 10, so 11 is rejected.
    QTest::newRow("too many males")
        << QStringList{"--design", "1 to 1", "--females", "F1", "--males", "A,B,C,D,E,F,G,H,I,J,K"}
        << QByteArray() << "takes 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 males, not 11";
    QTest::newRow("duplicate option")
        << good + QStringList{"--design", "1 to 1"} << QByteArray() << "--design is given twice";
    QTest::newRow("unknown option")
        << good + QStringList{"--fast"} << QByteArray() << "Unknown option 'fast'";
    QTest::newRow("missing option") << QStringList{"--design", "1 to 1", "--females", "F1"}
                                    << QByteArray() << "--males is missing";
    QTest::newRow("option without value")
        << good + QStringList{"--search"} << QByteArray() << "Missing value after '--search'";
    QTest::newRow("unknown metric")
        << good + QStringList{"--metric", "Wang 2002"} << QByteArray()
        << "unknown metric \"Wang 2002\"; the metrics are \"Proportion of Shared Alleles\", "
           "\"Queller and Goodnight (1989)\"";
    QTest::newRow("bad search") << good + QStringList{"--search", "quick"} << QByteArray()
                                << "--search must be";
    QTest::newRow("female twice") << QStringList{"--design", "1 to 1",  "--females",
                                                 "F1,f1",    "--males", "M1,M2"}
                                  << QByteArray() << "--females: F1 is listed twice";
    QTest::newRow("empty ID") << QStringList{"--design", "1 to 1",  "--females",
                                             "F1,",      "--males", "M1,M2"}
                              << QByteArray() << "--females: an empty ID";
    QTest::newRow("wrong cell count")
        << good << QByteArray("ID,a,b\nF1,1,2\nM1,1\n") << "line 3: 2 cells where the header has 3";
    QTest::newRow("cell count after a quoted line break")
        << good << QByteArray("ID,a,b\n\"F\n1\",1,2\nM1,1,2,3\n")
        << "line 4: 4 cells where the header has 3";
    QTest::newRow("unclosed quote")
        << good << QByteArray("ID,a,b\nF1,\"1,2\n") << "line 2: a quoted cell is not closed";
    QTest::newRow("text after quote")
        << good << QByteArray("ID,a,b\nF1,\"1\"x,2\n") << "line 2: text after the closing quote";
    QTest::newRow("stray quote") << good << QByteArray("ID,a,b\nF1,1\"2,2\n")
                                 << "line 2: a quote inside an unquoted cell";
    QTest::newRow("odd allele columns")
        << good << QByteArray("ID,a,b,c\nF1,1,2,3\n") << "line 1: the header has 3 allele columns";
    // A lone line break has no header line at all.
    QTest::newRow("empty file") << good << QByteArray("\n") << "the header line is missing";
    QTest::newRow("not UTF-8") << good << QByteArray("ID,a,b\nF1,\xff\xfe,2\n")
                               << "is not valid UTF-8";
    QTest::newRow("ends inside a UTF-8 sequence")
        << good << QByteArray("ID,a,b\nF1,1,\xc3") << "is not valid UTF-8";
    // A CRLF header followed by a blank line counts as having no rows, not as having one empty
    // row.
    QTest::newRow("header only") << good << QByteArray("ID,a,b\r\n\r\n") << "has no rows";
    // An ID column alone gives no allele columns.
    QTest::newRow("no loci") << good << QByteArray("ID\nF1\nM1\n") << "has no loci";
    // Every missing ID is listed in upper case, females first, then males, in the order given.
    QTest::newRow("no ID in the file")
        << QStringList{"--design", "1 to 1", "--females", "F7,F8", "--males", "M7,M8"}
        << QByteArray() << "has no row for F7, F8, M7, M8; no pair can be compared";
    // M1x and M2x appear upper-cased as M1X and M2X.
    QTest::newRow("no male in the file")
        << QStringList{"--design", "1 to 1", "--females", "F1,F2", "--males", "M1x,M2x"}
        << QByteArray() << "has no row for M1X, M2X; no pair can be compared";
    QTest::newRow("no female in the file")
        << QStringList{"--design", "1 to 2", "--females", "F9", "--males", "M1,M2"} << QByteArray()
        << "has no row for F9; no pair can be compared";
    // A row without a single allele compares nothing, as a missing row does.
    QTest::newRow("no female has an allele")
        << good << QByteArray("ID,a,b,c,d\nF1,,,,\nM1,120,122,88,90\n")
        << "has no allele for F1; no pair can be compared";
    // Two different reasons appear in one message, and each names the file. This row's file is
    // written as bad.csv, so that path is expected.
    QTest::newRow("no female typed, one missing")
        << QStringList{"--design", "1 to 1", "--females", "F1,F2", "--males", "M1,M2"}
        << QByteArray("ID,a,b\nF1,,\nM1,120,122\nM2,120,120\n")
        << "has no row for F2; " + m_dir.filePath("bad.csv") +
               " has no allele for F1; no pair can be compared";
    // The explicit length of 18 is needed because the const char* constructor stops at the first
    // NUL. The 14 text bytes plus 4 NULs make 18.
    QTest::newRow("NUL bytes") << good << QByteArray("ID,a,b\nF1,1,2\n\0\0\0\0", 18)
                               << "is not a text file";
    QTest::newRow("escape sequence")
        << good << QByteArray("ID,a,b\nF1,\x1b[2J,2\n") << "is not a text file";
    // The NUL follows 200000 bytes of text, so it must still be found far into the file.
    QTest::newRow("NUL after the first block")
        << good << QByteArray("ID,a,b\n") + QByteArray(200000, 'x') + QByteArray(1, '\0')
        << "is not a text file";
    // This row and the next start with --genotypes, so badInput does not add the shared file in
    // front of them.
    QTest::newRow("empty file name")
        << QStringList{"--genotypes="} + good << QByteArray() << "--genotypes needs a file name";
    // A directory path has to be rejected before any reading.
    QTest::newRow("a folder") << QStringList{"--genotypes", m_dir.path()} + good << QByteArray()
                              << "is not a regular file";
    // Sparse: no gigabyte is written.
    QFile huge(m_dir.filePath("huge.csv"));
    // The resize gives 1073741825 bytes, one byte over the limit named in the message. If the file
    // system refuses the resize, the row is not added.
    if (huge.open(QIODevice::WriteOnly) && huge.resize(qint64(1024) * 1024 * 1024 + 1))
        QTest::newRow("larger than 1 GB") << QStringList{"--genotypes", huge.fileName()} + good
                                          << QByteArray() << "is larger than 1073741824 bytes";
}

void tst_PairCommand::badInput() {
    QFETCH(QStringList, options);
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    // An empty file column means the shared genotypes file. Otherwise bad.csv is rewritten for
    // this row.
    const QString path = file.isEmpty() ? m_genotypes : write("bad.csv", file);
    QStringList args = options;
    if (!options.first().startsWith("--genotypes")) // the row names its own file
        args = QStringList{"--genotypes", path} + options;
    QString out, err;
    // Every bad input must give status 2 and no standard output.
    QCOMPARE(run(args, &out, &err), 2);
    QCOMPARE(out, QString());
    QVERIFY2(err.contains(message), qPrintable(err));
    // The error must be a single line ending in a line break, so a row cannot pass by producing
    // several messages.
    QVERIFY2(err.endsWith('\n') && err.count('\n') == 1, qPrintable(err));
}

void tst_PairCommand::missingIdsAreNamed() {
    // Pairs with an animal that is not in the file show "NA" and are named once on standard
    // error; the others are paired as usual. NOBODY shares nothing with M3 (distance 10) and so
    // is paired with him; F1 and M3 compare at loci 1 and 3 only and share one allele of four;
    // EMPTY is in the file without a single allele, which is named as a missing row is.
    QString out, err;
    // A 1 to 1 run with one absent female (NOBODY) and one male present without any allele
    // (EMPTY).
    const int status = run({"--genotypes", m_genotypes, "--design", "1 to 1", "--females",
                            "F1,NOBODY", "--males", "M3,EMPTY"},
                           &out, &err);
    QCOMPARE(status, 0);
    // Every pair that involves NOBODY or EMPTY shows NA. Only F1 with M3 has a value: 0.250, one
    // shared allele of four compared.
    QCOMPARE(out, QString("row,female,male,relatedness,natural_female,natural_male,"
                          "natural_relatedness\n"
                          "0,F1,EMPTY,NA,F1,M3,0.250\n"
                          "1,NOBODY,M3,NA,NOBODY,EMPTY,NA\n"));
    // Both problems go into one warning line that names the file twice, and the status stays 0.
    QCOMPARE(
        err,
        QString("pair: warning: %1 has no row for NOBODY; %1 has no allele for EMPTY; their pairs "
                "show NA\n")
            .arg(m_genotypes));
}

// Allele codes that are long digit strings differ in their last digits only; as doubles they
// would be one value and count as shared.
void tst_PairCommand::longAlleleCodesAreExact() {
    // Twenty-digit codes are beyond the 53-bit precision of a double, so these two codes must be
    // compared as text to stay distinct.
    const QString path = write("long.csv", "ID,a,b\n"
                                           "F1,12345678901234567890,12345678901234567890\n"
                                           "M1,12345678901234567891,12345678901234567891\n");
    QString out, err;
    QCOMPARE(run({"--genotypes", path, "--design", "1 to 1", "--females", "F1", "--males", "M1"},
                 &out, &err),
             0);
    // Element 1 of the split output is the first data row after the header. A relatedness of 0.000
    // shows that no allele was shared.
    QCOMPARE(out.split('\n').value(1), QStringLiteral("0,F1,M1,0.000,F1,M1,0.000"));
}

// Creates a QCoreApplication and runs every private slot in order.
QTEST_GUILESS_MAIN(tst_PairCommand)
#include "tst_paircommand.moc"
