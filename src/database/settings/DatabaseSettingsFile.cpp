/*
 * Reads, checks, loads and saves the database settings file. The file is a keyless list of lines:
 * the database, the genetics table and its columns, three optional columns each behind an on/off
 * line, then the matings table and its columns. DbaseFileValues converts between the settings
 * fields and that list in one fixed order, written by toFileValues and read back by
 * fromFileValues. Loading runs readDbaseFile, then importValues, then loadValues, which opens the
 * database, matches each name through ColumnRules and then checks completeness, the allele columns
 * and the nonopt table. saveDbase runs every check and any table creation before it writes the
 * file together with the allele column list, so a failed save leaves the old file in place.
 */
#include "database/settings/DatabaseSettingsFile.h"

#include "database/engine/MatingDatabase.h"
#include "database/settings/ColumnRules.h"
#include "database/settings/DatabaseRights.h"
#include "database/settings/DatabaseScreenState.h"
#include "database/settings/LociWarningLink.h"
#include "database/settings/LocusColumns.h"
#include "database/settings/MatingsTables.h"
#include "database/settings/SettingsFolder.h"
#include "files/LineFile.h"
#include "files/NumberText.h"
#include "ui/Prompter.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

// Every missing piece gives the same failure text, so a caller cannot tell which field is missing.
// An empty loci count fails before anything else is looked at. Setting usePopulation while
// populationColumn is unset fails even when every other field is set.
Result checkDbase(const DatabaseSettingsFields& s, DbaseCheck tmpType) {
    const Result incomplete = Result::failed(QStringLiteral("Please fill in all fields"));
    if (s.lociCount.isEmpty())
        return incomplete;
    bool complete = !s.geneticsTable.isEmpty() && s.uniqueIdColumn.isSet() && s.sexColumn.isSet() &&
                    s.firstLocusColumn.isSet() && s.genCommentsColumn.isSet();
    // For Check and Quart, and for Save in the mode CreateNew, the matings table and its columns
    // are not looked at.
    if (tmpType == DbaseCheck::Save && s.matingsTableMode == MatingsTableMode::OpenExisting) {
        complete = complete && !s.matingsTable.isEmpty();
        for (const ColumnRef& c : s.matingsColumns)
            complete = complete && c.isSet();
    }
    if (s.usePopulation)
        complete = complete && s.populationColumn.isSet();
    if (s.useCohort)
        complete = complete && s.cohortColumn.isSet();
    if (s.useFlag)
        complete = complete && s.flagColumn.isSet();
    return complete ? Result::done() : incomplete;
}

// Only column names are taken; positions are dropped. An optional column whose switch is off
// becomes an empty string, so a name left over from earlier is not written.
DbaseFileValues DbaseFileValues::fromSettings(const DatabaseSettingsFields& s) {
    DbaseFileValues v;
    v.databasePath = s.databasePath;
    v.databaseFileName = s.databaseFileName();
    v.geneticsTable = s.geneticsTable;
    v.uniqueIdColumn = s.uniqueIdColumn.name;
    v.sexColumn = s.sexColumn.name;
    v.lociCount = s.lociCount;
    v.firstLocusColumn = s.firstLocusColumn.name;
    v.genCommentsColumn = s.genCommentsColumn.name;
    v.usePopulation = s.usePopulation;
    v.populationColumn = s.usePopulation ? s.populationColumn.name : QString();
    v.useCohort = s.useCohort;
    v.cohortColumn = s.useCohort ? s.cohortColumn.name : QString();
    v.useFlag = s.useFlag;
    v.flagColumn = s.useFlag ? s.flagColumn.name : QString();
    v.matingsTable = s.matingsTable;
    // Every one of the matingsColumnCount entries is copied by index, whether or not it is set.
    for (int i = 0; i < matingsColumnCount; ++i)
        v.matingsColumns[size_t(i)] = s.matingsColumns[size_t(i)].name;
    return v;
}

