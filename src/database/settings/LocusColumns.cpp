/*
 * Lists the allele column names a locus mapping covers, and detects a genetics table that changed
 * after it was mapped. mapped takes the first locus column and the loci count from the settings
 * and returns the two column names per locus from that column on, in table order. checkSaved
 * compares those names with the ones kept in the settings folder. fileLines supplies the file to
 * write with the database settings, so that the next load can compare again.
 */
#include "database/settings/LocusColumns.h"

#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "database/settings/SettingsFolder.h"
#include "files/NumberText.h"

using namespace Qt::StringLiterals;

namespace LocusColumns {

Mapped mapped(const QList<ColumnInfo>& columns, const DatabaseSettingsFields& settings) {
    Mapped result;
    const auto loci = NumberText::parse(settings.lociCount);
    const int first = settings.firstLocusColumn.position;
    // A loci count that does not parse, or an unmapped first locus (negative position), gives
    // success with no names.
    if (!loci || first < 0) {
        result.result = Result::done(); // nothing mapped yet: the completeness check says so
        return result;
    }
    // Example: 10 columns with the first locus at position 4 leave 6, room for 3 loci; a count of
    // 4 needs 8 columns and is refused.
    const qint64 available = qint64(columns.size()) - first;
    if (*loci < 0 || *loci * 2 > double(available)) {
        result.result = Result::failed(
            u"The genetics table '%1' has %2 columns from the first locus (%3) on: room for %4 "
            u"loci, not %5."_s.arg(settings.geneticsTable)
                .arg(available)
                .arg(settings.firstLocusColumn.name)
                .arg(available / 2)
                .arg(settings.lociCount));
        return result;
    }
    const int count = int(*loci) * 2;
    result.names.reserve(count);
    for (int c = first; c < first + count; ++c)
        result.names << columns.at(c).name;
    result.result = Result::done();
    return result;
}

Mapped mapped(const MatingDatabase& db, const DatabaseSettingsFields& settings) {
    return mapped(db.columns(settings.geneticsTable), settings);
}

Result checkSaved(const SettingsFolder& folder, const QStringList& names) {
    const QString path = folder.filePath(fileName);
    // When no names were saved, as with settings written before they were kept, the check passes.
    if (!folder.fileExists(fileName))
        return Result::done();
    const LineFile::Lines saved = LineFile::readValues(path);
    if (!saved.ok)
        return Result::failed(LineFile::unreadableText(path, saved.error), path);
    if (saved.lines == names)
        return Result::done();
    QString change;
    // Only the first differing position is reported, and the shorter list reads as empty past its
    // end: saved A,B against A,B,C,D gives "C is mapped now as well".
    for (qsizetype i = 0; i < std::max(saved.lines.size(), names.size()); ++i) {
        const QString was = i < saved.lines.size() ? saved.lines.at(i) : QString();
        const QString now = i < names.size() ? names.at(i) : QString();
        if (was == now)
            continue;
        if (was.isEmpty())
            change = u"%1 is mapped now as well"_s.arg(now);
        else if (now.isEmpty())
            change = u"%1 is no longer mapped"_s.arg(was);
        else
            change = u"%1 is now %2"_s.arg(was, now);
        break;
    }
    return Result::failed(u"The genetics table has changed since its columns were mapped (%1); "
                          u"map it again in Database Settings."_s.arg(change),
                          path);
}

LineFile::FileLines fileLines(const SettingsFolder& folder, const QStringList& names) {
    return {folder.filePath(fileName), LineFile::encodeValues(names)};
}

} // namespace LocusColumns
