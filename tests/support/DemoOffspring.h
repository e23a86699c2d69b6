#pragma once

#include "database/engine/MatingDatabase.h"

#include <QFile>
#include <QList>
#include <QString>

#include <utility>

// Offspring of the demo database's first six recorded crosses (with at least ten loci typed in
// both parents), written as a CSV genotype file `ID,L01_1,L01_2,...`: at every locus the dam's
// first allele and the sire's second. Returns each offspring's dam and sire, in file order;
// empty when the file cannot be written.
inline QList<std::pair<QString, QString>> writeDemoOffspring(const QString& database,
                                                             const QString& path) {
    MatingDatabase db;
    db.open(database);
    const QString matings = db.tableNames().filter("matings", Qt::CaseInsensitive).first();
    const QList<DbRow> crosses =
        db.query("SELECT \"Dam\", \"Sire\" FROM " + db.quoteName(matings) + " ORDER BY \"Batch\"");
    QString csv = "ID";
    for (int l = 1; l <= 12; ++l)
        csv += QString(",L%1_1,L%1_2").arg(l, 2, 10, QChar('0'));
    csv += '\n';
    QList<std::pair<QString, QString>> parents;
    for (int c = 0; c < crosses.size() && parents.size() < 6; ++c) {
        const QString dam = crosses[c][0].toString();
        const QString sire = crosses[c][1].toString();
        auto genotype = [&](const QString& id) {
            return db.query("SELECT * FROM genetics WHERE \"ID\" = ?", {id}).first();
        };
        const DbRow d = genotype(dam), s = genotype(sire);
        QString line = QString("child%1").arg(parents.size());
        int typedLoci = 0;
        for (int l = 0; l < 12; ++l) {
            const QVariant a = d[4 + 2 * l], b = s[4 + 2 * l + 1];
            const bool typed =
                !a.isNull() && !b.isNull() && !d[5 + 2 * l].isNull() && !s[4 + 2 * l].isNull();
            typedLoci += typed;
            line += typed ? QString(",%1,%2").arg(a.toInt()).arg(b.toInt()) : QString(",,");
        }
        if (typedLoci < 10) // the demo holds animals without genotypes
            continue;
        csv += line + '\n';
        parents.append({dam, sire});
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv.toUtf8()) < 0)
        return {};
    return parents;
}