// The order here must match fromFileValues line for line, because the file has no keys. With all
// three switches off the list has 8 + 3 + 1 + matingsColumnCount lines, and each switch that is on
// adds its column line.
QStringList DbaseFileValues::toFileValues() const {
    QStringList lines{databasePath, databaseFileName, geneticsTable,    uniqueIdColumn,
                      sexColumn,    lociCount,        firstLocusColumn, genCommentsColumn};
    auto optional = [&lines](bool on, const QString& column) {
        lines << (on ? QStringLiteral("1") : QStringLiteral("0"));
        if (on)
            lines << column;
    };
    optional(usePopulation, populationColumn);
    optional(useCohort, cohortColumn);
    optional(useFlag, flagColumn);
    lines << matingsTable;
    for (const QString& column : matingsColumns)
        lines << column;
    return lines;
}

// next() returns an empty string and clears ok once the list runs out. Reading therefore goes on
// without indexing past the end, and the whole parse fails only at the end.
bool DbaseFileValues::fromFileValues(const QStringList& values, DbaseFileValues* out) {
    qsizetype i = 0;
    bool ok = true;
    auto next = [&]() -> QString {
        if (i >= values.size()) {
            ok = false;
            return {};
        }
        return values[i++];
    };
    DbaseFileValues v;
    v.databasePath = next();
    v.databaseFileName = next();
    v.geneticsTable = next();
    v.uniqueIdColumn = next();
    v.sexColumn = next();
    v.lociCount = next();
    v.firstLocusColumn = next();
    v.genCommentsColumn = next();
    // Older files padded numbers with blanks.
    auto optional = [&](bool* on, QString* column) {
        *on = next().trimmed() == QLatin1String("1");
        // Only a switch reading "1" takes the next line as its column. " 1 " trims to "1" and is
        // on; "0" or any other text is off, and the next line is then read as the next switch.
        if (*on)
            *column = next();
    };
    optional(&v.usePopulation, &v.populationColumn);
    optional(&v.useCohort, &v.cohortColumn);
    optional(&v.useFlag, &v.flagColumn);
    v.matingsTable = next();
    for (QString& column : v.matingsColumns)
        column = next();
    // Lines left after the last matings column are never looked at.
    if (!ok)
        return false;
    *out = v;
    return true;
}

// When the raw bytes do not split into lines, fromFileValues is not called, so `out` stays as it
// was.
bool DbaseFileValues::fromFileBytes(const QByteArray& bytes, DbaseFileValues* out) {
    const LineFile::Lines file = LineFile::parseValues(bytes);
    return file.ok && fromFileValues(file.lines, out);
}

