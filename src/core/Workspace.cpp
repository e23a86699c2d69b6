/*
 * Runs the program's tasks against one settings folder and one database connection kept for the
 * workspace's whole life. open() comes first: it reads the database settings file, opens the
 * database it names, and loads m_settings, which every later task reads. Each task returns its
 * value, or a Refusal: BadInput for a bad request or bad settings, Failure for a DatabaseError
 * (and, in propose(), for any standard exception). propose() loads the warning settings once into
 * m_flags and m_thresholds. thresholds() and planSpawnDay() read their own fresh copies instead.
 */
#include "core/Workspace.h"

#include "board/BatchReport.h"
#include "board/MatingBoard.h"
#include "board/ReportDocument.h"
#include "database/settings/DatabaseSettingsFile.h"
#include "database/settings/MatingsTables.h"
#include "entry/CandidateSlots.h"
#include "entry/Cohort.h"
#include "entry/CurrentIdLookup.h"
#include "files/LineFile.h"
#include "pairing/MatingDesign.h"
#include "ui/Notices.h"
#include "warnings/FlagSettings.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// The path with the platform's own separators, as the operator reads it in messages.
QString shownPath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The error report is collapsed onto one line, with runs of whitespace reduced to single spaces.
Refusal databaseFailure(const DatabaseError& e) {
    return Refusal::failure(e.report().simplified());
}

} // namespace

Workspace::Workspace(SettingsFolder folder)
    : m_folder(std::move(folder)) {}

Workspace::~Workspace() = default;

QString Workspace::settingsFilePath(const QString& file) const {
    return shownPath(m_folder.filePath(file));
}

std::optional<Refusal> Workspace::open(Needs needs) {
    const QString settingsFile = settingsFilePath(SettingsFolder::dbaseSettingsFile);
    // Every settings fault names the folder and gives the cause on one line, with the database
    // settings file as the file at fault.
    const auto settingsFault = [&](const QString& cause) {
        return Refusal::badInput(u"the database settings in %1 are missing or incomplete: %2"_s.arg(
                                     shownPath(m_folder.path()), cause.simplified()),
                                 settingsFile);
    };
    const DbaseFileRead read = readDbaseFile(m_folder);
    if (!read.result)
        return settingsFault(read.result.error);

    // A database that cannot be opened is the database's fault, not the settings'.
    const QString location = read.values.databasePath;
    // A location that is neither a PostgreSQL location nor an existing file is not opened here, so
    // no database fault arises from it; what happens next is up to the settings load.
    if (MatingDatabase::isPostgresLocation(location) || QFileInfo(location).isFile()) {
        try {
            m_db.open(location);
        } catch (const DatabaseError& e) {
            return databaseFailure(e);
        }
    }

    NoticeList notices;
    DbaseSettingsLoad load =
        loadDbaseSettings(m_folder, m_db, notices, MatingsTables::WhenMissing::Leave);
    // The settings are kept even when the load fails, so a Genetics task can still run once the
    // genetics side has loaded.
    m_settings = std::move(load.settings);
    if (load.result)
        return std::nullopt;
    // The genetics side is all that some tasks read.
    if (needs == Needs::Genetics && load.geneticsLoaded)
        return std::nullopt;
    // The loader's own error takes priority; when it gave none, the first collected notice becomes
    // the cause.
    const QString cause = load.result.error.isEmpty() ? notices.firstText() : load.result.error;
    return settingsFault(cause);
}

TaskResult<RelatednessDistribution::Result> Workspace::thresholds(const ThresholdRequest& request) {
    FlagSettings flags(m_settings);
    NoticeList notices;
    const bool flagsRead = flags.importFlagSettings(m_folder, notices).ok;
    // A value given in the request wins; otherwise the value from the warning settings is used.
    const QString maxPerc = request.maxPerc.value_or(flags.values().maxPerc);
    const QString cohortsBack = request.cohortsBack.value_or(flags.values().cohortsBack);
    // A percentile passed as an empty text is not caught here; it goes on to firstInvalid() below.
    if (!request.maxPerc && maxPerc.isEmpty())
        return Refusal::badInput(
            flagsRead ? u"the warning settings hold no Maximum Percentile: give --percentile"_s
                      : u"no warning settings: give --percentile"_s,
            settingsFilePath(SettingsFolder::flagSettingsFile), u"Maximum Percentile"_s);
    // The first check covers the percentile alone, with cohorts not checked, so its refusal can
    // name Maximum Percentile.
    if (ThresholdInputs::firstInvalid(maxPerc, QString(), false))
        return Refusal::badInput(u"the percentile must be a number from 0 to 100"_s, {},
                                 u"Maximum Percentile"_s);
    if (m_settings.useCohort && !request.cohortsBack && cohortsBack.isEmpty())
        return Refusal::badInput(
            u"the warning settings hold no Cohorts to go Back: give --cohorts-back"_s,
            settingsFilePath(SettingsFolder::flagSettingsFile), u"Cohorts to go Back"_s);
    // Cohorts to go Back given for a table without cohorts is still checked.
    const bool cohortsChecked = m_settings.useCohort || request.cohortsBack.has_value();
    // This second check repeats the percentile test that has already passed, so any hit here is
    // put down to Cohorts to go Back.
    if (ThresholdInputs::firstInvalid(maxPerc, cohortsBack, cohortsChecked))
        return Refusal::badInput(u"Cohorts to go Back must be a whole number of 0 or more"_s, {},
                                 u"Cohorts to go Back"_s);
    try {
        return RelatednessDistribution::calculate(m_settings, request.metric, maxPerc, cohortsBack);
    } catch (const DatabaseError& e) {
        return databaseFailure(e);
    }
}

