/*
 * Looks up the ID in the Current ID box and fills the current-individual display. changed()
 * upper-cases the text, skips a value it already handled, and hands a non-empty, template-matching
 * ID to lookUp. lookUp reads the first genetics record through readGeneticsRecord: a found record
 * goes through foundSteps (flag, required sex, population, cohort), while a missing one leads to a
 * full or partial add through the AddDialog hook, or to a request for another ID. listPriorMatings
 * then lists the ID's past mates. The three Update methods share recordsForUpdate, confirmWrite
 * and writeColumn, which write to every record matching the ID in any letter case.
 */
#include "entry/CurrentIdLookup.h"

#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "entry/Cohort.h"
#include "entry/IdTemplates.h"
#include "ui/Prompter.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

const QString female = u"Female"_s;
const QString male = u"Male"_s;
const QString changesNothing = u"No changes nothing."_s;

} // namespace

CurrentIdLookup::CurrentIdLookup(MatingDatabase& db, const DatabaseSettings& settings,
                                 Prompter& prompter, const IdTemplates& templates)
    : m_db(db)
    , m_settings(settings)
    , m_prompter(prompter)
    , m_templates(templates) {}

CurrentIdLookup::IdChange CurrentIdLookup::changed(const QString& text) {
    const QString id = text.toUpper();
    // With templates off every ID matches; the check runs before the repeat test but matters only
    // for a new value.
    const bool matches = !m_templates.templates().isOn() || m_templates.checkTemplate(id);
    // The comparison follows upper-casing, so "abc" followed by "ABC" counts as one value and
    // looks the ID up once.
    if (id == m_remembered)
        return IdChange::Unchanged;
    IdChange outcome = IdChange::Cleared;
    // An empty or refused ID empties the display and reports Cleared, without any query.
    if (!id.isEmpty() && matches)
        outcome = lookUp(id);
    else
        m_current.clear();
    // Remembered whatever the outcome, including Cleared and AskForAnotherId, so the same text is
    // not handled again until it changes.
    m_remembered = id;
    return outcome;
}

CurrentIdLookup::IdChange CurrentIdLookup::lookUp(const QString& id) {
    // Emptied first, so a declined or failed lookup leaves nothing from the previous individual on
    // screen.
    m_current.clear();
    try {
        // Counted before the query runs, so a query that throws is counted too.
        ++m_queries;
        if (const GeneticsRecord record = readGeneticsRecord(m_db, m_settings, id);
            record.records > 0) {
            // foundSteps returns false only when the operator left the sex prompt empty; prior
            // matings are then not listed.
            if (!foundSteps(id, record))
                return IdChange::AskForAnotherId;
        } else {
            const bool add = m_prompter.askYesNo(
                u"ID Not Present"_s,
                u"The ID '%1' is not present in the genetics table (%2).\n\nWould you like to add "
                u"this individual to the genetics table?"_s.arg(id, m_settings.geneticsTable));
            // Yes to the first question gives Full; No then Yes gives Partial; No to both asks for
            // another ID.
            AddKind kind = AddKind::Full;
            if (!add) {
                if (!m_prompter.askYesNo(u"ID Fate"_s,
                                         u"Do you still wish to use this tag without entering it "
                                         u"into the genetics table?"_s)) {
                    askForAnotherId();
                    return IdChange::AskForAnotherId;
                }
                kind = AddKind::Partial;
            }
            // Without a hook, or when the dialog is cancelled, the sex stays empty, so
            // listPriorMatings lists nothing.
            if (m_addDialog) {
                if (const auto added = m_addDialog(kind, id)) {
                    m_current.sex = added->sex;
                    m_current.population = added->population;
                    m_current.cohort = added->cohort;
                }
            }
        }
        listPriorMatings(id);
    } catch (const DatabaseError& e) {
        showError(e);
    }
    return IdChange::LookedUp;
}

GeneticsRecord readGeneticsRecord(const MatingDatabase& db, const DatabaseSettings& s,
                                  const QString& id) {
    // The sex column is always first; the optional columns follow only when in use. cell() for a
    // column not listed returns an empty QVariant, because QList::value of index -1 gives the
    // default.
    QStringList names{s.sexColumn.name};
    if (s.usePopulation)
        names << s.populationColumn.name;
    if (s.useCohort)
        names << s.cohortColumn.name;
    if (s.useFlag)
        names << s.flagColumn.name;
    // Only the SQL text uses the quoted names; record.columns keeps the plain names that cell()
    // looks up.
    QStringList quoted;
    for (const QString& n : names)
        quoted << db.quoteName(n);
    // Every record of the ID, so that an update can say how many it changes; the first in the
    // table's order is shown, the same one each time.
    const QList<DbRow> rows = db.query(
        u"SELECT %1 FROM %2 WHERE %3 ORDER BY %4"_s.arg(
            quoted.join(u", "_s), db.quoteName(s.geneticsTable),
            db.caseInsensitiveEquals(db.quoteName(s.uniqueIdColumn.name)), db.storageOrder()),
        {id});
    GeneticsRecord record;
    // No row leaves records at 0 and both lists empty, which lookUp treats as an ID not present.
    if (rows.isEmpty())
        return record;
    record.columns = names;
    record.cells = rows.first();
    // Counts every case-insensitive match, so confirmWrite can later ask before changing several
    // records.
    record.records = int(rows.size());
    return record;
}