namespace {

// A server location cannot be tested without connecting, so it always passes. Any other location
// must be a non-empty path to a regular file; a folder at that path counts as absent.
bool databaseExists(const QString& location) {
    if (MatingDatabase::isPostgresLocation(location))
        return true; // a server: opening it tells
    return !location.isEmpty() && QFileInfo(location).isFile();
}

// Keeps what the load reached as the saved copy, however the load ends.
class KeepSaved {
public:
    explicit KeepSaved(DatabaseSettings& settings)
        : m_settings(settings) {}
    // Runs on every return and also during the rethrow after a failed open. The names written by
    // keepNames therefore become the saved copy as well.
    ~KeepSaved() { m_settings.keepSaved(); }
    // Copying is disabled so that keepSaved runs once per load.
    KeepSaved(const KeepSaved&) = delete;
    KeepSaved& operator=(const KeepSaved&) = delete;

private:
    DatabaseSettings& m_settings;
};

// The file's names as the settings, without places in any column list: what a load keeps
// while the database cannot be opened.
void keepNames(const DbaseFileValues& v, DatabaseSettingsFields& s) {
    // Position -1 marks each column as a bare name that was not found in any column list.
    const auto named = [](const QString& name) { return ColumnRef{name, -1}; };
    s.geneticsTable = v.geneticsTable;
    s.uniqueIdColumn = named(v.uniqueIdColumn);
    s.sexColumn = named(v.sexColumn);
    s.lociCount = v.lociCount;
    s.firstLocusColumn = named(v.firstLocusColumn);
    s.genCommentsColumn = named(v.genCommentsColumn);
    s.usePopulation = v.usePopulation;
    s.populationColumn = named(v.populationColumn);
    s.useCohort = v.useCohort;
    s.cohortColumn = named(v.cohortColumn);
    s.useFlag = v.useFlag;
    s.flagColumn = named(v.flagColumn);
    s.matingsTable = v.matingsTable;
    for (int i = 0; i < matingsColumnCount; ++i)
        s.matingsColumns[size_t(i)] = named(v.matingsColumns[size_t(i)]);
}

// What becomes of the database once the settings are loaded.
enum class AfterLoad { Close, KeepOpen };

// The steps run in order: open, list tables, genetics picks, completeness, allele columns, matings
// table and columns, nonopt table. Each failure returns early and leaves what was picked so far in
// the settings. An open failure is rethrown to importValues after the names are kept.
Result loadValues(const DbaseFileValues& v, DatabaseSettings& settings, DatabaseScreenState& state,
                  MatingDatabase& db, NoticeSink& notices, AfterLoad after,
                  MatingsTables::WhenMissing nonopt, const SettingsFolder* folder,
                  bool* geneticsLoaded) {
    // The database file must be there; it opens in the screen's own instance.
    if (!databaseExists(v.databasePath)) {
        const QString shown = QDir::toNativeSeparators(v.databasePath);
        // Something is there, but nothing a database can be read from.
        const QFileInfo there(v.databasePath);
        // Tells apart three cases for the message: a folder, some other existing file, or nothing
        // at the path.
        if (there.isDir())
            return Result::failed(
                QStringLiteral("The database %1 is a folder, not a database file.").arg(shown));
        if (there.exists())
            return Result::failed(
                QStringLiteral("The database %1 is not a database file.").arg(shown));
        return Result::failed(QStringLiteral("The database %1 does not exist.").arg(shown));
    }
    // Created only after the existence check, so a missing database file leaves the saved copy
    // untouched.
    KeepSaved keep(settings);
    settings.databasePath = v.databasePath;
    try {
        // A task that opened the database first, to tell a failing engine from a faulty file,
        // keeps that connection rather than making a second one.
        if (!db.isOpen() || db.location() != v.databasePath)
            db.open(v.databasePath);
    } catch (const DatabaseError&) {
        // A server may be away only for now: its mapping waits for it rather than being blanked.
        keepNames(v, settings);
        state.mappingAwaitsDatabase = true;
        throw;
    }
    // Cleared after a successful open, so a wait flag from an earlier failed open does not linger.
    state.mappingAwaitsDatabase = false;

    // The tables become the choices of both table lists; every choice is cleared.
    ColumnRules rules(settings, state, notices);
    rules.listTables(db);

    // The genetics table and its block, names matched exactly.
    if (state.tableNames.contains(v.geneticsTable)) {
        // Selecting the table fills state.geneticsColumns, which positionOf then searches; a name
        // it does not find gives a negative position.
        rules.selectGeneticsTable(db, v.geneticsTable);
        auto pick = [&](GeneticsChoice choice, const QString& name) {
            rules.selectGeneticsColumn(choice,
                                       ColumnRules::positionOf(state.geneticsColumns, name));
        };
        pick(GeneticsChoice::UniqueId, v.uniqueIdColumn);
        pick(GeneticsChoice::Sex, v.sexColumn);
        rules.acceptLociText(v.lociCount);
        pick(GeneticsChoice::FirstLocus, v.firstLocusColumn);
        pick(GeneticsChoice::GenComments, v.genCommentsColumn);
        // Each switch goes through the rules before its column is picked, and the column is picked
        // only when the switch is on.
        rules.togglePop(v.usePopulation);
        if (v.usePopulation)
            pick(GeneticsChoice::Population, v.populationColumn);
        rules.toggleCohort(v.useCohort);
        if (v.useCohort)
            pick(GeneticsChoice::Cohort, v.cohortColumn);
        rules.toggleFlag(v.useFlag);
        if (v.useFlag)
            pick(GeneticsChoice::Flag, v.flagColumn);
    }

    // The genetics side must be complete before the matings side is read.
    if (!checkDbase(settings, DbaseCheck::Check))
        return Result::failed(QStringLiteral("The genetics table '%1' and its columns are not "
                                             "all found in the database.")
                                  .arg(v.geneticsTable));
    // The allele columns must be there, and be the ones that were mapped.
    const LocusColumns::Mapped loci = LocusColumns::mapped(db, settings);
    // A Result tests false when it failed; the failure is returned unchanged.
    if (!loci.result)
        return loci.result;
    // The mapped allele names are compared with those kept at save only when a folder is given;
    // importDbaseValues called without one skips this check.
    if (folder) {
        if (const Result same = LocusColumns::checkSaved(*folder, loci.names); !same)
            return same;
    }
    // Set before the matings side is read, so a task can still use the genetics mapping when the
    // matings table turns out to be missing.
    if (geneticsLoaded)
        *geneticsLoaded = true;

    // The matings table and its 19 columns, each through the type and duplicate rules.
    if (!state.tableNames.contains(v.matingsTable)) {
        // The load still fails, but the mode becomes CreateNew and the new-table entry is shown,
        // so the screen starts ready to create the table.
        settings.matingsTableMode = MatingsTableMode::CreateNew;
        state.newTableEntryShown = true;
        return Result::failed(
            QStringLiteral("The matings table '%1' is not in the database.").arg(v.matingsTable));
    }
    rules.selectMatingsTable(db, v.matingsTable);
    settings.matingsTableMode = MatingsTableMode::OpenExisting;
    state.newTableEntryShown = false;
    // Every column is passed to the rules, even one that was not found. The name of a missing
    // column is kept in matingsColumnsNotFound; a column that was found clears its entry.
    for (int i = 0; i < matingsColumnCount; ++i) {
        const QString& name = v.matingsColumns[size_t(i)];
        const int position = ColumnRules::positionOf(state.matingsColumns, name);
        rules.selectMatingsColumn(MatingsColumn(i), position);
        settings.matingsColumnsNotFound[size_t(i)] = position < 0 ? name : QString();
    }

    // "matings_nonopt" must be there with its columns, or be created now.
    if (!MatingsTables::checkMatingsNonopt(db, settings, notices, nonopt))
        return Result::failed(
            QStringLiteral("The table '%1' cannot be used.").arg(settings.matingsNonoptTable));
    // KeepOpen leaves the connection open for the task. The database also stays open after any
    // earlier failure.
    if (after == AfterLoad::Close)
        db.close();
    return Result::done();
}

// Hides the screen state while loading and restores its previous visibility on every path, because
// DatabaseError and std::exception are caught here and turned into a failed Result. Whatever
// loadValues set before the error stays in settings.
Result importValues(const DbaseFileValues& values, DatabaseSettings& settings,
                    DatabaseScreenState& state, MatingDatabase& db, NoticeSink& notices,
                    AfterLoad after, const SettingsFolder* folder,
                    MatingsTables::WhenMissing nonopt = MatingsTables::WhenMissing::Create,
                    bool* geneticsLoaded = nullptr) {
    const bool wasVisible = state.visible;
    state.visible = false;
    Result loaded;
    try {
        loaded =
            loadValues(values, settings, state, db, notices, after, nonopt, folder, geneticsLoaded);
    } catch (const DatabaseError& e) {
        // An engine error fails the load; what was loaded until then stays.
        loaded = Result::failed(e.report());
    } catch (const std::exception& e) {
        // what() is taken as text in the local 8-bit encoding.
        loaded = Result::failed(QString::fromLocal8Bit(e.what()));
    }
    state.visible = wasVisible;
    return loaded;
}

} // namespace

