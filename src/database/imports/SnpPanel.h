#pragma once

#include "database/imports/TableImport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The calls of a marker panel as a SNP pipeline writes them: loci, for each locus its alleles as
// the file names them ("A", "G", "TTA"), and for each individual its ID, population and two allele
// numbers per locus (1 for the locus's first allele, 0 where the call is missing).
struct SnpPanel {
    struct Individual {
        QString id;
        QString population;
        std::vector<quint16> calls; // two per locus
        int line = 0;               // where the file holds it (0 for a binary file)
    };
    QStringList loci;
    QList<QStringList> alleles; // per locus
    QList<Individual> individuals;

    // Adds a locus without alleles.
    void addLocus(const QString& name);
    // The number of `allele` at `locus`, added when first seen.
    quint16 alleleNumber(int locus, const QString& allele);

    // The genetics table made of it: ID and Population (Text), Sex (Text) and Cohort (Long
    // Integer) left empty, LOCUS_1 and LOCUS_2 (Text, the alleles as the file names them) for each
    // locus, missing calls empty in both, and an empty Comments (Text) column, as the GenePop and
    // GenAlEx imports write it.
    QList<ColumnDef> columns() const;
    DbRow row(qsizetype individual) const;
};

// What a panel reader gives: the calls, or the line the file goes wrong on (1-based; 0 for the
// file as a whole) and what was expected there; `skipped` names the records left out.
struct SnpPanelRead {
    SnpPanel panel;
    int line = 0;
    QString problem;
    QStringList skipped;
    bool ok() const { return problem.isEmpty(); }

    static SnpPanelRead failed(int line, QString problem) {
        SnpPanelRead r;
        r.line = line;
        r.problem = std::move(problem);
        return r;
    }
};

// The layouts of SNP panels. Each becomes a SnpPanel; failures name the line.
namespace SnpPanelReader {

// A call of the wide layout: "AG", "A/G", "A:G" or "A G"; missing as "00", "0", "--", "NA",
// "./." or empty (an allele "0", "." or "-" makes the call missing). False when the cell is
// neither; `first` and `second` stay empty for a missing call.
bool parseCall(QStringView cell, QString& first, QString& second);

// Whether the CSV records (header first) hold a wide panel: an ID column first, then an optional
// Population column, then loci whose cells are all calls, one at least with a separator or a
// letter (so that a column of numbers is never taken for calls).
bool looksWide(const QList<QStringList>& records);
// Whether the second record names the alleles of a counts panel: empty ID (and Population)
// cells, "A/G" in every locus cell.
bool looksCounts(const QList<QStringList>& records);

// The wide layout: ID, an optional Population column (any letter case), one column per locus.
SnpPanelRead readWide(const QList<QStringList>& records, const QList<int>& lines);
// The counts layout: the same columns holding 0, 1 or 2 copies of the locus's second allele
// (missing: empty, "NA" or "-9"). The alleles come from the second record or, when `alleleLines`
// is given, from its "locus,allele1,allele2" lines.
SnpPanelRead readCounts(const QList<QStringList>& records, const QList<int>& lines,
                        const QList<QStringList>* alleleLines);
// PLINK's text .ped with its .map: family ID (the population), individual ID, father, mother,
// sex, phenotype, then two alleles per locus ("0" missing); map row i names column pair i.
SnpPanelRead readPed(const QString& pedText, const QString& mapText);
// A VCF or BCF file through htslib: samples as individuals, biallelic diploid GT (phased or not);
// records with more than two alleles are skipped and named in `skipped`.
SnpPanelRead readVcf(const QString& path);

} // namespace SnpPanelReader
