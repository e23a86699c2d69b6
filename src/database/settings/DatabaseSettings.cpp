/*
 * Holds the fixed captions and created-table names of the 19 matings columns, derives the short
 * database name shown for a location, and reopens a screen's database from the settings.
 */
#include "database/settings/DatabaseSettings.h"

#include "database/engine/MatingDatabase.h"

#include <QUrl>

#include <algorithm>

namespace {

struct MatingsColumnNames {
    const char* caption;
    const char* created;
};

// Entries must stay in MatingsColumn order, because namesOf indexes this array by the enum's
// value; dam and sire share captions but get distinct created names.
constexpr MatingsColumnNames matingsColumnNames[matingsColumnCount] = {
    {"Batch", "Batch"},
    {"Family ID", "Family"},
    {"ID", "Dam"},
    {"Population", "Dam_Pop"},
    {"Cohort", "Dam_Cohort"},
    {"Scored Loci", "Dam_Scored_Loci"},
    {"Released", "Dam_Released"},
    {"ID", "Sire"},
    {"Population", "Sire_Pop"},
    {"Cohort", "Sire_Cohort"},
    {"Scored Loci", "Sire_Scored_Loci"},
    {"Released", "Sire_Released"},
    {"Metric", "Metric"},
    {"Relatedness", "Relatedness"},
    {"Mating Design", "Mating_Design"},
    {"Optimized", "Optimized"},
    {"Date", "Date"},
    {"Time", "Time"},
    {"Comments", "Comments"},
};

const MatingsColumnNames& namesOf(MatingsColumn c) {
    return matingsColumnNames[size_t(c)];
}

} // namespace

QString DatabaseSettingsFields::databaseFileName() const {
    if (MatingDatabase::isPostgresLocation(databasePath)) {
        const QUrl url(databasePath);
        return url.path(QUrl::FullyDecoded).mid(1) + QLatin1Char('@') + url.host();
    }
    // The later of the two separators wins, so "C:\data/x.sqlite" gives "x.sqlite"; with neither,
    // -1 + 1 keeps the whole path.
    const qsizetype slash = std::max(databasePath.lastIndexOf(QLatin1Char('/')),
                                     databasePath.lastIndexOf(QLatin1Char('\\')));
    return databasePath.mid(slash + 1);
}

QString DatabaseSettings::matingsColumnCaption(MatingsColumn c) {
    return QString::fromLatin1(namesOf(c).caption);
}

QString DatabaseSettings::createdMatingsColumnName(MatingsColumn c) {
    return QString::fromLatin1(namesOf(c).created);
}

std::optional<DatabaseError> setDBase(MatingDatabase& db, const DatabaseSettings& settings) {
    // Closing first means that a failed open leaves db closed rather than still on its old
    // database.
    db.close();
    try {
        db.open(settings.databasePath);
    } catch (const DatabaseError& e) {
        return e;
    }
    return std::nullopt;
}
