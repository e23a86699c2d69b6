/*
 * Calls the command-line entry point runCli in the same process, with standard output and standard
 * error written into strings, so each case can check the exit status, how standard output starts
 * and the exact text on standard error. The first test covers help, version and refused command
 * lines. The second writes a settings file into a fresh temporary folder and runs five commands
 * that take --settings-dir against it. Each of them must leave standard output empty, print one
 * error line that starts with its own command's name, and say the same thing after that prefix.
 */
#include "app/cli/CliCommands.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// pairloom-cli's own command line: the overview, help per command, and refusals.
class TestCli : public QObject {
    Q_OBJECT
private slots:
    void commandLine_data();
    void commandLine();
    void settingsFaultReadsAlike_data();
    void settingsFaultReadsAlike();
};

void TestCli::commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // what standard output starts with
    QTest::addColumn<QString>("err"); // the one line on standard error

    // --help and help must print the same overview with status 0. Only the start of the output is
    // compared, so the list of commands below it can change without breaking these rows.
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
    // The trailing space is all that is checked after the name, so the version number itself is
    // not fixed by the test.
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "pairloom-cli " << QString();
    // Refusals exit with status 2. Their out column is empty, and since any string starts with an
    // empty one, standard output is not checked for them. The error line is compared whole,
    // including its newline.
    QTest::newRow("nothing") << QStringList{} << 2 << QString()
                             << "pairloom-cli: name a command; see pairloom-cli help\n";
    QTest::newRow("unknown command") << QStringList{"pear"} << 2 << QString()
                                     << "pairloom-cli: unknown command \"pear\"; see pairloom-cli "
                                        "help\n";
    QTest::newRow("help for no command") << QStringList{"help", "pear"} << 2 << QString()
                                         << "pairloom-cli: no command \"pear\"; see pairloom-cli "
                                            "help\n";
    // Program-level option faults are worded differently and prefixed with the program name.
    // Faults in a command's own options are prefixed with the command name.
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
    // The program name is put first, as argv[0] would be for a real process.
    const int status = runCli(QStringList{"pairloom-cli"} + args, outStream, errStream);
    // QTextStream buffers its writes, so both streams are flushed before the strings are read.
    outStream.flush();
    errStream.flush();
    // QTEST compares against the data column of the same name.
    QTEST(status, "status");
    QVERIFY2(written.startsWith(out), qPrintable(written));
    QTEST(problems, "err");
}

// The commands that read a settings folder open it through one loader: a fault reads the same
// line after each command's name, with the same exit status.
void TestCli::settingsFaultReadsAlike_data() {
    QTest::addColumn<QByteArray>("settingsFile"); // empty: no file at all
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line"); // %dir: the settings folder

    // An empty settingsFile writes no file, so the loader reports the settings file as missing.
    QTest::newRow("empty folder") << QByteArray() << 2
                                  << "the database settings in %dir are missing or incomplete: "
                                     "%dir/dbase_settings.plf is missing.";
    QTest::newRow("damaged file") << QByteArray("only\r\nthree\r\nlines\r\n") << 2
                                  << "the database settings in %dir are missing or incomplete: "
                                     "%dir/dbase_settings.plf is damaged (its lines do not follow "
                                     "its layout).";
    // Something in the database's place that no database can be read from.
    QByteArray folderAsDatabase = "%dir\r\n";
    // The folder path on the first line, followed by 33 filler lines, is not reported as damaged
    // as the three-line file is. The fault named is therefore the database path that the first
    // line gives.
    folderAsDatabase += QByteArray("x\r\n").repeated(33);
    QTest::newRow("a folder as the database")
        << folderAsDatabase << 2
        << "the database settings in %dir are missing or incomplete: The database %dir is a "
           "folder, not a database file.";
    // A server nobody listens on: the database's fault, said as the engine says it.
    QByteArray unreachable = "postgresql://nobody@127.0.0.1:1/hatchery?connect_timeout=2\r\n";
    unreachable += QByteArray("x\r\n").repeated(33);
    // This case exits with status 1, not 2, and has no fixed line, because the wording comes from
    // the database engine. Only the host's presence in the message is checked at the end.
    QTest::newRow("database cannot be opened") << unreachable << 1 << QString();
}

void TestCli::settingsFaultReadsAlike() {
    QFETCH(QByteArray, settingsFile);
    QFETCH(int, status);
    QFETCH(QString, line);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The %dir placeholders are replaced with the temporary folder's real path before the file is
    // written.
    if (!settingsFile.isEmpty()) {
        QFile file(dir.filePath("dbase_settings.plf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(settingsFile.replace("%dir", dir.path().toUtf8()));
    }
    const QStringList folder{"--settings-dir", dir.path()};
    // The same --settings-dir option is appended to all five command lines.
    const QList<QStringList> commands{
        QStringList{"propose", "--design", "1 to 1", "--females", "F1", "--males", "M1"} + folder,
        QStringList{"thresholds", "--percentile", "50"} + folder,
        QStringList{"summary"} + folder,
        QStringList{"summary", "--matings"} + folder,
        QStringList{"report", "--batch", "1"} + folder,
    };
    // first keeps the message of the first command; every later command must produce exactly the
    // same text.
    QString first;
    for (const QStringList& args : commands) {
        QString written;
        QString problems;
        QTextStream outStream(&written);
        QTextStream errStream(&problems);
        const int exitStatus = runCli(QStringList{"pairloom-cli"} + args, outStream, errStream);
        outStream.flush();
        errStream.flush();
        QCOMPARE(exitStatus, status);
        QCOMPARE(written, QString());
        const QString prefix = args.first() + ": ";
        // Exactly one newline means the whole of standard error is a single line.
        QVERIFY2(problems.startsWith(prefix) && problems.count('\n') == 1, qPrintable(problems));
        // The command-name prefix and the trailing newline are stripped, leaving only the message.
        const QString said = problems.mid(prefix.size()).chopped(1);
        if (first.isEmpty())
            first = said;
        QCOMPARE(said, first);
    }
    // An empty expected line marks the engine-worded case, which is checked only for the host
    // address.
    if (!line.isEmpty())
        QCOMPARE(first, QString(line).replace("%dir", dir.path()));
    else
        QVERIFY2(first.contains("127.0.0.1"), qPrintable(first));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
