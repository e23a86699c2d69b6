#include "app/cli/CliCommands.h"
#include "database/MatingDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

// pairloom-cli run as the program it is: its exit status and standard error when the files and
// streams around it fail.
class TestCliProcess : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_settings;
    QString m_female;
    QString m_male;
    int m_tables = 0;

    struct Run {
        int status = -1;
        QByteArray out;
        QStringList errLines;
    };

    // Runs pairloom-cli with `args` (%dir stands for the test folder); a run that does not end
    // within 30 s fails the test instead of hanging it.
    static Run run(QStringList args, const QString& dir, const QString& stdoutFile = {},
                   const std::function<void()>& childSetup = {}) {
        for (QString& a : args)
            a.replace(QStringLiteral("%dir"), dir);
        QProcess p;
        if (!stdoutFile.isEmpty())
            p.setStandardOutputFile(stdoutFile);
        if (childSetup)
            p.setChildProcessModifier(childSetup);
        p.start(QStringLiteral(PAIRLOOM_CLI), args);
        Run r;
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.errLines = QString::fromLocal8Bit(p.readAllStandardError()).split(u'\n');
        if (r.errLines.constLast().isEmpty())
            r.errLines.removeLast();
        return r;
    }

    static QByteArray contents(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_settings = m_dir.filePath("settings");
        QString out, err;
        {
            QTextStream o(&out), e(&err);
            QCOMPARE(runDemoDatabaseCommand(
                         {m_dir.filePath("demo.sqlite"), "--settings-dir", m_settings}, o, e),
                     0);
        }
        const auto pair = QRegularExpression("Try pairing (\\S+) with (\\S+):").match(out);
        QVERIFY2(pair.hasMatch(), qPrintable(out));
        m_female = pair.captured(1);
        m_male = pair.captured(2);
        QFile csv(m_dir.filePath("genotypes.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write("ID,L1a,L1b\nF1,1,2\nM1,1,3\nM2,2,2\n");
        csv.close();
        MatingDatabase db;
        db.open(m_dir.filePath("import.sqlite"), MatingDatabase::OpenMode::CreateIfMissing);
    }

    // A command whose output goes nowhere has not done its job.
    void unwritableOutputFails_data() {
        QTest::addColumn<QStringList>("args");
        const QString settings = m_settings;
        QTest::newRow("pair") << QStringList{"pair",     "--genotypes", "%dir/genotypes.csv",
                                             "--design", "1 to 1",      "--females",
                                             "F1",       "--males",     "M1,M2"};
        QTest::newRow("propose") << QStringList{"propose",  "--settings-dir", settings,
                                                "--design", "1 to 1",         "--females",
                                                m_female,   "--males",        m_male};
        QTest::newRow("thresholds") << QStringList{
            "thresholds", "--settings-dir", settings, "--percentile", "50", "--cohorts-back", "2"};
        QTest::newRow("import-csv") << QStringList{"import-csv", "%dir/genotypes.csv",
                                                   "%dir/import.sqlite", "--table", "%table"};
    }
    void unwritableOutputFails() {
        QFETCH(QStringList, args);
        // The command itself works: its output is what fails.
        const Run good =
            run(QStringList(args).replaceInStrings("%table", QStringLiteral("T%1").arg(++m_tables)),
                m_dir.path());
        QCOMPARE(good.status, 0);
        QVERIFY(!good.out.isEmpty());

        const Run full =
            run(QStringList(args).replaceInStrings("%table", QStringLiteral("T%1").arg(++m_tables)),
                m_dir.path(), QStringLiteral("/dev/full"));
        QCOMPARE(full.status, 1);
        QCOMPARE(full.errLines.size(), 1);
        QCOMPARE(full.errLines.first(), QStringLiteral("pairloom-cli: the output could not be "
                                                       "written: %1")
                                            .arg(QString::fromLocal8Bit(std::strerror(ENOSPC))));
    }
};

QTEST_GUILESS_MAIN(TestCliProcess)
#include "tst_cliprocess.moc"
