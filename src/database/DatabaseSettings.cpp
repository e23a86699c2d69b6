/*
 * Maps each MatingsColumn to three fixed names: a caption, a control name and the column name used
 * when the matings table is created. It also derives the short database name shown for a location,
 * and reopens a MatingDatabase from settings.
 */
#include "database/DatabaseSettings.h"

#include "database/MatingDatabase.h"

#include <QUrl>

#include <algorithm>

namespace {

struct MatingsColumnNames {
    const char* caption;
    const char* control;
    const char* created;
};

// Rows are indexed by the MatingsColumn value, so their order must follow that enum. Dam and sire
// rows share captions such as "ID", so only the control and created names tell them apart.
constexpr MatingsColumnNames matingsColumnNames[matingsColumnCount] = {
    {"Batch", "cmbBatch", "Batch"},
    {"Family ID", "cmbFamID", "Family"},
    {"ID", "cmbDamID", "Dam"},
    {"Population", "cmbDamPop", "Dam_Pop"},
    {"Cohort", "cmbDamCohort", "Dam_Cohort"},
    {"Scored Loci", "cmbDamLoci", "Dam_Scored_Loci"},
    {"Released", "cmbDamReleased", "Dam_Released"},
    {"ID", "cmbSireID", "Sire"},
    {"Population", "cmbSirePop", "Sire_Pop"},
    {"Cohort", "cmbSireCohort", "Sire_Cohort"},
    {"Scored Loci", "cmbSireLoci", "Sire_Scored_Loci"},
    {"Released", "cmbSireReleased", "Sire_Released"},
    {"Metric", "cmbMetric", "Metric"},
    {"Relatedness", "cmbRelatedness", "Relatedness"},
    {"Mating Design", "cmbMatDes", "Mating_Design"},
    {"Optimized", "cmbOptimized", "Optimized"},
    {"Date", "cmbDate", "Date"},
    {"Time", "cmbTime", "Time"},
    {"Comments", "cmbComments", "Comments"},
};

const MatingsColumnNames& namesOf(MatingsColumn c) {
    return matingsColumnNames[size_t(c)];
}

} // namespace

QString DatabaseSettingsFields::databaseFileName() const {
    if (MatingDatabase::isPostgresLocation(databasePath)) {
        const QUrl url(databasePath);
        // The path without its leading slash, then @ and the host: a path /herd on host dbhost
        // gives "herd@dbhost".
        return url.path(QUrl::FullyDecoded).mid(1) + QLatin1Char('@') + url.host();
    }
    // Either slash counts as a separator. With none, lastIndexOf gives -1 and the whole path is
    // returned.
    const qsizetype slash = std::max(databasePath.lastIndexOf(QLatin1Char('/')),
                                     databasePath.lastIndexOf(QLatin1Char('\\')));
    return databasePath.mid(slash + 1);
}

QString DatabaseSettings::matingsColumnCaption(MatingsColumn c) {
    return QString::fromLatin1(namesOf(c).caption);
}

QString DatabaseSettings::matingsColumnControl(MatingsColumn c) {
    return QString::fromLatin1(namesOf(c).control);
}

QString DatabaseSettings::createdMatingsColumnName(MatingsColumn c) {
    return QString::fromLatin1(namesOf(c).created);
}

// Closes first, so after a failure the database stays closed. The open error is returned rather
// than thrown.
std::optional<DatabaseError> setDBase(MatingDatabase& db, const DatabaseSettings& settings) {
    db.close();
    try {
        db.open(settings.databasePath);
    } catch (const DatabaseError& e) {
        return e;
    }
    return std::nullopt;
}
