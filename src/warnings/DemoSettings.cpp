/*
 * Writes the settings files that map the demo database into a settings folder. flagValues gives
 * the demo's warnings, and writeMissing builds each file's lines (database settings from
 * DemoDatabase for the given path, locus columns, flags, ID template), writes them in that order
 * and reports each. An existing file is left and reported, except the locus column file, which is
 * written exactly when this call wrote the database settings file, over any file already there.
 * The first write failure ends the call with its message; files written before it stay.
 */
#include "warnings/DemoSettings.h"

#include "database/settings/DemoDatabase.h"
#include "database/settings/LocusColumns.h"
#include "database/settings/SettingsFolder.h"
#include "files/LineFile.h"
#include "warnings/FlagSettings.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

FlagValues DemoSettings::flagValues() {
    FlagValues v;
    v.minLociWarning = true;
    v.minLoci = u"8"_s;
    v.prevMating = true;
    v.diffPops = true;
    v.diffCohorts = true;
    return v;
}

std::optional<QString>
DemoSettings::writeMissing(const QString& databasePath, const SettingsFolder& folder,
                           const std::function<void(const QString&)>& report) {
    const DatabaseSettings settings = DemoDatabase::settingsFor(databasePath);
    // The database settings entry must stay ahead of the locus columns entry, because
    // databaseSettingsWritten is only known once that entry has been handled.
    const struct {
        QString name;
        QStringList lines;
    } files[] = {
        {SettingsFolder::dbaseSettingsFile, DemoDatabase::databaseSettingsLines(settings)},
        {LocusColumns::fileName, DemoDatabase::locusColumnNames()},
        {SettingsFolder::flagSettingsFile, flagValues().toFileValues()},
        {SettingsFolder::templateSettingsFile, DemoDatabase::templateSettingsLines()},
    };
    bool databaseSettingsWritten = false;
    for (const auto& f : files) {
        const QString target = folder.filePath(f.name);
        // The allele columns kept belong to the database settings written with them.
        if (f.name == LocusColumns::fileName && !databaseSettingsWritten)
            continue;
        if (QFileInfo::exists(target) && f.name != LocusColumns::fileName) {
            report(u"Left the existing %1 as it is"_s.arg(QDir::toNativeSeparators(target)));
            continue;
        }
        // On failure the message gives the native path and the write's error.
        if (const Result written = LineFile::writeValues(target, f.lines); !written)
            return u"cannot write %1: %2"_s.arg(QDir::toNativeSeparators(target), written.error);
        report(u"Wrote "_s + QDir::toNativeSeparators(target));
        databaseSettingsWritten =
            databaseSettingsWritten || f.name == SettingsFolder::dbaseSettingsFile;
    }
    return std::nullopt;
}
