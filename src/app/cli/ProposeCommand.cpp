#include "app/cli/CliCommands.h"
#include "app/cli/CommandLine.h"
#include "app/cli/UnattendedPrompter.h"

#include "board/MatingBoard.h"
#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "database/settings/DatabaseSettingsFile.h"
#include "database/settings/SettingsFolder.h"
#include "entry/CandidateSlots.h"
#include "entry/Cohort.h"
#include "entry/CurrentIdLookup.h"
#include "entry/IdTemplates.h"
#include "entry/ProceedAction.h"
#include "entry/ProceedInput.h"
#include "pairing/MatingDesign.h"
#include "pairing/RelatednessMetric.h"
#include "ui/Prompter.h"
#include "warnings/FlagSettings.h"
#include "warnings/MetricSettings.h"
#include "warnings/PopulationThresholds.h"

#include <QCommandLineParser>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <optional>

using namespace Qt::StringLiterals;

// pairloom-cli propose: Proceed without a screen, on the configured database and warning
// settings, for planning a spawning day from a list of tags.

namespace {

struct Problem {
    QString message;
    int status = 2;
};

QString countsText(const QList<int>& counts) {
    QStringList parts;
    for (int n : counts)
        parts << QString::number(n);
    return parts.join(u", "_s);
}

struct ProposeOptions {
    QString settingsDir;
    const MatingDesign* design = nullptr;
    QStringList females;
    QStringList males;
    QStringList familyIds; // one per female position
    bool optimize = true;
    RelatednessMetric metric = RelatednessMetrics::defaultMetric;
};

// The command line of propose.
struct ProposeCommandLine {
    CommandLine line{u"propose"_s,
                     u"[--settings-dir DIR] --design DESIGN --females ID,... --males ID,... "
                     u"[--family-ids FAM,...] [--no-optimize] [--metric NAME]"_s,
                     u"Pairs the females and males named as Proceed does, on the configured "
                     u"database and warning settings, and prints the board rows as JSON."_s};
    QCommandLineOption settingsDir{u"settings-dir"_s, u"The folder of the settings files."_s,
                                   u"DIR"_s};
    QCommandLineOption design{u"design"_s,
                              u"The mating design: \"1 to 1\", \"1 to 2\", \"2 to 2\", "
                              u"\"1 to 3\" or \"3 to 3\"."_s,
                              u"DESIGN"_s};
    QCommandLineOption females{u"females"_s, u"The females' IDs, separated by commas."_s,
                               u"ID,..."_s};
    QCommandLineOption males{u"males"_s, u"The males' IDs, separated by commas."_s, u"ID,..."_s};
    QCommandLineOption familyIds{u"family-ids"_s,
                                 u"A family ID for each female position (k per female), "
                                 u"separated by commas; 1, 2, ... when left out."_s,
                                 u"FAM,..."_s};
    QCommandLineOption noOptimize{u"no-optimize"_s, u"Keep the pairs as entered."_s};
    QCommandLineOption metric{u"metric"_s,
                              u"The relatedness metric: \"shared\" (Proportion of Shared "
                              u"Alleles, the default), \"queller-goodnight\", \"lynch-ritland\", "
                              u"\"wang\" or \"ritland\"; the names of the main screen work too."_s,
                              u"NAME"_s};