// Closes the database after a successful load and creates a missing nonopt table.
Result importDbaseValues(const DbaseFileValues& values, DatabaseSettings& settings,
                         DatabaseScreenState& state, MatingDatabase& db, NoticeSink& notices,
                         const SettingsFolder* folder) {
    return importValues(values, settings, state, db, notices, AfterLoad::Close, folder);
}

// A file that cannot be read fails with LineFile's error. A file that reads but has too few lines
// fails with an empty error; its values are then left at their defaults.
DbaseFileRead readDbaseFile(const SettingsFolder& folder) {
    const QString path = folder.filePath(SettingsFolder::dbaseSettingsFile);
    const LineFile::Lines file = LineFile::readValues(path);
    DbaseFileRead read;
    if (!file.ok)
        read.result = Result::failed(LineFile::unreadableText(path, file.error));
    else if (!DbaseFileValues::fromFileValues(file.lines, &read.values))
        read.result = Result::failed(LineFile::unreadableText(path, {}));
    else
        read.result = Result::done();
    return read;
}

// The file is checked before any database work, so a missing or damaged file changes nothing in
// settings.
Result importDbaseSettings(const SettingsFolder& folder, DatabaseSettings& settings,
                           DatabaseScreenState& state, MatingDatabase& db, NoticeSink& notices) {
    const DbaseFileRead read = readDbaseFile(folder);
    if (!read.result)
        return read.result;
    return importValues(read.values, settings, state, db, notices, AfterLoad::Close, &folder);
}

