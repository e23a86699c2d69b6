#pragma once

#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"

#include <QDateTime>

// A small genetics table and matings table for the Individual Input tests, on any engine:
//   F1   "3D9.0000000001"  F       North Fork  2019  flag Null
//   M1   "3d9.00000000ab"  male    South Fork  Null  flag "Check sex before mating"
//   U1   "U1"              U       North Fork  2020  flag ""
// F1 was mated with M1 on 2024-04-09, and stands in the sire column of a record with "X" on
// 2024-05-01.
namespace EntryFixture {

inline const QString f1 = QStringLiteral("3D9.0000000001");
inline const QString m1 = QStringLiteral("3d9.00000000ab");

inline DatabaseSettings settings() {
    DatabaseSettings s;
    s.geneticsTable = QStringLiteral("genetics");
    s.uniqueIdColumn = {QStringLiteral("ID"), 0};
    s.sexColumn = {QStringLiteral("Sex"), 1};
    s.usePopulation = true;
    s.populationColumn = {QStringLiteral("Population"), 2};
    s.useCohort = true;
    s.cohortColumn = {QStringLiteral("Cohort"), 3};
    s.genCommentsColumn = {QStringLiteral("Comments"), 4};
    s.useFlag = true;
    s.flagColumn = {QStringLiteral("Flag"), 5};
    s.matingsTable = QStringLiteral("matings");
    s.matingsColumn(MatingsColumn::DamId) = {QStringLiteral("Dam"), 0};
    s.matingsColumn(MatingsColumn::SireId) = {QStringLiteral("Sire"), 1};
    s.matingsColumn(MatingsColumn::Date) = {QStringLiteral("Date"), 2};
    return s;
}

inline void create(MatingDatabase& db) {
    const QString text = QStringLiteral("Text");
    db.createTable(QStringLiteral("genetics"),
                   {{QStringLiteral("ID"), text},
                    {QStringLiteral("Sex"), text},
                    {QStringLiteral("Population"), text},
                    {QStringLiteral("Cohort"), QStringLiteral("Long Integer")},
                    {QStringLiteral("Comments"), text},
                    {QStringLiteral("Flag"), text}});
    const auto add = [&](const QString& id, const QString& sex, const QString& pop,
                         const QVariant& cohort, const QVariant& flag) {
        db.addRecord(QStringLiteral("genetics"), {{QStringLiteral("ID"), id},
                                                  {QStringLiteral("Sex"), sex},
                                                  {QStringLiteral("Population"), pop},
                                                  {QStringLiteral("Cohort"), cohort},
                                                  {QStringLiteral("Flag"), flag}});
    };
    add(f1, QStringLiteral("F"), QStringLiteral("North Fork"), 2019, QVariant());
    add(m1, QStringLiteral("male"), QStringLiteral("South Fork"), QVariant(),
        QStringLiteral("Check sex before mating"));
    add(QStringLiteral("U1"), QStringLiteral("U"), QStringLiteral("North Fork"), 2020,
        QStringLiteral(""));
    db.createTable(QStringLiteral("matings"),
                   {{QStringLiteral("Dam"), text},
                    {QStringLiteral("Sire"), text},
                    {QStringLiteral("Date"), QStringLiteral("Date/Time")}});
    db.addRecord(QStringLiteral("matings"),
                 {{QStringLiteral("Dam"), f1},
                  {QStringLiteral("Sire"), QStringLiteral("3D9.00000000AB")},
                  {QStringLiteral("Date"), QStringLiteral("04/09/2024")}});
    db.addRecord(QStringLiteral("matings"),
                 {{QStringLiteral("Dam"), QStringLiteral("X")},
                  {QStringLiteral("Sire"), f1},
                  {QStringLiteral("Date"), QStringLiteral("05/01/2024")}});
}

// The first cell of the record of `id` in `column` (Null when there is no such record).
inline QVariant cell(MatingDatabase& db, const QString& id, const QString& column) {
    const QList<DbRow> rows = db.query(
        QStringLiteral("SELECT %1 FROM \"genetics\" WHERE \"ID\" = ?").arg(db.quoteName(column)),
        {id});
    return rows.isEmpty() ? QVariant() : rows.first().value(0);
}

inline int count(MatingDatabase& db) {
    return db.query(QStringLiteral("SELECT count(*) FROM \"genetics\"")).first().value(0).toInt();
}

} // namespace EntryFixture