    ProposeCommandLine() {
        line.parser().addOptions(
            {settingsDir, design, females, males, familyIds, noOptimize, metric});
    }
};

std::optional<Problem> parseOptions(ProposeCommandLine& cl, ProposeOptions* options) {
    const QCommandLineParser& parser = cl.line.parser();
    const QCommandLineOption& settingsDir = cl.settingsDir;
    const QCommandLineOption& design = cl.design;
    const QCommandLineOption& females = cl.females;
    const QCommandLineOption& males = cl.males;
    const QCommandLineOption& familyIds = cl.familyIds;
    const QCommandLineOption& noOptimize = cl.noOptimize;
    if (!parser.positionalArguments().isEmpty())
        return Problem{u"unexpected argument \"%1\""_s.arg(parser.positionalArguments().first())};
    for (const QCommandLineOption* o : {&design, &females, &males}) {
        if (!parser.isSet(*o))
            return Problem{u"--%1 is missing"_s.arg(o->names().first())};
    }
    if (parser.isSet(settingsDir) && parser.value(settingsDir).isEmpty())
        return Problem{u"--settings-dir needs a folder"_s};
    options->settingsDir = parser.value(settingsDir);
    options->optimize = !parser.isSet(noOptimize);
    if (parser.isSet(cl.metric)) {
        const auto metric = RelatednessMetrics::byName(parser.value(cl.metric).trimmed());
        if (!metric)
            return Problem{RelatednessMetrics::unknownNameText(parser.value(cl.metric))};
        options->metric = *metric;
    }

    options->design = MatingDesign::byName(parser.value(design));
    if (!options->design) {
        QStringList names;
        for (int i = 0; i < MatingDesign::count; ++i)
            names << u'"' + MatingDesign::byIndex(i).name() + u'"';
        return Problem{u"unknown design \"%1\"; the designs are %2"_s.arg(parser.value(design),
                                                                          names.join(u", "_s))};
    }
    if (auto p = readIdList(u"--females"_s, parser.value(females), &options->females))
        return Problem{*p};
    if (auto p = readIdList(u"--males"_s, parser.value(males), &options->males))
        return Problem{*p};
    for (const QString& id : options->females) {
        if (options->males.contains(id))
            return Problem{u"%1 is listed as a female and as a male"_s.arg(id)};
    }

    const MatingDesign& d = *options->design;
    const auto femaleCount = int(options->females.size());
    const auto maleCount = int(options->males.size());
    if (!d.femaleCounts().contains(femaleCount))
        return Problem{
            u"the %1 design takes %2 females, not %3"_s.arg(d.name(), countsText(d.femaleCounts()))
                .arg(femaleCount)};
    if (!d.maleCounts().contains(maleCount))
        return Problem{
            u"the %1 design takes %2 males, not %3"_s.arg(d.name(), countsText(d.maleCounts()))
                .arg(maleCount)};
    if (const auto message = d.checkNumbers(femaleCount, maleCount))
        return Problem{*message};

    const int positions = d.positions(femaleCount);
    if (parser.isSet(familyIds)) {
        options->familyIds = parser.value(familyIds).split(u',');
        for (QString& family : options->familyIds)
            family = family.trimmed();
        if (options->familyIds.size() != positions)
            return Problem{u"--family-ids: %1 females in the %2 design need %3 family IDs, not %4"_s
                               .arg(femaleCount)
                               .arg(d.name())
                               .arg(positions)
                               .arg(options->familyIds.size())};
        if (options->familyIds.contains(QString()))
            return Problem{u"--family-ids: an empty family ID"_s};
    } else {
        for (int p = 1; p <= positions; ++p)
            options->familyIds << QString::number(p);
    }
    return std::nullopt;
}

// The settings files, read as the program reads them at start-up.
struct LoadedSettings {
    DatabaseSettings database;
    std::unique_ptr<FlagSettings> flags;
    PopulationThresholds popRelVals;
};

std::optional<Problem> loadSettings(const SettingsFolder& folder, MatingDatabase& db,
                                    LoadedSettings* loaded, UnattendedPrompter& prompter) {
    const auto where = [&](const QString& file) {
        return QDir::toNativeSeparators(folder.filePath(file));
    };
    if (!folder.fileExists(SettingsFolder::dbaseSettingsFile))
        return Problem{
            u"no database settings: %1 is missing"_s.arg(where(SettingsFolder::dbaseSettingsFile))};
    DbaseSettingsLoad load = loadDbaseSettings(folder, db, prompter);
    loaded->database = std::move(load.settings);
    if (const Result& read = load.result; !read) {
        const QString cause = read.error.isEmpty() ? prompter.lastMessage() : read.error;
        return Problem{u"the database settings in %1 could not be loaded%2"_s.arg(
            where(SettingsFolder::dbaseSettingsFile),
            cause.isEmpty() ? QString() : u" (%1)"_s.arg(cause))};
    }
    loaded->flags = std::make_unique<FlagSettings>(loaded->database);
    if (!folder.fileExists(SettingsFolder::flagSettingsFile) ||
        !loaded->flags->importFlagSettings(folder, prompter))
        return Problem{u"no warning settings: %1 is missing or damaged"_s.arg(
            where(SettingsFolder::flagSettingsFile))};
    const bool thresholdsRead = folder.fileExists(SettingsFolder::percSettingsFile) &&
                                loaded->flags->importPercSettings(folder, loaded->popRelVals);
    if (loaded->flags->percentileWarningOn() && !thresholdsRead)
        return Problem{u"the percentile warning is on but %1 is missing or damaged"_s.arg(
            where(SettingsFolder::percSettingsFile))};
    return std::nullopt;
}

// The candidates placed as the Individual Input screen places them: the record read as the
// current-individual area reads it, then Add Current ID into the next open position or slot.
// The cohort the screen would refuse, or nothing.
std::optional<QString> placeCandidates(const MatingDatabase& db, const DatabaseSettings& s,
                                       const ProposeOptions& options, CandidateSlots* candidates) {
    const MatingDesign& design = *options.design;
    candidates->prepare(MatingBoard(), design, int(options.females.size()),
                        int(options.males.size()));
    IdTemplates noTemplate;
    UnattendedPrompter unasked; // no question comes: the IDs are distinct and no template is on
    auto place = [&](const QString& id, const QString& sex) -> std::optional<QString> {
        const GeneticsRecord record = readGeneticsRecord(db, s, id);
        if (candidates->addCurrentId(id, sex, populationText(s, record), cohortText(s, record),
                                     noTemplate, unasked) == AddOutcome::BadCohort)
            return id + u": "_s + Cohort::invalidText();
        return std::nullopt;
    };
    for (const QString& id : options.females) {
        if (auto bad = place(id, u"Female"_s))
            return bad;
    }
    for (const QString& id : options.males) {
        if (auto bad = place(id, u"Male"_s))
            return bad;
    }
    for (int p = 0; p < candidates->positionsInUse(); ++p)
        candidates->setFamilyId(p, options.familyIds.at(p));
    return std::nullopt;
}

QString jsonString(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString proposalJson(const ProceedProposal& proposal) {
    QStringList rows;
    for (const ProposedRow& r : proposal.rows) {
        QStringList warnings;
        for (const QString& w : r.warnings)
            warnings << jsonString(w);
        const BoardRow& v = r.values;
        rows << u"{\"row\": %1, \"family\": %2, \"female\": %3, \"male\": %4, \"relatedness\": "
                u"%5, \"natural_female\": %6, \"natural_male\": %7, \"natural_relatedness\": %8, "
                u"\"optimized\": %9, \"warnings\": [%10]}"_s.arg(
                    QString::number(r.row), jsonString(v.familyId), jsonString(v.shown.femaleId),
                    jsonString(v.shown.maleId), jsonString(v.shown.relatedness),
                    jsonString(v.natural.femaleId), jsonString(v.natural.maleId),
                    jsonString(v.natural.relatedness), jsonString(v.optimized),
                    warnings.join(u", "_s));
    }
    return u"{\"design\": %1, \"average\": %2, \"rows\": [%3]}"_s.arg(
        jsonString(proposal.design), jsonString(proposal.average), rows.join(u", "_s));
}

} // namespace

int runProposeCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    ProposeCommandLine commandLine;
    if (const auto status = commandLine.line.parse(args, out, err))
        return *status;
    ProposeOptions options;
    if (const auto p = parseOptions(commandLine, &options)) {
        err << "propose: " << p->message << Qt::endl;
        return p->status;
    }
    const SettingsFolder folder =
        options.settingsDir.isEmpty() ? SettingsFolder() : SettingsFolder(options.settingsDir);
    UnattendedPrompter prompter;
    // One connection: the settings are matched on it, and the proposal reads through it.
    MatingDatabase db;
    LoadedSettings loaded;
    if (const auto p = loadSettings(folder, db, &loaded, prompter)) {
        err << "propose: " << p->message << Qt::endl;
        return p->status;
    }