std::optional<Refusal> Workspace::saveThresholds(const PopulationThresholds& thresholds,
                                                 RelatednessMetric metric) {
    // When writing fails, the refusal names the file that could not be written, both in its text
    // and as the file at fault.
    if (const Result written = LineFile::writeLinesTogether(
            MetricSettings::thresholdFiles(m_folder, thresholds, metric));
        !written)
        return Refusal::failure(u"%1 could not be written: %2"_s.arg(written.path, written.error),
                                written.path);
    return std::nullopt;
}

TaskResult<GeneticSummary::Groups> Workspace::summarize(RelatednessMetric metric) {
    try {
        return GeneticSummary::calculate(m_settings, metric);
    } catch (const DatabaseError& e) {
        return databaseFailure(e);
    }
}

TaskResult<QList<GeneticSummary::SeasonRow>> Workspace::seasons() {
    // Seasons need a named matings table, and this is checked before the database is touched.
    if (m_settings.matingsTable.isEmpty())
        return Refusal::badInput(
            u"the database settings in %1 name no matings table"_s.arg(shownPath(m_folder.path())),
            settingsFilePath(SettingsFolder::dbaseSettingsFile));
    try {
        return GeneticSummary::seasons(m_db, m_settings);
    } catch (const DatabaseError& e) {
        return databaseFailure(e);
    }
}

TaskResult<QList<GeneticSummary::EffectiveSizeRow>> Workspace::effectiveSizes(double cutOff) {
    try {
        return GeneticSummary::calculateEffectiveSizes(m_settings, cutOff);
    } catch (const DatabaseError& e) {
        return databaseFailure(e);
    }
}

TaskResult<ReportDocument> Workspace::report(std::optional<qint64> batch) {
    try {
        // With no batch given, the first summary that batches() lists is used. An empty list is
        // refused before any report is built.
        if (!batch) {
            const QList<BatchSummary> batches = BatchReport::batches(m_db, m_settings);
            if (batches.isEmpty())
                return Refusal::badInput(
                    u"no batch is recorded in the table '%1'"_s.arg(m_settings.matingsTable));
            batch = batches.first().batch;
        }
        auto report = BatchReport::build(m_db, m_settings, *batch);
        // An empty result from build() is refused, and the refusal names both the batch number and
        // the table.
        if (!report)
            return Refusal::badInput(
                u"batch %1 is not recorded in the table '%2'"_s.arg(*batch).arg(
                    m_settings.matingsTable));
        return std::move(*report);
    } catch (const DatabaseError& e) {
        return databaseFailure(e);
    }
}

std::optional<Refusal> Workspace::loadWarnings() {
    // Loaded once only. Later calls reuse m_flags and m_thresholds without reading the files
    // again, so edits to them in the folder are not seen by this workspace.
    if (m_flags)
        return std::nullopt;
    auto flags = std::make_unique<FlagSettings>(m_settings);
    NoticeList notices;
    // The flag settings file is always required; the percentile settings file is required only
    // when the percentile warning is on.
    if (!m_folder.fileExists(SettingsFolder::flagSettingsFile) ||
        !flags->importFlagSettings(m_folder, notices))
        return Refusal::badInput(u"no warning settings: %1 is missing or damaged"_s.arg(
                                     settingsFilePath(SettingsFolder::flagSettingsFile)),
                                 settingsFilePath(SettingsFolder::flagSettingsFile));
    const bool thresholdsRead = m_folder.fileExists(SettingsFolder::percSettingsFile) &&
                                flags->importPercSettings(m_folder, m_thresholds);
    if (flags->percentileWarningOn() && !thresholdsRead)
        return Refusal::badInput(u"the percentile warning is on but %1 is missing or damaged"_s.arg(
                                     settingsFilePath(SettingsFolder::percSettingsFile)),
                                 settingsFilePath(SettingsFolder::percSettingsFile));
    // m_flags is set only after both checks pass, so a refused load leaves it null and the next
    // call tries again.
    m_flags = std::move(flags);
    return std::nullopt;
}

