#include "database/DatabaseSettingsFile.h"

// Returns 0 or 7. An empty loci count fails at once; otherwise every required genetics column must
// be set, plus the options' columns.
int checkDbase(const DatabaseSettingsFields& s, DbaseCheck tmpType) {
    if (s.lociCount.isEmpty())
        return 7;
    bool complete = !s.geneticsTable.isEmpty() && s.uniqueIdColumn.isSet() && s.sexColumn.isSet() &&
                    s.firstLocusColumn.isSet() && s.genCommentsColumn.isSet();
    if (tmpType == DbaseCheck::Save && s.matingsTableMode == MatingsTableMode::OpenExisting) {
        complete = complete && !s.matingsTable.isEmpty();
        for (const ColumnRef& c : s.matingsColumns)
            complete = complete && c.isSet();
    }
    if (s.usePopulation)
        complete = complete && s.populationColumn.isSet();
    if (s.useCohort)
        complete = complete && s.cohortColumn.isSet();
    if (s.useFlag)
        complete = complete && s.flagColumn.isSet();
    return complete ? 0 : 7;
}
