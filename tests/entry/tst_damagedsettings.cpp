// Replays the damaged settings files of tests/support/fixtures/damaged through every reader.
// Files named bad_* must be refused by every reader, leaving the state as when the file is
// missing; files named any_* may load, and then into a state that survives being written and
// read again. No file may crash a reader.
#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseScreenState.h"
#include "database/settings/DatabaseSettingsFile.h"
#include "database/settings/SettingsFolder.h"
#include "entry/IdTemplates.h"
#include "files/LineFile.h"
#include "warnings/FlagSettings.h"

#include "ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestDamagedSettings : public QObject {
    Q_OBJECT

private slots:
    void everyReader_data();
    void everyReader();
};

void TestDamagedSettings::everyReader_data() {
    QTest::addColumn<QString>("path");
    const QDir dir(qEnvironmentVariable("PAIRLOOM_TEST_DATA") + "/support/fixtures/damaged");
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    QVERIFY2(names.size() >= 20, qPrintable(dir.path()));
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
}

void TestDamagedSettings::everyReader() {
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const bool bad = QFileInfo(path).fileName().startsWith("bad_");
    ScriptedPrompter prompter;

    // Template and prefix lists.
    TypedEntryList list;
    list.setOn(true);
    list.setCurrentText("before");
    list.leaveBox();
    const bool listRead = IdTemplates::readListBytes(bytes, &list);
    QVERIFY(!(bad && listRead));
    if (listRead) {
        TypedEntryList again;
        QByteArray written;
        for (const QString& v : list.toFileValues())
            written += LineFile::encodeValue(v).toUtf8() + "\r\n";
        QVERIFY(IdTemplates::readListBytes(written, &again));
        QCOMPARE(again.entries(), list.entries());
        QCOMPARE(again.isOn(), list.isOn());
        QCOMPARE(again.currentText(), list.currentText());
    } else {
        QVERIFY(!list.isOn());
        QVERIFY(list.entries().isEmpty());
        QVERIFY(list.currentText().isEmpty());
    }

    // Warning flags.
    DatabaseSettings dbase;
    dbase.lociCount = "10";
    FlagSettings flags(dbase);
    const bool flagsRead = flags.importFlagBytes(bytes, prompter);
    QVERIFY(!(bad && flagsRead));
    if (flagsRead) {
        QByteArray written;
        for (const QString& v : flags.saved().toFileValues())
            written += LineFile::encodeValue(v).toUtf8() + "\r\n";
        FlagValues again;
        QVERIFY(FlagValues::fromFileBytes(written, &again));
        QCOMPARE(again, flags.saved());
    } else {
        QCOMPARE(flags.values(), FlagValues());
        QCOMPARE(flags.saved(), FlagValues());
    }

    // Thresholds.
    PopulationThresholds engine;
    engine.rows.append(PopulationThreshold{"Old", "0.5"});
    const PopulationThresholds before = engine;
    const bool percRead = flags.importPercBytes(bytes, engine);
    QVERIFY(!(bad && percRead));
    if (percRead) {
        QVERIFY(!engine.isEmpty());
        QCOMPARE(engine, *flags.percValues());
        PopulationThresholds again;
        QVERIFY(PopulationThresholds::fromFileLines(engine.toFileLines(), &again));
        QCOMPARE(again, engine);
    } else {
        QCOMPARE(engine, before);
        QVERIFY(!flags.percValues());
    }

    // Database settings: the layout, then a whole load from a settings folder.
    DbaseFileValues values;
    const bool dbaseRead = DbaseFileValues::fromFileBytes(bytes, &values);
    QVERIFY(!(bad && dbaseRead));
    if (dbaseRead) {
        DbaseFileValues again;
        QVERIFY(DbaseFileValues::fromFileValues(values.toFileValues(), &again));
        QCOMPARE(again, values);
    }
    QTemporaryDir dir;
    const SettingsFolder folder(dir.path());
    QFile copy(folder.filePath("dbase_settings.plf"));
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write(bytes);
    copy.close();
    DatabaseSettings settings;
    DatabaseScreenState state;
    MatingDatabase db;
    // No fixture names an existing database: every load fails before changing anything.
    QVERIFY(!importDbaseSettings(folder, settings, state, db, prompter));
    QCOMPARE(settings.fields(), DatabaseSettingsFields());
    QVERIFY(!db.isOpen());
}

QTEST_GUILESS_MAIN(TestDamagedSettings)
#include "tst_damagedsettings.moc"
