/*
 * Feeds the pairloom command line to ProgramOptions::parse, one data row per case, and checks the
 * exit code it reports, whether options come back and the start of the text it produces. An exit
 * code of -1 means the program should start, and only then are the settings folder and serial port
 * compared.
 */
#include "app/ProgramOptions.h"

#include <QTest>

// The pairloom command line: what it accepts and how it refuses.
class TestProgramOptions : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
};

void TestProgramOptions::parse_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode"); // -1: the program starts
    QTest::addColumn<QString>("settingsDir");
    QTest::addColumn<QString>("serialPort");
    QTest::addColumn<QString>("output");

    QTest::newRow("nothing") << QStringList{} << -1 << QString() << QString() << QString();
    QTest::newRow("both options") << QStringList{"--settings-dir", "/tmp/a",
                                                 "--serial-port=/dev/ttyUSB1"}
                                  << -1 << "/tmp/a"
                                  << "/dev/ttyUSB1" << QString();
    // An option Qt itself handles is let through rather than refused as unknown.
    QTest::newRow("Qt's own option")
        << QStringList{"-platform", "offscreen"} << -1 << QString() << QString() << QString();
    QTest::newRow("help") << QStringList{"--help"} << 0 << QString() << QString()
                          << "Usage: pairloom [options]";
    // Only the prefix is checked, since the version follows it.
    QTest::newRow("version") << QStringList{"--version"} << 0 << QString() << QString()
                             << "pairloom ";
    // Refusals report exit code 2 and a message that starts with the program name.
    QTest::newRow("unknown option") << QStringList{"--fast"} << 2 << QString() << QString()
                                    << "pairloom: Unknown option 'fast'.";
    QTest::newRow("missing value") << QStringList{"--serial-port"} << 2 << QString() << QString()
                                   << "pairloom: Missing value after '--serial-port'.";
    QTest::newRow("empty value") << QStringList{"--settings-dir="} << 2 << QString() << QString()
                                 << "pairloom: --settings-dir needs a value";
    QTest::newRow("stray argument") << QStringList{"file.sqlite"} << 2 << QString() << QString()
                                    << "pairloom: unexpected argument \"file.sqlite\"";
}

// Each row's args are placed after the program name; code starts at -1, so an accepted row passes
// whether or not parse writes it.
void TestProgramOptions::parse() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QString text;
    int code = -1;
    const auto options = ProgramOptions::parse(QStringList{"pairloom"} + args, &text, &code);
    QCOMPARE(code, exitCode);
    // Options are returned exactly when the program should start.
    QCOMPARE(options.has_value(), exitCode == -1);
    QVERIFY2(text.startsWith(output), qPrintable(text));
    if (options) {
        // The settings folder and serial port are only compared when options came back.
        QTEST(options->settingsDir, "settingsDir");
        QTEST(options->serialPort, "serialPort");
    }
}

// Builds a QCoreApplication; no widgets are used.
QTEST_GUILESS_MAIN(TestProgramOptions)
#include "tst_programoptions.moc"
