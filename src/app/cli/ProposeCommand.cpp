/*
 * Runs the propose command, which pairs the given females and males as Proceed does and prints the
 * board rows as JSON. ProposeCommandLine joins --settings-dir, the shared PairingOptions and
 * --family-ids on one parser. parseOptions turns the parsed line into a ProposeRequest and numbers
 * the families 1, 2, ... when --family-ids is left out. runProposeCommand then opens a workspace
 * that needs matings, asks it for the proposal, prints its non-empty notices to `err` and writes
 * one JSON object to `out`, each string escaped by jsonString.
 */
#include "app/cli/CliCommands.h"
#include "app/cli/CommandLine.h"
#include "app/cli/CommandWorkspace.h"
#include "app/cli/PairingOptions.h"

#include "board/MatingBoard.h"
#include "database/settings/SettingsFolder.h"
#include "entry/ProceedAction.h"
#include "entry/ProceedInput.h"
#include "pairing/MatingDesign.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>

#include <optional>

using namespace Qt::StringLiterals;

// pairloom-cli propose: Proceed without a screen, on the configured database and warning
// settings, for planning a spawning day from a list of tags.

namespace {

// The command line of propose.
struct ProposeCommandLine {
    CommandLine line{u"propose"_s,
                     u"[--settings-dir DIR] --design DESIGN --females ID,... --males ID,... "
                     u"[--family-ids FAM,...] [--no-optimize] [--metric NAME]"_s,
                     u"Pairs the females and males named as Proceed does, on the configured "
                     u"database and warning settings, and prints the board rows as JSON."_s};
    // This option is registered by hand and read back through this member.
    QCommandLineOption settingsDir{u"settings-dir"_s, u"The folder of the settings files."_s,
                                   u"DIR"_s};
    // This text is appended to the --metric help.
    PairingOptions pairing{u"The estimators take their allele frequencies from the female's "
                           u"population, as Proceed does."_s};
    QCommandLineOption familyIds{u"family-ids"_s,
                                 u"A family ID for each female position (k per female), "
                                 u"separated by commas; 1, 2, ... when left out."_s,
                                 u"FAM,..."_s};

    ProposeCommandLine() {
        line.parser().addOption(settingsDir);
        pairing.addTo(line.parser());
        line.parser().addOption(familyIds);
    }
};

std::optional<QString> parseOptions(const ProposeCommandLine& cl,
                                    Workspace::ProposeRequest* request) {
    const QCommandLineParser& parser = cl.line.parser();
    PairingOptions::Values values;
    // PairingOptions::read handles stray words, the required options and the counts; its first
    // problem is passed on unchanged.
    if (auto problem = cl.pairing.read(parser, &values))
        return problem;
    // An empty --settings-dir is reported only after the pairing options pass.
    if (parser.isSet(cl.settingsDir) && parser.value(cl.settingsDir).isEmpty())
        return u"--settings-dir needs a folder"_s;
    request->design = values.design;
    request->females = values.females;
    request->males = values.males;
    request->optimize = values.optimize;
    // Without --metric, the request takes the default metric.
    request->metric = values.metric.value_or(RelatednessMetrics::defaultMetric);

    const MatingDesign& d = *values.design;
    const int positions = d.positions(int(values.females.size()));
    if (parser.isSet(cl.familyIds)) {
        // The values are split on commas and trimmed: "A, B," gives "A", "B" and "". If the design
        // needs three positions, the count passes and the empty ID is refused below.
        request->familyIds = parser.value(cl.familyIds).split(u',');
        for (QString& family : request->familyIds)
            family = family.trimmed();
        if (request->familyIds.size() != positions)
            return u"--family-ids: %1 females in the %2 design need %3 family IDs, not %4"_s
                .arg(values.females.size())
                .arg(d.name())
                .arg(positions)
                .arg(request->familyIds.size());
        if (request->familyIds.contains(QString()))
            return u"--family-ids: an empty family ID"_s;
    } else {
        // The default family IDs are "1" up to the number of positions.
        for (int p = 1; p <= positions; ++p)
            request->familyIds << QString::number(p);
    }
    return std::nullopt;
}

// Wraps the text in a one-element array, writes it compactly and strips the brackets, leaving a
// quoted, escaped JSON string: a"b becomes ["a\"b"], then "a\"b".
QString jsonString(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Only the row number is written bare; every other value goes through jsonString, so relatedness
// and optimized come out as JSON strings.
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
    // The top-level object holds the design, the average and the rows in order.
    return u"{\"design\": %1, \"average\": %2, \"rows\": [%3]}"_s.arg(
        jsonString(proposal.design), jsonString(proposal.average), rows.join(u", "_s));
}

} // namespace

int runProposeCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    ProposeCommandLine commandLine;
    const CommandLine& line = commandLine.line;
    if (const auto status = commandLine.line.parse(args, out, err))
        return *status;
    Workspace::ProposeRequest request;
    if (const auto problem = parseOptions(commandLine, &request))
        return line.refuse(err, *problem);
    // An empty --settings-dir was refused in parseOptions, so an empty value here means the option
    // was not given and the default folder is used.
    const QString dir = line.parser().value(commandLine.settingsDir);
    Workspace workspace(dir.isEmpty() ? SettingsFolder() : SettingsFolder(dir));
    // Unlike plan and parentage, this command needs the matings.
    if (const auto refused = openWorkspace(line, workspace, Workspace::Needs::Matings, err))
        return *refused;
    const auto proposal = workspace.propose(request);
    if (!proposal)
        return printRefusal(line, proposal.refusal(), err);
    // Each notice is collapsed to one line, and empty ones are skipped.
    for (const QString& notice : {proposal->thresholdsNotice, proposal->earlierMatingsNotice}) {
        if (!notice.isEmpty())
            err << "propose: " << notice.simplified() << Qt::endl;
    }
    // Qt::endl ends the JSON with a newline and flushes `out`.
    out << proposalJson(*proposal) << Qt::endl;
    return 0;
}
