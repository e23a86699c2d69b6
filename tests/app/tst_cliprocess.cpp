/*
 * Launches the built command-line program as a child process through QProcess and checks its exit
 * status and standard error when the files and streams around it fail. The failures covered are
 * standard output sent to /dev/full, a file-size limit that acts like a full disk, FIFOs in place
 * of settings files, a group umask, and signals that arrive while a file is being written.
 * initTestCase builds a demo database and settings folder once, takes a suggested female and male
 * from its output, and writes a small genotype CSV and a database for imports. Most tests then
 * copy the settings into a subfolder of their own and change only that copy. run() launches every
 * child except in the signal tests, which need the process id to send their signal.
 */
#include "app/cli/CliCommands.h"
#include "database/engine/MatingDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

// pairloom-cli run as the program it is: its exit status and standard error when the files and
// streams around it fail.
class TestCliProcess : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The settings folder that the demo-database command fills; tests copy their starting files
    // from here.
    QString m_settings;
    QString m_female;
    QString m_male;
    // Counts up so that each import-csv run writes a new table name into the same database.
    int m_tables = 0;

    // status is -1 when the child timed out or did not exit normally. errLines holds standard
    // error split into lines, without a trailing empty entry.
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
        // On Unix the modifier runs in the child between fork and exec, so limits, umask and
        // signal settings made there affect only the child.
        if (childSetup)
            p.setChildProcessModifier(childSetup);
        p.start(QStringLiteral(PAIRLOOM_CLI), args);
        Run r;
        // On timeout the child is killed and waited for, so it cannot outlive the test. The status
        // stays -1, which fails any comparison with an expected exit code.
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        // A child ended by a signal also gets -1, so a crash can never match an expected normal
        // status.
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        // Output that ends with a newline leaves an empty last item after the split, which is
        // removed. A one-line message therefore gives one element, and empty standard error gives
        // an empty list.
        r.errLines = QString::fromLocal8Bit(p.readAllStandardError()).split(u'\n');
        if (r.errLines.constLast().isEmpty())
            r.errLines.removeLast();
        return r;
    }

    // Returns a marker when the file cannot be opened, so a missing file never compares equal to
    // an empty one.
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
        // The demo output suggests a pairing; its two ids give a real female and male for propose.
        const auto pair = QRegularExpression("Try pairing (\\S+) with (\\S+):").match(out);
        QVERIFY2(pair.hasMatch(), qPrintable(out));
        m_female = pair.captured(1);
        m_male = pair.captured(2);
        QFile csv(m_dir.filePath("genotypes.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        // Three individuals with two allele columns each, used as input by pair and import-csv.
        csv.write("ID,L1a,L1b\nF1,1,2\nM1,1,3\nM2,2,2\n");
        csv.close();
        // Creates the database that import-csv adds tables to.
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
        // %table is filled in by the test function, so each run imports into a table that does not
        // exist yet.
        QTest::newRow("import-csv") << QStringList{"import-csv", "%dir/genotypes.csv",
                                                   "%dir/import.sqlite", "--table", "%table"};
    }
    void unwritableOutputFails() {
        QFETCH(QStringList, args);
        // The command itself works: its output is what fails.
        const Run good =
            run(QStringList(args).replaceInStrings("%table", QStringLiteral("T%1").arg(++m_tables)),
                m_dir.path());
        // The same command with ordinary output must succeed and print something. This shows that
        // the later failure comes only from writing the output.
        QCOMPARE(good.status, 0);
        QVERIFY(!good.out.isEmpty());

        // /dev/full can be opened, but every write to it fails with ENOSPC, so the expected line
        // carries that error's strerror text.
        const Run full =
            run(QStringList(args).replaceInStrings("%table", QStringLiteral("T%1").arg(++m_tables)),
                m_dir.path(), QStringLiteral("/dev/full"));
        QCOMPARE(full.status, 1);
        QCOMPARE(full.errLines.size(), 1);
        QCOMPARE(full.errLines.first(), QStringLiteral("pairloom-cli: the output could not be "
                                                       "written: %1")
                                            .arg(QString::fromLocal8Bit(std::strerror(ENOSPC))));
    }

    // A full disk while writing, played by a file-size limit in the child: a write past it fails
    // with EFBIG (SIGXFSZ ignored) as one on a full disk fails with ENOSPC.
    void fullDiskKeepsOldFiles_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("errLine");
        QTest::newRow("thresholds --save")
            << QStringList{"thresholds", "--settings-dir", "%dir/full", "--percentile",
                           "50",         "--cohorts-back", "2",         "--save"}
            << QStringLiteral("thresholds: %dir/full/perc_settings.plf could not be written: ") +
                   QString::fromLocal8Bit(std::strerror(EFBIG));
        // This database write fails inside the database engine, which reports it in its own words.
        QTest::newRow("demo-database")
            << QStringList{"demo-database", "%dir/full/demo.sqlite", "--settings-dir", "%dir/full"}
            << QStringLiteral("demo-database: disk I/O error");
    }
    void fullDiskKeepsOldFiles() {
        QFETCH(QStringList, args);
        QFETCH(QString, errLine);
        const QString full = m_dir.filePath("full");
        // Each run starts from a fresh copy of the shared settings.
        QDir(full).removeRecursively();
        QVERIFY(QDir().mkpath(full));
        QStringList kept;
        for (const QString& name : QDir(m_settings).entryList(QDir::Files)) {
            QVERIFY(QFile::copy(m_settings + u'/' + name, full + u'/' + name));
            kept << name;
        }
        QFile old(full + "/perc_settings.plf");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("A\t0.5\r\n"); // shorter than the limit, unlike the new thresholds
        old.close();
        kept << "perc_settings.plf";
        kept.sort();
        // The name and bytes of every file are recorded beforehand, so the test can show
        // afterwards that nothing changed. Hidden is included in the later listing so that
        // leftover temporary files are caught too.
        QMap<QString, QByteArray> before;
        for (const QString& name : kept)
            before[name] = contents(full + u'/' + name);

        const Run r = run(args, m_dir.path(), {}, [] {
            std::signal(SIGXFSZ, SIG_IGN);
            // Both the soft and the hard limit are 32 bytes, so the child cannot raise them again.
            // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of killing the
            // process.
            const rlimit limit{32, 32};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        QCOMPARE(r.status, 1);
        QCOMPARE(r.errLines, QStringList{QString(errLine).replace("%dir", m_dir.path())});
        // No success message may reach standard output when the write failed.
        QVERIFY2(!r.out.contains("Wrote"), r.out.constData());
        // Every file as it was, and nothing left beside them.
        QCOMPARE(QDir(full).entryList(QDir::Files | QDir::Hidden, QDir::Name), kept);
        for (const QString& name : kept)
            QCOMPARE(contents(full + u'/' + name), before[name]);
    }

    // A FIFO in a settings file's place is not a settings file: reading it must not wait for a
    // writer that never comes.
    void fifoSettingsFileDoesNotBlock_data() {
        QTest::addColumn<QString>("fifo");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errLine");
        const QStringList thresholds{"thresholds", "--settings-dir", "%dir/fifo", "--percentile",
                                     "50",         "--cohorts-back", "2"};
        QTest::newRow("thresholds, database settings")
            << "dbase_settings.plf" << thresholds << 2
            << "thresholds: the database settings in %dir/fifo are missing or incomplete: "
               "%dir/fifo/dbase_settings.plf is damaged (it is not a regular file).";
        // Warning and metric settings files that are FIFOs still let thresholds finish with status
        // 0 and nothing on standard error.
        QTest::newRow("thresholds, warning settings")
            << "flag_settings.plf" << thresholds << 0 << QString();
        QTest::newRow("thresholds, metric")
            << "metric_settings.plf" << thresholds << 0 << QString();
        // With --save, thresholds must refuse to write through a FIFO and exit with status 1.
        QTest::newRow("thresholds --save, thresholds")
            << "perc_settings.plf" << thresholds + QStringList{"--save"} << 1
            << "thresholds: %dir/fifo/perc_settings.plf could not be written: it is not a "
               "regular file";
        QTest::newRow("propose, metric")
            << "metric_settings.plf"
            << QStringList{"propose",   "--settings-dir", "%dir/fifo", "--design", "1 to 1",
                           "--females", m_female,         "--males",   m_male}
            << 0 << QString();
    }
    void fifoSettingsFileDoesNotBlock() {
        QFETCH(QString, fifo);
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, errLine);
        const QString folder = m_dir.filePath("fifo");
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        for (const QString& name : QDir(m_settings).entryList(QDir::Files))
            QVERIFY(QFile::copy(m_settings + u'/' + name, folder + u'/' + name));
        // The copied file is removed first, because mkfifo fails when the name already exists.
        QFile::remove(folder + u'/' + fifo);
        QVERIFY(::mkfifo(QFile::encodeName(folder + u'/' + fifo).constData(), 0600) == 0);

        const Run r = run(args, m_dir.path());
        QCOMPARE(r.status, status); // -1: it hung and was killed
        QCOMPARE(r.errLines, errLine.isEmpty()
                                 ? QStringList()
                                 : QStringList{QString(errLine).replace("%dir", m_dir.path())});
    }

    // Under umask 002 (a folder shared by a group) a new file is 0664, as open() would create
    // it, and a replaced file keeps its mode.
    void filesFollowTheUmask_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QList<int>>("modes");
        QTest::newRow("demo-database") << QStringList{"demo-database", "%dir/modes/new/demo.sqlite",
                                                      "--settings-dir", "%dir/modes/new"}
                                       << QStringList{"demo.sqlite", "dbase_settings.plf",
                                                      "flag_settings.plf", "template_settings.plf"}
                                       << QList<int>{0664, 0664, 0664, 0664};
        // perc_settings.plf is replaced and must keep its 0640; metric_settings.plf is expected to
        // be created, with 0664.
        QTest::newRow("thresholds --save")
            << QStringList{"thresholds", "--settings-dir", "%dir/modes", "--percentile",
                           "50",         "--cohorts-back", "2",          "--save"}
            << QStringList{"perc_settings.plf", "metric_settings.plf"}
            << QList<int>{0640, 0664}; // replaced, new
        // The path to the Access fixture comes from the PAIRLOOM_SHARED_DIR environment variable.
        QTest::newRow("import-access") << QStringList{"import-access",
                                                      qEnvironmentVariable("PAIRLOOM_SHARED_DIR") +
                                                          "/fixtures/access/testV1997.mdb",
                                                      "%dir/modes/new/imported.sqlite"}
                                       << QStringList{"imported.sqlite"} << QList<int>{0664};
        // A database created for the import.
        QFile csv(m_dir.filePath("modes.csv"));
        if (csv.open(QIODevice::WriteOnly))
            csv.write("ID,A1,A2\nX,1,2\n");
        QTest::newRow("import-csv") << QStringList{"import-csv", csv.fileName(),
                                                   "%dir/modes/new/new.sqlite", "--table", "G"}
                                    << QStringList{"new.sqlite"} << QList<int>{0664};
    }
    void filesFollowTheUmask() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, files);
        QFETCH(QList<int>, modes);
        const QString folder = m_dir.filePath("modes");
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder + "/new"));
        for (const QString& name : QDir(m_settings).entryList(QDir::Files))
            QVERIFY(QFile::copy(m_settings + u'/' + name, folder + u'/' + name));
        QFile old(folder + "/perc_settings.plf");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("A\t0.5\r\n");
        old.close();
        // A mode of 0640 is not what umask 002 would give a new file. If the file still has 0640
        // afterwards, its mode was kept rather than taken from the umask.
        QVERIFY(::chmod(QFile::encodeName(old.fileName()).constData(), 0640) == 0);

        // The umask is changed only in the child, so the test process keeps its own.
        const Run r = run(args, m_dir.path(), {}, [] { ::umask(002); });
        QVERIFY2(r.status == 0, qPrintable(r.errLines.join(u'\n')));
        for (qsizetype i = 0; i < files.size(); ++i) {
            // Each expected file is looked for in new/ first and then in the folder itself,
            // because different rows create files in different places.
            const QString name = QFileInfo::exists(folder + "/new/" + files[i])
                                     ? folder + "/new/" + files[i]
                                     : folder + u'/' + files[i];
            struct stat st {};
            QVERIFY2(::stat(QFile::encodeName(name).constData(), &st) == 0, qPrintable(name));
            // Only the permission bits are compared. Both sides are printed in octal, so a
            // mismatch reads like 664 against 644.
            QCOMPARE(QString::number(st.st_mode & 0777, 8), QString::number(modes[i], 8));
        }
    }

    // SIGTERM while demo-database writes: the partial database and its journal go with it.
    void interruptedDemoLeavesNothing() {
        const QString folder = m_dir.filePath("interrupted");
        // The write takes a fraction of a second; a run that ends before the signal is repeated.
        for (int attempt = 0; attempt < 20; ++attempt) {
            // Every attempt starts with an empty folder, so a later attempt cannot see leftovers
            // from an earlier one.
            QDir(folder).removeRecursively();
            QVERIFY(QDir().mkpath(folder));
            QProcess p;
            p.start(QStringLiteral(PAIRLOOM_CLI),
                    {"demo-database", folder + "/demo.sqlite", "--settings-dir", folder});
            QVERIFY(p.waitForStarted());
            // The journal shows that the partial file is being written.
            while (p.state() == QProcess::Running &&
                   QDir(folder).entryList({"*.writing-*-journal"}, QDir::Files).isEmpty())
                QThread::usleep(100);
            ::kill(pid_t(p.processId()), SIGTERM);
            QVERIFY(p.waitForFinished(30000));
            // A normal exit means the command finished before the signal arrived, so the attempt
            // is repeated.
            if (p.exitStatus() == QProcess::NormalExit)
                continue;
            // For a crash exit, QProcess reports the signal number as the exit code.
            QCOMPARE(p.exitCode(), SIGTERM);
            // The folder must be empty, with neither the partial database nor its hidden journal
            // left.
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
            return;
        }
        // Reached only when all 20 attempts finished before the signal could arrive.
        QFAIL("demo-database always ended before the signal");
    }

    // SIGTERM or SIGKILL while import-access waits for its reader (a stand-in that never
    // answers): the reader ends with it, and on SIGTERM the partial file goes too.
    void interruptedImportLeavesNothing_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGKILL") << int(SIGKILL); // nothing can clean up; the reader still ends
    }
    void interruptedImportLeavesNothing() {
        QFETCH(int, signal);
        const QString folder = m_dir.filePath("import");
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        const QString pidFile = m_dir.filePath("reader.pid");
        QFile::remove(pidFile);
        const QString reader = m_dir.filePath("stuck-reader");
        QFile script(reader);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script writes its pid under a temporary name and renames it, so the test never reads
        // a half-written file. It then uses exec to become sleep, so the pid it wrote is the
        // process that keeps running.
        script.write(
            QStringLiteral("#!/bin/sh\necho $$ > '%1.new'\nmv '%1.new' '%1'\nexec sleep 120\n")
                .arg(pidFile)
                .toUtf8());
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The input only has to exist; the script never reads it.
        QFile access(m_dir.filePath("matings.mdb"));
        QVERIFY(access.open(QIODevice::WriteOnly));
        access.close();

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child gets the script as its reader through this variable. The pid file appearing
        // later shows that the child started it.
        env.insert("PAIRLOOM_MDB_READER", reader);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(PAIRLOOM_CLI),
                {"import-access", access.fileName(), folder + "/matings.sqlite"});
        QVERIFY(p.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(pidFile), 4000); // before the idle limit
        QFile pidText(pidFile);
        QVERIFY(pidText.open(QIODevice::ReadOnly));
        const QByteArray readerPid = pidText.readAll().trimmed();
        QVERIFY(!readerPid.isEmpty());
        // While the reader waits, exactly one partial file matching the importing pattern is
        // present.
        QCOMPARE(QDir(folder).entryList({"*.importing-*"}, QDir::Files).size(), 1);

        ::kill(pid_t(p.processId()), signal);
        QVERIFY(p.waitForFinished(30000));
        // Both signals end the child abnormally, and QProcess reports the signal as the exit code.
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        QCOMPARE(p.exitCode(), signal);
        // Gone, or a zombie that only waits for whoever adopted it to reap it.
        const auto readerGone = [&] {
            // The stat file disappears once the process has been reaped. Otherwise the state
            // letter comes two characters after the last ')', because the command name in
            // parentheses may itself contain spaces or parentheses.
            QFile stat("/proc/" + readerPid + "/stat");
            if (!stat.open(QIODevice::ReadOnly))
                return true;
            const QByteArray text = stat.readAll();
            return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
        };
        QTRY_VERIFY_WITH_TIMEOUT(readerGone(), 10000);
        // Only SIGTERM gives the program a chance to remove its partial file. After SIGKILL, only
        // the reader's end is checked.
        if (signal == SIGTERM)
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestCliProcess)
#include "tst_cliprocess.moc"
