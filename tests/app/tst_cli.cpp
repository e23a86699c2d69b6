#include "app/cli/CliCommands.h"

#include <QTest>

// pairloom-cli's own command line: the overview, help per command, and refusals.
class TestCli : public QObject {
    Q_OBJECT
private slots:
    void commandLine_data();
    void commandLine();
};

void TestCli::commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // what standard output starts with
    QTest::addColumn<QString>("err"); // the one line on standard error

    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: pairloom-cli COMMAND [options]"
                            << QString();
    QTest::newRow("help") << QStringList{"help"} << 0 << "Usage: pairloom-cli COMMAND [options]"
                          << QString();
    QTest::newRow("help pair") << QStringList{"help", "pair"} << 0
                               << "Usage: pairloom-cli pair --genotypes FILE.csv" << QString();
    QTest::newRow("pair --help") << QStringList{"pair", "--help"} << 0
                                 << "Usage: pairloom-cli pair --genotypes FILE.csv" << QString();
    QTest::newRow("help import-access")
        << QStringList{"help", "import-access"} << 0
        << "Usage: pairloom-cli import-access FILE.mdb OUT.sqlite" << QString();
    QTest::newRow("help import-csv")
        << QStringList{"help", "import-csv"} << 0
        << "Usage: pairloom-cli import-csv FILE.csv DATABASE --table NAME" << QString();
    QTest::newRow("import-genotypes --help")
        << QStringList{"import-genotypes", "--help"} << 0
        << "Usage: pairloom-cli import-genotypes FILE DATABASE --table NAME [--format "
           "genepop|genalex|csv|wide|counts|ped|vcf] [--population-names A,B,...] [--alleles "
           "FILE] [--populations FILE]"
        << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "pairloom-cli " << QString();
    QTest::newRow("nothing") << QStringList{} << 2 << QString()
                             << "pairloom-cli: name a command; see pairloom-cli help\n";
    QTest::newRow("unknown command") << QStringList{"pear"} << 2 << QString()
                                     << "pairloom-cli: unknown command \"pear\"; see pairloom-cli "
                                        "help\n";
    QTest::newRow("help for no command") << QStringList{"help", "pear"} << 2 << QString()
                                         << "pairloom-cli: no command \"pear\"; see pairloom-cli "
                                            "help\n";
    QTest::newRow("unknown option")
        << QStringList{"--fast"} << 2 << QString() << "pairloom-cli: Unknown option 'fast'.\n";
    QTest::newRow("option given twice")
        << QStringList{"demo-database", "x.sqlite", "--settings-dir", "a", "--settings-dir", "b"}
        << 2 << QString() << "demo-database: --settings-dir is given twice\n";
    QTest::newRow("missing value")
        << QStringList{"demo-database", "x.sqlite", "--settings-dir"} << 2 << QString()
        << "demo-database: Missing value after '--settings-dir'.\n";
}

void TestCli::commandLine() {
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    QString written;
    QString problems;
    QTextStream outStream(&written);
    QTextStream errStream(&problems);
    const int status = runCli(QStringList{"pairloom-cli"} + args, outStream, errStream);
    outStream.flush();
    errStream.flush();
    QTEST(status, "status");
    QVERIFY2(written.startsWith(out), qPrintable(written));
    QTEST(problems, "err");
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
