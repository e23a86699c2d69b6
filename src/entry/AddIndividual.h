#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class DatabaseSettings;
class MatingDatabase;

// What the Add Individual dialogs hand back to the Individual Input screen: the texts of its
// Sex ("Female", "Male" or empty), Population and Cohort boxes.
struct IndividualDisplay {
    QString sex;
    QString population;
    QString cohort;

    friend bool operator==(const IndividualDisplay&, const IndividualDisplay&) = default;
};

// The fields of an Add Individual dialog.
struct AddIndividualForm {
    QString id;
    QString sex; // "Female", "Male", or empty when nothing is chosen
    bool populationEnabled = false;
    QString population;
    bool cohortEnabled = false;
    QString cohort;
    QString comment; // the full dialog only

    // What the Individual Input screen shows after Add: a box not in use stays empty.
    IndividualDisplay display() const;
};

// Why Add was refused: the message, and the field that gets the focus.
struct FormRefusal {
    enum class Field { Sex, Population, Cohort };
    Field field;
    QString title;
    QString text;
};

// The rules of the two Add Individual dialogs: the checks of Add, the population list and the
// new record of the full dialog. Values reach the database as bound parameters.
class AddIndividual {
public:
    AddIndividual(MatingDatabase& db, const DatabaseSettings& settings);

    // The checks of Add, in their order: a sex, a population and a cohort when their boxes are
    // in use, and a cohort that is a 32-bit whole number. Nothing when all pass.
    static std::optional<FormRefusal> check(const AddIndividualForm& form);

    // Appends the individual to the genetics table: the ID in upper case, the sex as "F" or
    // "M", the population as typed, the cohort as the whole number, the comment (also empty).
    // The form must have passed check(). Throws DatabaseError; nothing is written then.
    void addTag(const AddIndividualForm& form);

    // The distinct populations of the genetics table, ascending; letter case is ignored both in
    // telling them apart and in ordering. Throws DatabaseError.
    QStringList getPops() const;

private:
    MatingDatabase& m_db;
    const DatabaseSettings& m_settings;
};