QString populationText(const DatabaseSettings& s, const GeneticsRecord& record) {
    if (!s.usePopulation)
        return {};
    const QVariant pop = record.cell(s.populationColumn.name);
    return pop.isNull() ? QString() : pop.toString();
}

QString cohortText(const DatabaseSettings& s, const GeneticsRecord& record) {
    if (!s.useCohort)
        return {};
    const QVariant cohort = record.cell(s.cohortColumn.name);
    return cohort.isNull() ? QString() : cohort.toString();
}

bool CurrentIdLookup::foundSteps(const QString& id, const GeneticsRecord& record) {
    const DatabaseSettings& s = m_settings;
    const int records = record.records;
    const auto cell = [&](const QString& column) { return record.cell(column); };
    if (s.useFlag) {
        const QVariant flag = cell(s.flagColumn.name);
        // A non-empty flag is only shown; the lookup goes on.
        if (!flag.isNull() && !flag.toString().isEmpty())
            m_prompter.inform(u"Flag Present"_s, flag.toString(), Prompter::Icon::Exclamation);
    }
    QString sex = sexDisplay(cell(s.sexColumn.name));
    // Repeats until an F or M is given; any other answer shows "Invalid Gender" and prompts again.
    while (sex.isEmpty()) {
        const QString answer =
            m_prompter.promptText(u"Gender Identification"_s,
                                  u"There is no gender entered for this tag, please enter in a "
                                  u"sex.\n\n'F' for female, 'M' for male"_s,
                                  u"M"_s);
        // An empty answer, from a blank entry or a cancel, ends the lookup with a request for
        // another ID.
        if (answer.isEmpty()) {
            askForAnotherId();
            return false;
        }
        const QString upper = answer.toUpper();
        if (upper == u"F"_s || upper == u"M"_s) {
            // Declined for several records: the sex holds on this screen only.
            if (confirmWrite(u"Gender Identification"_s, id, records,
                             u"No leaves them as they are and uses the sex on this screen "
                             u"only."_s))
                writeColumn(id, s.sexColumn.name, upper);
            // Set whether or not it was written, so the loop ends and the display shows the chosen
            // sex.
            sex = sexDisplay(upper);
        } else {
            m_prompter.inform(u"Invalid Gender"_s,
                              u"Please enter in either an 'F' for female or an 'M' for male for "
                              u"the gender input.\n\nIf you do not know the gender please use a "
                              u"different individual."_s);
        }
    }
    m_current.sex = sex;
    m_current.population = populationText(s, record);
    // The cohort comes from the database as text, without the whole-number check the Update button
    // applies.
    m_current.cohort = cohortText(s, record);
    return true;
}

void CurrentIdLookup::listPriorMatings(const QString& id) {
    // An individual that is neither Male nor Female gets no prior-matings list.
    const bool isFemale = m_current.sex == female;
    if (!isFemale && m_current.sex != male)
        return;
    const DatabaseSettings& s = m_settings;
    const QString dam = m_db.quoteName(s.matingsColumn(MatingsColumn::DamId).name);
    const QString sire = m_db.quoteName(s.matingsColumn(MatingsColumn::SireId).name);
    const QString date = m_db.quoteName(s.matingsColumn(MatingsColumn::Date).name);
    ++m_queries;
    // The ID is bound twice, once for the dam column and once for the sire column, so a row
    // matches when the ID is either parent.
    const QList<DbRow> rows =
        m_db.query(u"SELECT %1, %2, %3 FROM %4 WHERE %5 OR %6"_s.arg(
                       date, dam, sire, m_db.quoteName(s.matingsTable),
                       m_db.caseInsensitiveEquals(dam), m_db.caseInsensitiveEquals(sire)),
                   {id, id});
    for (const DbRow& row : rows) {
        // Column 0 is the date: a valid date and time shows as, for example, "03/14/2020", while
        // anything else shows as its raw text.
        const QDateTime when = MatingDatabase::toDateTime(row.value(0));
        const QString day =
            when.isValid() ? when.toString(u"MM/dd/yyyy"_s) : row.value(0).toString();
        // The row holds date, dam, sire, so the mate is the sire (index 2) for a female and the
        // dam (index 1) for a male.
        const QVariant mate = isFemale ? row.value(2) : row.value(1);
        m_current.priorMatings << day + u"  "_s + mate.toString();
    }
}

void CurrentIdLookup::askForAnotherId() {
    m_prompter.inform(u"Enter Different Individual"_s, u"Please enter another ID."_s);
}

