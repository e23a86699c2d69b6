#pragma once

#include "files/LineFile.h"
#include "files/Result.h"

#include <QString>
#include <QStringList>

struct ColumnInfo;
struct DatabaseSettingsFields;
class MatingDatabase;
class SettingsFolder;

// The allele columns a mapping reads: from the first locus on, two a locus, in table order. A
// table changed after it was mapped (a column inserted among the loci, loci reordered or dropped)
// would pair animals on the wrong alleles without a word, so the names mapped are kept beside
// "dbase_settings.plf" (whose format stays as it is) and every load compares them with the table.
namespace LocusColumns {

inline const QString fileName = QStringLiteral("locus_columns.plf");

// The names of the mapped allele columns of `columns` (the genetics table's, in order), or the
// problem: the number of loci does not fit the columns from the first locus on.
struct Mapped {
    QStringList names;
    Result result;
};
Mapped mapped(const QList<ColumnInfo>& columns, const DatabaseSettingsFields& settings);

// The same read from the database.
Mapped mapped(const MatingDatabase& db, const DatabaseSettingsFields& settings);

// Done when the names saved in `folder` are `names`, or when none were saved (settings from
// before the names were kept); failed with the message the operator reads otherwise.
Result checkSaved(const SettingsFolder& folder, const QStringList& names);

// The file of the names, to be written together with the database settings.
LineFile::FileLines fileLines(const SettingsFolder& folder, const QStringList& names);

} // namespace LocusColumns
