#include "database/screens/DatabaseSettingsDialog.h"
#include "database/settings/DatabaseSettings.h"

#include <QSet>
#include <QTest>

// The settings record: what Cancel puts back, and the names by which the 19 matings columns
// appear on the screen and in a created table.
class TestDatabaseSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nothingChosenIsMinusOneAndEmpty() {
        DatabaseSettings s;
        QCOMPARE(s.uniqueIdColumn.position, -1);
        QVERIFY(s.uniqueIdColumn.name.isEmpty());
        QVERIFY(!s.uniqueIdColumn.isSet());
        for (const ColumnRef& c : s.matingsColumns)
            QVERIFY(!c.isSet());
        QCOMPARE(s.matingsNonoptTable, QStringLiteral("matings_nonopt"));
        QCOMPARE(s.matingsTableMode, MatingsTableMode::OpenExisting);
    }

    void cancelRestoresEveryField() {
        DatabaseSettings s;
        s.databasePath = QStringLiteral("/data/fish.sqlite");
        s.geneticsTable = QStringLiteral("genetics");
        s.uniqueIdColumn = {QStringLiteral("ID"), 0};
        s.lociCount = QStringLiteral("12");
        s.usePopulation = true;
        s.populationColumn = {QStringLiteral("Pop"), 2};
        s.batchColumn() = {QStringLiteral("Batch"), 0};
        s.keepSaved();
        const DatabaseSettingsFields kept = s.fields();

        s.databasePath = QStringLiteral("/elsewhere.sqlite");
        s.uniqueIdColumn.clear();
        s.lociCount.clear();
        s.usePopulation = false;
        s.matingsColumn(MatingsColumn::Comments) = {QStringLiteral("Notes"), 18};
        s.matingsTableMode = MatingsTableMode::CreateNew;
        s.newMatingsTableName = QStringLiteral("new");
        QVERIFY(!(s.fields() == kept));
        s.restoreSaved();
        QVERIFY(s.fields() == kept);
        QCOMPARE(s.databaseFileName(), QStringLiteral("fish.sqlite"));
    }

    void matingsColumnNames_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("created");
        QTest::newRow("batch") << 0 << "Batch"
                               << "batchColumnCombo"
                               << "Batch";
        QTest::newRow("family") << 1 << "Family ID"
                                << "familyIdColumnCombo"
                                << "Family";
        QTest::newRow("dam id") << 2 << "ID"
                                << "damIdColumnCombo"
                                << "Dam";
        QTest::newRow("dam released") << 6 << "Released"
                                      << "damReleasedColumnCombo"
                                      << "Dam_Released";
        QTest::newRow("sire id") << 7 << "ID"
                                 << "sireIdColumnCombo"
                                 << "Sire";
        QTest::newRow("sire loci") << 10 << "Scored Loci"
                                   << "sireLociColumnCombo"
                                   << "Sire_Scored_Loci";
        QTest::newRow("design") << 14 << "Mating Design"
                                << "designColumnCombo"
                                << "Mating_Design";
        QTest::newRow("comments") << 18 << "Comments"
                                  << "commentsColumnCombo"
                                  << "Comments";
    }
    void matingsColumnNames() {
        QFETCH(int, column);
        QFETCH(QString, caption);
        QFETCH(QString, control);
        QFETCH(QString, created);
        const auto c = MatingsColumn(column);
        QCOMPARE(DatabaseSettings::matingsColumnCaption(c), caption);
        QCOMPARE(DatabaseSettingsDialog::widgetName(DatabaseField::of(c)), control);
        QCOMPARE(DatabaseSettings::createdMatingsColumnName(c), created);
    }

    void controlsAndCreatedNamesAreDistinct() {
        QSet<QString> controls, created;
        for (int i = 0; i < matingsColumnCount; ++i) {
            controls << DatabaseSettingsDialog::widgetName(DatabaseField::of(MatingsColumn(i)));
            created << DatabaseSettings::createdMatingsColumnName(MatingsColumn(i));
        }
        QCOMPARE(controls.size(), matingsColumnCount);
        QCOMPARE(created.size(), matingsColumnCount);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseSettings)
#include "tst_databasesettings.moc"
