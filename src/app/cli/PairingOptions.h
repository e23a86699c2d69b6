#pragma once

#include "pairing/RelatednessMetric.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

class MatingDesign;

// The options of the commands that pair animals (pair, propose): --design, --females, --males,
// --no-optimize and --metric, read by one set of rules. The IDs are in upper case, none empty,
// none twice and none on both sides, and their numbers fit the design as Proceed requires.
class PairingOptions {
public:
    // `metricHelp`: what --metric says of where the estimators' allele frequencies come from.
    explicit PairingOptions(const QString& metricHelp);

    void addTo(QCommandLineParser& parser) const;

    struct Values {
        const MatingDesign* design = nullptr;
        QStringList females;
        QStringList males;
        bool optimize = true;
        std::optional<RelatednessMetric> metric; // none: not given
    };
    // The problem with the options as one line, or nothing with `values` filled.
    std::optional<QString> read(const QCommandLineParser& parser, Values* values) const;

    // Refuses any positional argument, and checks that each of `required` is given.
    static std::optional<QString> checkGiven(const QCommandLineParser& parser,
                                             const QList<const QCommandLineOption*>& required);

    const QCommandLineOption design;
    const QCommandLineOption females;
    const QCommandLineOption males;
    const QCommandLineOption noOptimize;
    const QCommandLineOption metric;
};