// Loads into a fresh DatabaseSettings and a state object no screen shows. Rule messages go to
// `notices` rather than to a prompter.
DbaseSettingsLoad loadDbaseSettings(const SettingsFolder& folder, MatingDatabase& db,
                                    NoticeSink& notices, MatingsTables::WhenMissing nonopt) {
    DbaseSettingsLoad load;
    const DbaseFileRead read = readDbaseFile(folder);
    if (!read.result) {
        load.result = read.result;
        return load;
    }
    // The column rules keep their working lists here; no screen shows them.
    DatabaseScreenState lists;
    load.result = importValues(read.values, load.settings, lists, db, notices, AfterLoad::KeepOpen,
                               &folder, nonopt, &load.geneticsLoaded);
    return load;
}

// Order matters: completeness check, optional table creation, nonopt table, role rights, allele
// columns, then the two files written together. Only after that are the fields kept as saved, and
// only then are the warning flags adjusted.
Outcome saveDbase(const SettingsFolder& folder, DatabaseSettings& settings,
                  DatabaseScreenState& state, MatingDatabase& db, Prompter& prompter,
                  LociWarningLink* flags) {
    if (const Result complete = checkDbase(settings, DbaseCheck::Save); !complete) {
        prompter.inform(QStringLiteral("Missing Data"), complete.error);
        return Outcome::NotDone;
    }

    // Every check and the table creation come first: the file and the saved copies change only
    // when all of them succeed, so that Cancel still puts back what was last saved.
    Outcome result = Outcome::Done;
    // The code from makeMatTable becomes the return value, so Confirmed (a table was replaced)
    // reaches the caller when every later step succeeds.
    if (settings.matingsTableMode == MatingsTableMode::CreateNew) {
        const MatingsTables::MakeResult made = MatingsTables::makeMatTable(db, settings, prompter);
        result = made.code;
        if (made.code == Outcome::NotDone) {
            if (made.focusNewTableEntry)
                state.focusRequest = DatabaseField{DatabaseField::Kind::NewMatingsTable};
            return Outcome::NotDone;
        }
        // The new name is appended only when the table list does not already hold it.
        if (made.appendToTableLists && !state.tableNames.contains(made.tableName))
            state.tableNames.append(made.tableName);
        state.newTableEntryShown = false;
        state.matingsSideEnabled = true;
        state.matingsColumns = made.columns;
        settings.matingsTable = made.tableName;
        // The n-th matings column onto the n-th created column, through the rules.
        ColumnRules rules(settings, state, prompter);
        for (int i = 0; i < matingsColumnCount; ++i)
            rules.selectMatingsColumn(MatingsColumn(i), i);
    }
    // On failure nothing has been written; the prompter has already been given any message.
    if (!MatingsTables::checkMatingsNonopt(db, settings, prompter))
        return Outcome::NotDone;
    // A role that could not record would be found out only after the animals were mated.
    try {
        // A returned text means the role lacks a right; its absence means every right is there.
        if (const auto lacking =
                DatabaseRights::missingText(db, settings, DatabaseRights::Use::Workstation)) {
            prompter.inform(QStringLiteral("Missing Database Rights"),
                            *lacking + QStringLiteral("\n\nThe settings were not saved."),
                            Prompter::Icon::Exclamation);
            return Outcome::NotDone;
        }
    } catch (const DatabaseError& e) {
        prompter.inform(QStringLiteral("Error"), e.report(), Prompter::Icon::Critical);
        return Outcome::NotDone;
    }

    // The allele columns mapped are kept with the settings, so that a later change of the
    // table is found before anything is paired on it.
    LocusColumns::Mapped alleleColumns;
    try {
        alleleColumns = LocusColumns::mapped(db, settings);
    } catch (const DatabaseError& e) {
        prompter.inform(QStringLiteral("Error"), e.report(), Prompter::Icon::Critical);
        return Outcome::NotDone;
    }
    // A failure of the allele mapping moves the focus to the number of loci.
    if (!alleleColumns.result) {
        prompter.inform(QStringLiteral("Input Error"), alleleColumns.result.error);
        state.focusRequest = DatabaseField{DatabaseField::Kind::Loci};
        return Outcome::NotDone;
    }
    const QString path = folder.filePath(SettingsFolder::dbaseSettingsFile);
    // The settings file and the allele column list are written as one set. On failure the reported
    // path is the one that failed, or the settings file when no path was named.
    if (const Result written = LineFile::writeLinesTogether(
            {{path, LineFile::encodeValues(DbaseFileValues::fromSettings(settings).toFileValues())},
             LocusColumns::fileLines(folder, alleleColumns.names)});
        !written) {
        LineFile::reportWriteFailure(prompter, written.path.isEmpty() ? path : written.path,
                                     written.error);
        return Outcome::NotDone;
    }
    // Only here do the fields become the saved copy; every earlier return leaves the last saved
    // copy in place.
    settings.keepSaved();

    if (flags) {
        // The typed loci count and the flag file's minimum are parsed separately, and when either
        // fails to parse nothing is lowered. For example, 12 loci against a minimum of 15 lowers
        // the minimum to 12.
        const auto loci = NumberText::parse(settings.lociCount);
        const auto minimum = NumberText::parse(flags->minLoci(), NumberText::Source::File);
        if (flags->minLociWarningOn() && loci && minimum && *loci < *minimum) {
            if (const Result lowered = flags->lowerMinLoci(settings.lociCount, folder); !lowered)
                LineFile::reportWriteFailure(
                    prompter, folder.filePath(SettingsFolder::flagSettingsFile), lowered.error);
        }
        // A warning kept while the database could not be opened is checked only now.
        flags->recheckMinLoci(prompter);
        // The cohorts-back setting is touched only while the percentile warning is on.
        if (flags->percentileWarningOn())
            flags->setCohortsBackEnabled(settings.useCohort);
    }
    return result;
}
