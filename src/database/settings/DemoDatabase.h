#pragma once

#include "database/settings/DatabaseSettings.h"

#include <QString>
#include <QStringList>

// A made-up hatchery database that lets a first-time user see Pairloom at work: a genetics
// table of a few hundred PIT-tagged animals in three populations and five cohorts, typed at 12
// microsatellite loci (allele sizes), with the usual untidiness of real data; a matings table
// with three earlier batches; and "matings_nonopt". The same database comes out every time.
namespace DemoDatabase {

inline constexpr int lociCount = 12;
inline const QString geneticsTable = QStringLiteral("genetics");
inline const QString matingsTable = QStringLiteral("matings");
// A table hidden from the table lists that marks a file as a demo database, so that writing
// the demo again may replace it while any other file is left alone.
inline const QString markerTable = QStringLiteral("MSysPairloomDemo");

// Writes the demo database as a new SQLite file at `path`. An existing demo database there is
// replaced; any other existing file is refused. Throws DatabaseError.
void write(const QString& path);

// True when `path` is a demo database written by write().
bool isDemoDatabase(const QString& path);

// The settings that map the demo database at `path`: every column, population, cohort and flag
// switched on, the matings columns on the created matings table.
DatabaseSettings settingsFor(const QString& path);

// The lines of "template_settings.plf" for the demo: the PIT-tag template "###.##########" in
// force, so that a typed ID is looked up only once it is complete.
QStringList templateSettingsLines();

// The names of the demo's allele columns, as the mapping keeps them beside its settings.
QStringList locusColumnNames();

// The lines of "dbase_settings.plf" for `settings`.
QStringList databaseSettingsLines(const DatabaseSettingsFields& settings);

} // namespace DemoDatabase
