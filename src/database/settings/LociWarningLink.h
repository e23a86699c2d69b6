#pragma once

#include "files/Result.h"

#include <QString>

class NoticeSink;
class SettingsFolder;

// What the database settings read from, and change in, the warning settings (FlagSettings in
// src/warnings implements it): the loci count rule compares with the minimum-loci warning, and
// saving the database settings lowers that minimum and enables "Cohorts to go Back".
class LociWarningLink {
public:
    virtual ~LociWarningLink() = default;

    virtual bool minLociWarningOn() const = 0;
    virtual QString minLoci() const = 0;
    // Lowers the minimum to `lociCount`; keeps it as saved and rewrites the warning settings file
    // when there is one, so that the next start does not refuse it. Fails with the reason when
    // that file could not be written.
    virtual Result lowerMinLoci(const QString& lociCount, const SettingsFolder& folder) = 0;
    // The database settings were saved, so the number of loci is known: the minimum-loci
    // warning is checked against it again, as loading the warning settings checks it, and the
    // operator is told through `notices` when the minimum does not fit.
    virtual void recheckMinLoci(NoticeSink& notices) = 0;

    virtual bool percentileWarningOn() const = 0;
    virtual void setCohortsBackEnabled(bool enabled) = 0;
};