void CurrentIdLookup::writeColumn(const QString& id, const QString& column, const QVariant& value) {
    m_db.editRecords(m_settings.geneticsTable, {{column, value}}, m_settings.uniqueIdColumn.name,
                     id);
}

void CurrentIdLookup::showError(const DatabaseError& e) {
    m_prompter.inform(u"Error"_s, e.report());
}

bool CurrentIdLookup::confirmWrite(const QString& title, const QString& id, int records,
                                   const QString& declined) {
    // Zero or one record returns true without a question; callers skip writing when there are no
    // records.
    if (records <= 1)
        return true;
    return m_prompter.askYesNo(
        title,
        u"%1 records of the '%2' table have the ID '%3' (letter case aside).\n\nDo you want to "
        u"change all %1 of them? %4"_s.arg(QString::number(records), m_settings.geneticsTable, id,
                                           declined),
        Prompter::Answer::No);
}

int CurrentIdLookup::recordsForUpdate(const QString& id) {
    const DatabaseSettings& s = m_settings;
    ++m_queries;
    const QList<DbRow> rows =
        m_db.query(u"SELECT count(*) FROM %1 WHERE %2"_s.arg(
                       m_db.quoteName(s.geneticsTable),
                       m_db.caseInsensitiveEquals(m_db.quoteName(s.uniqueIdColumn.name))),
                   {id});
    // An empty result counts as 0 records.
    const int records = rows.isEmpty() ? 0 : rows.first().value(0).toInt();
    // With 0 records, the callers change only the display and write nothing.
    if (records == 0)
        m_prompter.inform(u"ID Not Found"_s,
                          u"The ID '%1' is not located in the '%2' table so it will just be "
                          u"updated here."_s.arg(id, s.geneticsTable));
    return records;
}

bool CurrentIdLookup::updateSex(const QString& id) {
    if (id.isEmpty())
        return false;
    try {
        const int records = recordsForUpdate(id);
        QString upper;
        // Lower case is accepted ("m" becomes "M"); an empty answer cancels with false, before
        // anything is written.
        while (upper != u"M"_s && upper != u"F"_s) {
            const QString answer = m_prompter.promptText(
                u"Gender Update"_s,
                u"Please enter in a sex for this ID.\n\n'M' for male, 'F' for female"_s, u"M"_s);
            if (answer.isEmpty())
                return false;
            upper = answer.toUpper();
        }
        // Without records nothing is written, but the display still takes the value.
        if (records > 0) {
            if (!confirmWrite(u"Gender Update"_s, id, records, changesNothing))
                return false;
            writeColumn(id, m_settings.sexColumn.name, upper);
        }
        m_current.sex = sexDisplay(upper);
        return true;
    } catch (const DatabaseError& e) {
        showError(e);
        return false;
    }
}

bool CurrentIdLookup::updatePopulation(const QString& id) {
    if (id.isEmpty() || !m_settings.usePopulation)
        return false;
    try {
        const int records = recordsForUpdate(id);
        // Any non-empty text is accepted as a population; it is not checked.
        const QString answer = m_prompter.promptText(
            u"Population Update"_s, u"Please enter in a population for this ID."_s, QString());
        if (answer.isEmpty())
            return false;
        if (records > 0) {
            if (!confirmWrite(u"Population Update"_s, id, records, changesNothing))
                return false;
            writeColumn(id, m_settings.populationColumn.name, answer);
        }
        m_current.population = answer;
        return true;
    } catch (const DatabaseError& e) {
        showError(e);
        return false;
    }
}

bool CurrentIdLookup::updateCohort(const QString& id) {
    if (id.isEmpty() || !m_settings.useCohort)
        return false;
    try {
        const int records = recordsForUpdate(id);
        // Only the prompt wording depends on a record existing; both paths refuse text that is not
        // a whole number.
        const QString text = records > 0
                                 ? u"Please enter in a cohort for this ID (must be a number)."_s
                                 : u"Please enter in a cohort for this ID."_s;
        // The current year is offered as the default answer, zero-padded to four digits.
        const QString year = QString::number(QDate::currentDate().year()).rightJustified(4, u'0');
        for (;;) {
            const QString answer = m_prompter.promptText(u"Cohort Update"_s, text, year);
            if (answer.isEmpty())
                return false;
            // A refused answer, such as "2020.5", shows the Invalid Cohort message and prompts
            // again; forSlot would have rounded it instead.
            const auto cohort = Cohort::parseWhole(answer);
            if (!cohort) {
                m_prompter.inform(Cohort::invalidTitle(), Cohort::invalidText());
                continue;
            }
            if (records > 0) {
                if (!confirmWrite(u"Cohort Update"_s, id, records, changesNothing))
                    return false;
                // The parsed qint32 is what gets stored, never the text.
                writeColumn(id, m_settings.cohortColumn.name, *cohort);
            }
            // The display keeps the answer as typed, so "+2020" shows as typed while the records
            // hold 2020.
            m_current.cohort = answer;
            return true;
        }
    } catch (const DatabaseError& e) {
        showError(e);
        return false;
    }
}
