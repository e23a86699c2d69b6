/*
 * Declares the five options shared by the pairing commands and turns a parsed command line into
 * Values. read stops at the first problem and returns it as one line of text, checking in this
 * order: stray words and missing required options, then the metric name, the design, the two ID
 * lists, IDs named on both sides, and last the counts the design allows. Values is filled as the
 * checks pass, so a caller that gets a problem back holds a partly filled Values and must not use
 * it.
 */
#include "app/cli/PairingOptions.h"

#include "app/cli/CommandLine.h"
#include "pairing/MatingDesign.h"

using namespace Qt::StringLiterals;

namespace {

// Joins a design's allowed counts for an error message; {1, 2} gives "1, 2".
QString countsText(const QList<int>& counts) {
    QStringList parts;
    for (int n : counts)
        parts << QString::number(n);
    return parts.join(u", "_s);
}

} // namespace

// `metricHelp` is appended to the fixed --metric text, which ends with a space so the caller's
// sentence follows on.
PairingOptions::PairingOptions(const QString& metricHelp)
    : design(u"design"_s,
             u"The mating design: \"1 to 1\", \"1 to 2\", \"2 to 2\", \"1 to 3\" or \"3 to 3\"."_s,
             u"DESIGN"_s)
    , females(u"females"_s, u"The females' IDs, separated by commas."_s, u"ID,..."_s)
    , males(u"males"_s, u"The males' IDs, separated by commas."_s, u"ID,..."_s)
    , noOptimize(u"no-optimize"_s, u"Keep the pairs as entered."_s)
    , metric(u"metric"_s,
             u"The relatedness metric: \"shared\" (Proportion of Shared Alleles, the default), "
             u"\"queller-goodnight\", \"lynch-ritland\", \"wang\" or \"ritland\"; the names of "
             u"the main screen work too. "_s +
                 metricHelp,
             u"NAME"_s) {}

// The parser must be given these options before it parses, or read finds none of them set.
void PairingOptions::addTo(QCommandLineParser& parser) const {
    parser.addOptions({design, females, males, noOptimize, metric});
}

std::optional<QString>
PairingOptions::checkGiven(const QCommandLineParser& parser,
                           const QList<const QCommandLineOption*>& required) {
    // Positional words are refused before any option is checked, and only the first one is named.
    if (!parser.positionalArguments().isEmpty())
        return u"unexpected argument \"%1\""_s.arg(parser.positionalArguments().first());
    // Options are checked in the order given, and the first missing one is named by its first
    // name, e.g. "--design is missing".
    for (const QCommandLineOption* o : required) {
        if (!parser.isSet(*o))
            return u"--%1 is missing"_s.arg(o->names().first());
    }
    return std::nullopt;
}

std::optional<QString> PairingOptions::read(const QCommandLineParser& parser,
                                            Values* values) const {
    if (auto missing = checkGiven(parser, {&design, &females, &males}))
        return missing;
    // This is set before the checks below that can fail.
    values->optimize = !parser.isSet(noOptimize);
    if (parser.isSet(metric)) {
        // The name is trimmed for the lookup, but the message quotes it as typed; without
        // --metric, `metric` stays empty.
        const auto named = RelatednessMetrics::byName(parser.value(metric).trimmed());
        if (!named)
            return RelatednessMetrics::unknownNameText(parser.value(metric));
        values->metric = *named;
    }
    // The count checks below dereference `design`, so this must succeed before them.
    if (auto unknown = readDesign(parser.value(design), &values->design))
        return unknown;
    if (auto p = readIdList(u"--females"_s, parser.value(females), &values->females))
        return p;
    if (auto p = readIdList(u"--males"_s, parser.value(males), &values->males))
        return p;
    // The first female also found among the males is reported.
    for (const QString& id : values->females) {
        if (values->males.contains(id))
            return u"%1 is listed as a female and as a male"_s.arg(id);
    }
    const MatingDesign& d = *values->design;
    const auto femaleCount = int(values->females.size());
    const auto maleCount = int(values->males.size());
    // With femaleCounts {1, 2} and three females, the text reads "the NAME design takes 1, 2
    // females, not 3"; the first arg fills %1 and %2, the second fills %3.
    if (!d.femaleCounts().contains(femaleCount))
        return u"the %1 design takes %2 females, not %3"_s
            .arg(d.name(), countsText(d.femaleCounts()))
            .arg(femaleCount);
    if (!d.maleCounts().contains(maleCount))
        return u"the %1 design takes %2 males, not %3"_s.arg(d.name(), countsText(d.maleCounts()))
            .arg(maleCount);
    // The design's own check has the last word, and an empty result means every check passed.
    return d.checkNumbers(femaleCount, maleCount);
}
