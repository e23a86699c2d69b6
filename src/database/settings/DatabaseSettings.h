#pragma once

#include <QString>

#include <array>
#include <optional>

class DatabaseError;
class MatingDatabase;

// One column of a user table: its name and its 0-based place in the table's column order
// (-1 and an empty name when nothing is chosen).
struct ColumnRef {
    QString name;
    int position = -1;

    bool isSet() const { return position >= 0; }
    void clear() { *this = ColumnRef(); }
    friend bool operator==(const ColumnRef&, const ColumnRef&) = default;
};

// The 19 columns of the matings table, in their fixed order (the order of the settings file,
// of the duplicate check and of the columns of a created matings table).
enum class MatingsColumn {
    Batch,
    FamilyId,
    DamId,
    DamPop,
    DamCohort,
    DamLoci,
    DamReleased,
    SireId,
    SirePop,
    SireCohort,
    SireLoci,
    SireReleased,
    Metric,
    Relatedness,
    MatingDesign,
    Optimized,
    Date,
    Time,
    Comments,
};
inline constexpr int matingsColumnCount = 19;

enum class MatingsTableMode { OpenExisting, CreateNew };

// The editable fields of the database settings.
struct DatabaseSettingsFields {
    QString databasePath;
    QString geneticsTable;
    ColumnRef uniqueIdColumn;
    ColumnRef sexColumn;
    QString lociCount; // an integer >= 0 in decimal, or empty when unset
    ColumnRef firstLocusColumn;
    ColumnRef genCommentsColumn;
    bool usePopulation = false;
    ColumnRef populationColumn;
    bool useCohort = false;
    ColumnRef cohortColumn;
    bool useFlag = false;
    ColumnRef flagColumn;
    QString matingsTable;
    std::array<ColumnRef, matingsColumnCount> matingsColumns;
    QString matingsNonoptTable = QStringLiteral("matings_nonopt");
    MatingsTableMode matingsTableMode = MatingsTableMode::OpenExisting; // not stored in the file
    QString newMatingsTableName;                                        // not stored in the file
    // Matings columns that the settings file names but the table lacked when it was loaded, by
    // MatingsColumn (empty where found); not stored in the file.
    std::array<QString, matingsColumnCount> matingsColumnsNotFound;

    // The part of databasePath after its last separator ("/" or "\"); for a PostgreSQL
    // location "dbname@host".
    QString databaseFileName() const;

    ColumnRef& matingsColumn(MatingsColumn c) { return matingsColumns[size_t(c)]; }
    const ColumnRef& matingsColumn(MatingsColumn c) const { return matingsColumns[size_t(c)]; }
    ColumnRef& batchColumn() { return matingsColumn(MatingsColumn::Batch); }
    const ColumnRef& batchColumn() const { return matingsColumn(MatingsColumn::Batch); }

    friend bool operator==(const DatabaseSettingsFields&, const DatabaseSettingsFields&) = default;
};

// Where the data are. There is one for the whole program; the database settings screen
// edits it in place and Cancel puts back the copy kept when the settings were last loaded or
// saved.
class DatabaseSettings : public DatabaseSettingsFields {
public:
    void keepSaved() { m_saved = fields(); }
    void restoreSaved() { fields() = m_saved; }
    const DatabaseSettingsFields& saved() const { return m_saved; }
    DatabaseSettingsFields& fields() { return *this; }
    const DatabaseSettingsFields& fields() const { return *this; }

    // Captions of the 19 matings columns and the names of the columns of a created matings
    // table, by MatingsColumn.
    static QString matingsColumnCaption(MatingsColumn c);
    static QString createdMatingsColumnName(MatingsColumn c);

private:
    DatabaseSettingsFields m_saved;
};

// Connects a screen's own database to the configured one: closes what `db` had open and opens
// databasePath. When that fails `db` stays closed and the engine's error (a missing file, a
// server that does not answer) is returned for the caller to show: nothing else reports it, and
// the screen's later queries would only say that no database is open.
[[nodiscard]] std::optional<DatabaseError> setDBase(MatingDatabase& db,
                                                    const DatabaseSettings& settings);
