#pragma once

#include "database/imports/GenotypeImport.h"
#include "pairing/ParentageEngine.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class DatabaseSettings;
class MatingDatabase;

// Parentage against the recorded matings: which recorded cross each genotyped offspring came
// from, read from the database of the settings and an offspring file or table. The answers and
// refusals are the same for pairloom-cli parentage and the Parentage screen.
namespace Parentage {

// Which recorded crosses count: all, one batch or one season (the year of the recorded date).
struct Limits {
    std::optional<double> batch;
    std::optional<int> season;
};

// The genetics table as a panel, and the recorded crosses of the chosen batches.
struct Broodstock {
    std::unique_ptr<ParentagePanel> panel;
    std::vector<ParentageCross> recorded;
    QStringList notices; // recorded parents missing from the genetics table, one line each
    QString refusal;     // why nothing can be checked; empty when it can
};

// Database failures throw DatabaseError.
Broodstock readBroodstock(MatingDatabase& db, const DatabaseSettings& settings,
                          const Limits& limits, bool allParents);

// One offspring row: its ID and its alleles in the panel's locus order.
struct Offspring {
    QString id;
    std::vector<AlleleValue> alleles;
};

// Where the offspring come from, read one row at a time.
struct OffspringSource {
    QString path;  // a genotype file, or
    QString table; // a table of the database
    std::optional<GenotypeImport::Format> format;
};

// How the offspring's loci were matched to the panel's, or why they cannot be.
struct LocusMatch {
    std::vector<int> panelLocus; // per offspring locus, the panel's; -1 when it has none
    QString warning;             // matched by position
    QString refusal;
};
LocusMatch matchLoci(const QStringList& offspringLoci, const QStringList& panelLoci);

// Called with each offspring, in the source's order; returns false to stop.
using OffspringVisitor = std::function<bool(Offspring&&)>;
// Reads `source`, matching its loci to `panelLoci`. Returns the refusal (empty after a
// complete read); `warning` receives a position match's warning before the first row.
// Database failures throw DatabaseError.
QString readOffspring(const OffspringSource& source, MatingDatabase* db,
                      const QStringList& panelLoci, const OffspringVisitor& visit,
                      QString* warning);

struct Row {
    QString offspring;
    ParentageAssignment assignment;
};

// Runs the engine over the offspring, on `threads` threads (0: one per core), keeping only the
// answers. `progress` gets the offspring done so far; false cancels.
struct Run {
    QList<Row> rows;
    QString refusal;
    QString warning;
    bool cancelled = false;
};
Run run(const ParentageEngine& engine, const OffspringSource& source, MatingDatabase* db,
        const std::function<bool(qint64 done)>& progress = {}, int threads = 0);

// The CSV header and one row, ended by "\n"; a row's fields as the CSV holds them, unquoted.
QString csvHeader();
QStringList fields(const Row& row, const ParentagePanel& panel);
QString csvRow(const Row& row, const ParentagePanel& panel);
QString csv(const QList<Row>& rows, const ParentagePanel& panel);

// Offspring assigned per recorded family, and each season's breeders.
struct FamilyCount {
    ParentageCross cross;
    int offspring = 0;
};
struct SeasonCount {
    std::optional<int> season;
    int families = 0;
    int dams = 0;
    int sires = 0;
    int offspring = 0;
    std::optional<double> nbRealized; // from the family sizes found
    std::optional<double> nbRecorded; // from the recorded families
};
struct Summary {
    QList<FamilyCount> families;
    QList<SeasonCount> seasons;
};
// Offspring count for the cross they are assigned to with the status "recorded".
Summary summarise(const QList<Row>& rows, const ParentageEngine& engine);
QString summaryCsv(const Summary& summary, const ParentagePanel& panel);

// The table the results are saved to.
inline constexpr char16_t tableName[] = u"parentage";
// Replaces the table "parentage" with the rows, in one transaction: one row per offspring.
// Database failures throw DatabaseError.
void save(MatingDatabase& db, const QList<Row>& rows, const ParentagePanel& panel);

} // namespace Parentage