TaskResult<ProceedProposal> Workspace::propose(const ProposeRequest& request) {
    if (auto refused = loadWarnings())
        return *refused;
    const MatingDesign& design = *request.design;
    const int females = int(request.females.size());
    const int males = int(request.males.size());
    try {
        // The animals placed as the Individual Input screen places them: the record read as
        // the current-individual area reads it, then into the next open position or slot.
        CandidateSlots candidates;
        candidates.prepare(MatingBoard(), design, females, males);
        // Every animal must be in the genetics table, on the side its recorded sex says.
        QList<GeneticsRecord> records;
        QStringList unknown;
        QStringList wrongSide;
        const auto read = [&](const QStringList& ids, const QString& otherSex) {
            for (const QString& id : ids) {
                // One record is read per id, females first and then males. place() below uses the
                // records in that same order through next, so reordering either pair of loops
                // would match an id with another animal's record.
                records << readGeneticsRecord(m_db, m_settings, id);
                if (records.last().records == 0)
                    unknown << id;
                else if (sexDisplay(records.last().cell(m_settings.sexColumn.name)) == otherSex)
                    wrongSide << u"%1 is recorded as %2"_s.arg(id, otherSex.toLower());
            }
        };
        read(request.females, u"Male"_s);
        read(request.males, u"Female"_s);
        // Every id is read before anything is refused, so one refusal lists all unknown ids.
        // Unknown ids are reported ahead of any on the wrong side.
        if (!unknown.isEmpty())
            return Refusal::badInput(u"not in the genetics table '%1': %2"_s.arg(
                m_settings.geneticsTable, unknown.join(u", "_s)));
        if (!wrongSide.isEmpty())
            return Refusal::badInput(wrongSide.join(u"; "_s));

        NoticeList notices;
        qsizetype next = 0;
        const auto place = [&](const QString& id, bool isMale) -> std::optional<Refusal> {
            const GeneticsRecord& record = records.at(next++);
            const auto cohort = Cohort::forSlot(cohortText(m_settings, record));
            if (!cohort)
                return Refusal::failure(id + u": "_s + Cohort::invalidText());
            candidates.placeId(id.toUpper(), isMale, populationText(m_settings, record), *cohort,
                               notices);
            return std::nullopt;
        };
        for (const QString& id : request.females)
            if (auto refused = place(id, false))
                return *refused;
        for (const QString& id : request.males)
            if (auto refused = place(id, true))
                return *refused;
        // familyIds.at(p) is read for each position in use, so the request must hold at least that
        // many family ids.
        for (int p = 0; p < candidates.positionsInUse(); ++p)
            candidates.setFamilyId(p, request.familyIds.at(p));

        const ProceedInput input = candidates.toProceedInput(
            design, females, males, request.optimize, QString(), request.metric, m_folder);
        // When check() stops the proceed, its title and text are joined into one BadInput message.
        if (const auto stop = ProceedAction::check(input))
            return Refusal::badInput(stop->title + u": "_s + stop->text);
        const ProceedAction action(m_db, m_settings, *m_flags, m_thresholds,
                                   PairWarnings::Style::Portable);
        return action.propose(input, MatingBoard());
    } catch (const DatabaseError& e) {
        return databaseFailure(e);
    } catch (const std::exception& e) {
        return Refusal::failure(QString::fromUtf8(e.what()));
    }
}

TaskResult<SpawnDayPlan> Workspace::planSpawnDay(SpawnDayRequest request) {
    FlagSettings flags(m_settings);
    PopulationThresholds thresholds;
    NoticeList notices;
    // A missing warning file leaves the defaults in place, and the outcome of each import is not
    // checked.
    if (m_folder.fileExists(SettingsFolder::flagSettingsFile))
        flags.importFlagSettings(m_folder, notices);
    if (m_folder.fileExists(SettingsFolder::percSettingsFile))
        flags.importPercSettings(m_folder, thresholds);
    // The thresholds' metric always comes from metrics(), replacing whatever the request carried.
    request.thresholdsMetric = metrics().thresholdsMetric;
    try {
        const SpawnDayPlanner planner(m_db, m_settings, flags, thresholds,
                                      PairWarnings::Style::Portable);
        // A refusal from the planner keeps only its message and becomes BadInput.
        if (const auto refusal = planner.check(request))
            return Refusal::badInput(refusal->message);
        return planner.plan(request);
    } catch (const DatabaseError& e) {
        return databaseFailure(e);
    }
}
