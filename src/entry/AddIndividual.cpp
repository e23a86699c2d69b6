/*
 * Validates the Add Individual dialogs and writes the new individual to the genetics table, taking
 * every table and column name from the database settings it holds by reference. check is meant to
 * run before addTag: addTag takes the first letter of the sex as F or M and relies on the cohort
 * having parsed.
 */
#include "entry/AddIndividual.h"

#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "entry/Cohort.h"
#include "entry/SqlText.h"

using namespace Qt::StringLiterals;

IndividualDisplay AddIndividualForm::display() const {
    // A box that is not in use gives empty text, whatever it holds.
    return {sex, populationEnabled ? population : QString(), cohortEnabled ? cohort : QString()};
}

AddIndividual::AddIndividual(MatingDatabase& db, const DatabaseSettings& settings)
    : m_db(db)
    , m_settings(settings) {}

std::optional<FormRefusal> AddIndividual::check(const AddIndividualForm& form) {
    using Field = FormRefusal::Field;
    // The sex must be exactly "Female" or "Male", letter case included.
    if (form.sex != u"Female"_s && form.sex != u"Male"_s)
        return FormRefusal{Field::Sex, u"Missing Gender"_s, u"Please fill in the 'Sex' field."_s};
    if (form.populationEnabled && form.population.isEmpty())
        return FormRefusal{Field::Population, u"Missing Population"_s,
                           u"Please fill in the 'Population' field."_s};
    if (form.cohortEnabled && form.cohort.isEmpty())
        return FormRefusal{Field::Cohort, u"Missing Cohort"_s,
                           u"Please fill in the 'Cohort' field."_s};
    if (form.cohortEnabled && !Cohort::parseWhole(form.cohort))
        return FormRefusal{Field::Cohort, Cohort::invalidTitle(), Cohort::invalidText()};
    return std::nullopt;
}

void AddIndividual::addTag(const AddIndividualForm& form) {
    const DatabaseSettings& s = m_settings;
    DbValues values{{s.uniqueIdColumn.name, form.id.toUpper()},
                    {s.sexColumn.name, form.sex.left(1).toUpper()}};
    // The population and cohort columns follow the settings' use flags, not the form's enabled
    // flags; cohort text that does not parse is stored as null.
    if (s.usePopulation)
        values.append({s.populationColumn.name, form.population});
    if (s.useCohort) {
        const auto cohort = Cohort::parseWhole(form.cohort);
        values.append({s.cohortColumn.name, cohort ? QVariant(*cohort) : QVariant()});
    }
    values.append({s.genCommentsColumn.name, form.comment});
    m_db.addRecord(s.geneticsTable, values);
}

QStringList AddIndividual::getPops() const {
    return SqlText::distinctValues(m_db, m_settings.geneticsTable,
                                   m_settings.populationColumn.name);
}