    try {
        CandidateSlots candidates;
        if (const auto bad = placeCandidates(db, loaded.database, options, &candidates)) {
            err << "propose: " << *bad << Qt::endl;
            return 1;
        }
        ProceedInput input =
            candidates.toProceedInput(*options.design, int(options.females.size()),
                                      int(options.males.size()), options.optimize, QString());
        input.metric = options.metric;
        input.thresholdsMetric = MetricSettings::read(folder).thresholdsMetric;

        if (const auto stop = ProceedAction::check(input)) {
            err << "propose: " << (stop->title + u": "_s + stop->text).simplified() << Qt::endl;
            return 2;
        }
        const ProceedAction action(db, loaded.database, *loaded.flags, loaded.popRelVals,
                                   PairWarnings::Style::Portable);
        const MatingBoard board;
        const ProceedProposal proposal = action.propose(input, board);
        for (const QString& notice : {proposal.thresholdsNotice, proposal.earlierMatingsNotice}) {
            if (!notice.isEmpty())
                err << "propose: " << notice.simplified() << Qt::endl;
        }
        out << proposalJson(proposal) << Qt::endl;
        return 0;
    } catch (const DatabaseError& e) {
        err << "propose: " << e.report().simplified() << Qt::endl;
    } catch (const std::exception& e) {
        err << "propose: " << QString::fromUtf8(e.what()) << Qt::endl;
    }
    return 1;
}
