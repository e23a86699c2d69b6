// The genetics table the benchmarks work on, written once per size into a SQLite file, and the
// CPU time of the process.
#pragma once

#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"

#include <QRandomGenerator>
#include <QString>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <map>
#include <memory>

namespace bench {

using namespace Qt::StringLiterals;

constexpr int loci = 20;

inline QString alleleColumn(int locus, int k) {
    return u"L%1_%2"_s.arg(locus + 1, 2, 10, QLatin1Char('0')).arg(k + 1);
}

// A genetics table of `animals` animals of one population, two cohorts, 20 loci of 8 to 15
// alleles each with a few missing values.
struct GeneticsFile {
    QTemporaryDir dir;
    QString path;
    DatabaseSettings settings;

    explicit GeneticsFile(int animals) {
        path = dir.filePath(u"genetics.sqlite"_s);
        MatingDatabase db;
        db.open(path, MatingDatabase::OpenMode::CreateIfMissing);
        QList<ColumnDef> columns{
            {u"ID"_s, u"Text"_s}, {u"Population"_s, u"Text"_s}, {u"Cohort"_s, u"Long Integer"_s}};
        for (int l = 0; l < loci; ++l)
            for (int k = 0; k < 2; ++k)
                columns.append({alleleColumn(l, k), u"Long Integer"_s});
        db.createTable(u"genetics"_s, columns);
        QRandomGenerator random(20);
        DatabaseTransaction transaction(db);
        for (int a = 0; a < animals; ++a) {
            DbValues values{{u"ID"_s, u"A%1"_s.arg(a)},
                            {u"Population"_s, u"North Fork"_s},
                            {u"Cohort"_s, 2020 + a % 2}};
            for (int l = 0; l < loci; ++l) {
                const bool missing = random.bounded(40) == 0;
                for (int k = 0; k < 2; ++k) {
                    if (!missing)
                        values.append(
                            {alleleColumn(l, k), 100 + 2 * int(random.bounded(8 + l % 8))});
                }
            }
            db.addRecord(u"genetics"_s, values);
        }
        transaction.commit();

        settings.databasePath = path;
        settings.geneticsTable = u"genetics"_s;
        settings.uniqueIdColumn = {u"ID"_s, 0};
        settings.usePopulation = true;
        settings.populationColumn = {u"Population"_s, 1};
        settings.useCohort = true;
        settings.cohortColumn = {u"Cohort"_s, 2};
        settings.lociCount = QString::number(loci);
        settings.firstLocusColumn = {alleleColumn(0, 0), 3};
    }
};

inline GeneticsFile& fileOf(int animals) {
    static std::map<int, std::unique_ptr<GeneticsFile>> files;
    auto& f = files[animals];
    if (!f)
        f = std::make_unique<GeneticsFile>(animals);
    return *f;
}

// CPU seconds of every thread of the process so far: on a busy machine a better guide than the
// wall clock to what the calculation costs.
inline double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace bench
