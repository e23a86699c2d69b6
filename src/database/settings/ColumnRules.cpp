/*
 * Applies the pick rules behind the database settings screen to one DatabaseSettings and its
 * DatabaseScreenState. Each pick or table change edits the settings in place, records the screen's
 * derived state (enabled sides, column lists, focus request) and raises notices through the
 * NoticeSink. Table changes flow downward: listTables clears both table names and then refreshes
 * each side's column list, and a side refresh clears every column choice on that side. Column
 * picks check the accepted type first, then the duplicate rule, and a refused pick is left
 * cleared. The fill-by-name helpers pre-select only the choices that are still unset.
 */
#include "database/settings/ColumnRules.h"

#include "database/engine/MatingDatabase.h"
#include "database/settings/LociWarningLink.h"
#include "files/NumberText.h"
#include "ui/Notices.h"

namespace {

// Matings choices that share one list of accepted column types and one refusal message.
enum class TypeGroup { Numeric, Text, YesNo, Fraction, DateTime };

// Any matings choice not listed here falls to Text.
TypeGroup groupOf(MatingsColumn c) {
    switch (c) {
    case MatingsColumn::Batch:
    case MatingsColumn::DamCohort:
    case MatingsColumn::DamLoci:
    case MatingsColumn::SireCohort:
    case MatingsColumn::SireLoci:
        return TypeGroup::Numeric;
    case MatingsColumn::DamReleased:
    case MatingsColumn::SireReleased:
        return TypeGroup::YesNo;
    case MatingsColumn::Relatedness:
        return TypeGroup::Fraction;
    case MatingsColumn::Date:
    case MatingsColumn::Time:
        return TypeGroup::DateTime;
    default:
        return TypeGroup::Text;
    }
}

// These names are compared exactly with ColumnInfo::typeName. Fraction is Numeric without "Long
// Integer", so a whole-number column cannot hold the relatedness.
QStringList typesOf(TypeGroup g) {
    switch (g) {
    case TypeGroup::Numeric:
        return {QStringLiteral("Long Integer"), QStringLiteral("Single"), QStringLiteral("Double"),
                QStringLiteral("Decimal")};
    case TypeGroup::Text:
        return {QStringLiteral("Text"), QStringLiteral("Text (fixed width)")};
    case TypeGroup::YesNo:
        return {QStringLiteral("Yes/No")};
    case TypeGroup::Fraction:
        return {QStringLiteral("Single"), QStringLiteral("Double"), QStringLiteral("Decimal")};
    case TypeGroup::DateTime:
        return {QStringLiteral("Date/Time")};
    }
    return {};
}

QString messageOf(TypeGroup g) {
    switch (g) {
    case TypeGroup::Numeric:
        return QStringLiteral(
            "The data type for the field must be long integer, single, double, or decimal");
    case TypeGroup::Text:
        return QStringLiteral("The data type for the field must be text");
    case TypeGroup::YesNo:
        return QStringLiteral("The data type for the field must be yes/no");
    case TypeGroup::Fraction:
        return QStringLiteral("The data type for the field must be single, double, or decimal");
    case TypeGroup::DateTime:
        return QStringLiteral("The data type for the field must be date/time");
    }
    return {};
}

// Gives an empty type when the name is empty or not in the list, and no accepted list contains
// that, so the pick is refused.
QString typeOfColumn(const QList<ColumnInfo>& columns, const QString& name) {
    const int position = ColumnRules::positionOf(columns, name);
    return position < 0 ? QString() : columns[position].typeName;
}

// A template so that one switch serves both const and non-const settings. The last return is
// reached only for a value outside the enum.
template <class Fields>
auto& geneticsRef(Fields& s, GeneticsChoice choice) {
    switch (choice) {
    case GeneticsChoice::UniqueId:
        return s.uniqueIdColumn;
    case GeneticsChoice::Sex:
        return s.sexColumn;
    case GeneticsChoice::FirstLocus:
        return s.firstLocusColumn;
    case GeneticsChoice::GenComments:
        return s.genCommentsColumn;
    case GeneticsChoice::Population:
        return s.populationColumn;
    case GeneticsChoice::Cohort:
        return s.cohortColumn;
    case GeneticsChoice::Flag:
        return s.flagColumn;
    }
    return s.uniqueIdColumn;
}

} // namespace

ColumnRules::ColumnRules(DatabaseSettings& settings, DatabaseScreenState& state,
                         NoticeSink& notices)
    : m_settings(settings)
    , m_state(state)
    , m_notices(notices) {}

QStringList ColumnRules::acceptedTypes(MatingsColumn choice) {
    return typesOf(groupOf(choice));
}

QString ColumnRules::refusedMessage(MatingsColumn choice) {
    return messageOf(groupOf(choice));
}

QStringList ColumnRules::acceptedCohortTypes() {
    return typesOf(TypeGroup::Numeric);
}

// An empty name returns -1 before the search, so an unset choice never matches a column.
int ColumnRules::positionOf(const QList<ColumnInfo>& columns, const QString& name) {
    if (name.isEmpty())
        return -1;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].name == name)
            return int(i);
    }
    return -1;
}

ColumnRef& ColumnRules::geneticsColumn(GeneticsChoice choice) {
    return geneticsRef(m_settings, choice);
}

// Looks the column up again by the stored name, not by the stored position, against the matings
// table's column list.
QString ColumnRules::checkDataType(MatingsColumn control) const {
    return typeOfColumn(m_state.matingsColumns, m_settings.matingsColumn(control).name);
}

QString ColumnRules::checkDataTypeGen(GeneticsChoice control) const {
    return typeOfColumn(m_state.geneticsColumns, geneticsRef(m_settings, control).name);
}

// The message is skipped while the screen is hidden (loading the file, creating a table), but the
// pick is still cleared by the caller.
void ColumnRules::typeRefused(const QString& message, DatabaseField field) {
    if (!m_state.visible)
        return;
    m_notices.inform(QStringLiteral("Wrong Data Type"), message);
    m_state.focusRequest = field;
}

// Out-of-range positions clear the pick and return false. For example, picking a "Text" column for
// Batch stores the pick, fails the Numeric list, shows the refusal and clears it. checkFieldDups
// then sees an unset ref and returns false.
bool ColumnRules::selectMatingsColumn(MatingsColumn choice, int position) {
    ColumnRef& ref = m_settings.matingsColumn(choice);
    if (position < 0 || position >= m_state.matingsColumns.size()) {
        ref.clear();
        return false;
    }
    ref = {m_state.matingsColumns[position].name, position};
    if (!acceptedTypes(choice).contains(checkDataType(choice))) {
        typeRefused(refusedMessage(choice), DatabaseField::of(choice));
        ref.clear();
    }
    // The duplicate rule runs after the type rule, so a refused pick never reports a duplicate as
    // well.
    return checkFieldDups(choice);
}

bool ColumnRules::selectGeneticsColumn(GeneticsChoice choice, int position) {
    ColumnRef& ref = geneticsColumn(choice);
    if (position < 0 || position >= m_state.geneticsColumns.size()) {
        ref.clear();
        return false;
    }
    ref = {m_state.geneticsColumns[position].name, position};
    // Among genetics choices only the cohort has a type rule; the others stand as picked.
    if (choice == GeneticsChoice::Cohort &&
        !acceptedCohortTypes().contains(checkDataTypeGen(choice))) {
        typeRefused(messageOf(TypeGroup::Numeric), DatabaseField::of(choice));
        ref.clear();
        return false;
    }
    return true;
}

// Compares stored positions, not names. Only the choice just made is cleared, so the earlier
// holder of the column keeps it. Unlike a type refusal, this notice is shown even while the screen
// is hidden; only the focus request depends on visibility.
bool ColumnRules::checkFieldDups(MatingsColumn tmpControl) {
    ColumnRef& ref = m_settings.matingsColumn(tmpControl);
    if (!ref.isSet())
        return false;
    for (int i = 0; i < matingsColumnCount; ++i) {
        const auto other = MatingsColumn(i);
        if (other == tmpControl || m_settings.matingsColumn(other).position != ref.position)
            continue;
        m_notices.inform(QStringLiteral("Column Already Being Used"),
                         QStringLiteral("Cannot select a column that is already selected for "
                                        "another field"));
        ref.clear();
        if (m_state.visible)
            m_state.focusRequest = DatabaseField::of(tmpControl);
        return false;
    }
    return true;
}

// An empty entry is allowed and clears the count without a message. For example, "7.2" becomes "7"
// and is shown back. "-3" or non-numeric text clears the count, informs and asks for focus on the
// loci entry.
QString ColumnRules::acceptLociText(const QString& text) {
    if (text.isEmpty()) {
        m_settings.lociCount.clear();
        return {};
    }
    const auto number = NumberText::parse(text);
    const auto whole = number ? NumberText::roundToInt(*number) : std::nullopt;
    if (!whole || *whole < 0) {
        m_notices.inform(QStringLiteral("Input Error"),
                         QStringLiteral("Please enter an integer greater than or equal to 0"));
        m_settings.lociCount.clear();
        m_state.focusRequest = DatabaseField{DatabaseField::Kind::Loci};
        return {};
    }
    m_settings.lociCount = QString::number(*whole);
    return m_settings.lociCount;
}

// Parses the minimum as file text and the count as entry text. Unparseable values or a disabled
// warning give no message. For example, a minimum of "10" and a count of "8" warn, while "10" and
// "10" do not.
void ColumnRules::warnIfFewLoci(const LociWarningLink* flags) {
    if (!flags || !flags->minLociWarningOn() || flags->minLoci().isEmpty() ||
        m_settings.lociCount.isEmpty())
        return;
    const auto minimum = NumberText::parse(flags->minLoci(), NumberText::Source::File);
    const auto loci = NumberText::parse(m_settings.lociCount);
    if (!minimum || !loci || *loci >= *minimum)
        return;
    m_notices.inform(
        QStringLiteral("Loci Incongruence"),
        QStringLiteral("The number of loci specified here is lower than the number specified "
                       "under 'Flag Settings'. If this number is correct than the number under "
                       "'Flag Settings' will automatically be reduced to this value upon saving "
                       "these settings. You may also need to recalculate the relatedness "
                       "distribution if that warning is also checked."));
}

// Each toggle keeps the setting and the enabled state of its choice in step, so the screen shows
// what will be saved.
void ColumnRules::togglePop(bool checked) {
    m_settings.usePopulation = checked;
    m_state.popChoiceEnabled = checked;
}

void ColumnRules::toggleCohort(bool checked) {
    m_settings.useCohort = checked;
    m_state.cohortChoiceEnabled = checked;
}

void ColumnRules::toggleFlag(bool checked) {
    m_settings.useFlag = checked;
    m_state.flagChoiceEnabled = checked;
}

// Both table names are cleared before the column lists are refreshed. Both sides therefore end
// empty and disabled, and the same-table check cannot fire.
void ColumnRules::listTables(const MatingDatabase& db) {
    m_state.tableChoicesEnabled = true;
    m_state.tableNames.clear();
    m_settings.geneticsTable.clear();
    m_settings.matingsTable.clear();
    m_state.tableNames = db.tableNames();
    listGeneticsColumns(db);
    listMatingsColumns(db);
}

// Clears every genetics choice from the first enum value through Flag, the loci count and the
// three switches before the new table is checked.
void ColumnRules::listGeneticsColumns(const MatingDatabase& db) {
    m_state.geneticsColumns.clear();
    for (int c = 0; c <= int(GeneticsChoice::Flag); ++c)
        geneticsColumn(GeneticsChoice(c)).clear();
    m_settings.lociCount.clear();
    togglePop(false);
    toggleCohort(false);
    toggleFlag(false);
    // On a clash the table is cleared and the function calls itself once. The second call sees an
    // empty name, disables the side and returns. The focus request is set afterward so the
    // recursion cannot overwrite it.
    if (!m_settings.geneticsTable.isEmpty() &&
        m_settings.geneticsTable == m_settings.matingsTable) {
        m_notices.inform(QStringLiteral("Table Already Selected"),
                         QStringLiteral("The table selected for the genetics input needs to be "
                                        "different than the table selected for matings output"));
        m_settings.geneticsTable.clear();
        listGeneticsColumns(db);
        m_state.focusRequest = DatabaseField{DatabaseField::Kind::GeneticsTable};
        return;
    }
    // Columns are fetched from the engine only when a table is named; otherwise the list stays
    // empty.
    m_state.geneticsSideEnabled = !m_settings.geneticsTable.isEmpty();
    if (m_state.geneticsSideEnabled)
        m_state.geneticsColumns = db.columns(m_settings.geneticsTable);
}

// Mirrors listGeneticsColumns for the matings side: all matings choices are cleared first, and a
// clash clears the matings table rather than the genetics one.
void ColumnRules::listMatingsColumns(const MatingDatabase& db) {
    m_state.matingsColumns.clear();
    for (ColumnRef& ref : m_settings.matingsColumns)
        ref.clear();
    if (!m_settings.matingsTable.isEmpty() && m_settings.matingsTable == m_settings.geneticsTable) {
        m_notices.inform(QStringLiteral("Table Already Selected"),
                         QStringLiteral("The table selected for the matings output needs to be "
                                        "different than the table selected for genetics input"));
        m_settings.matingsTable.clear();
        listMatingsColumns(db);
        m_state.focusRequest = DatabaseField{DatabaseField::Kind::MatingsTable};
        return;
    }
    m_state.matingsSideEnabled = !m_settings.matingsTable.isEmpty();
    if (m_state.matingsSideEnabled)
        m_state.matingsColumns = db.columns(m_settings.matingsTable);
}

// A name missing from the listed tables becomes empty, so an unknown name clears the side instead
// of keeping a stale table.
void ColumnRules::selectGeneticsTable(const MatingDatabase& db, const QString& name) {
    m_settings.geneticsTable = m_state.tableNames.contains(name) ? name : QString();
    listGeneticsColumns(db);
}

// Takes the first case-insensitive match per field. A wrong type leaves the field unset without
// any notice, and no duplicate check runs here.
void ColumnRules::fillMatingsColumnsByName() {
    for (int i = 0; i < matingsColumnCount; ++i) {
        const auto choice = MatingsColumn(i);
        ColumnRef& ref = m_settings.matingsColumn(choice);
        if (ref.isSet())
            continue;
        const QString wanted = DatabaseSettings::createdMatingsColumnName(choice);
        for (int position = 0; position < m_state.matingsColumns.size(); ++position) {
            const QString& name = m_state.matingsColumns[position].name;
            if (name.compare(wanted, Qt::CaseInsensitive) != 0)
                continue;
            ref = {name, position};
            if (!acceptedTypes(choice).contains(checkDataType(choice)))
                ref.clear();
            break;
        }
    }
}

namespace {
// Case-insensitive and first match wins, unlike positionOf.
int positionNamed(const QList<ColumnInfo>& columns, QStringView name) {
    for (int position = 0; position < columns.size(); ++position)
        if (columns[position].name.compare(name, Qt::CaseInsensitive) == 0)
            return position;
    return -1;
}

// The locus a column holds the first (suffix "_1") or second ("_2") allele of, or empty.
QStringView locusOf(const ColumnInfo& column, QStringView suffix) {
    const QStringView name(column.name);
    // The name must be longer than the suffix, so a column named just "_1" yields no locus.
    if (name.size() <= suffix.size() || !name.endsWith(suffix, Qt::CaseInsensitive))
        return {};
    return name.chopped(suffix.size());
}
} // namespace

// Fills the fixed-name choices only where they are unset, with no type check. Finding "Population"
// also turns its switch on.
void ColumnRules::fillGeneticsColumnsByName() {
    const QList<ColumnInfo>& columns = m_state.geneticsColumns;
    const std::pair<GeneticsChoice, QStringView> named[] = {
        {GeneticsChoice::UniqueId, u"ID"},
        {GeneticsChoice::Sex, u"Sex"},
        {GeneticsChoice::GenComments, u"Comments"},
        {GeneticsChoice::Population, u"Population"},
    };
    for (const auto& [choice, name] : named) {
        ColumnRef& ref = geneticsColumn(choice);
        const int position = positionNamed(columns, name);
        if (ref.isSet() || position < 0)
            continue;
        ref = {columns[position].name, position};
        if (choice == GeneticsChoice::Population)
            togglePop(true);
    }

    ColumnRef& firstLocus = geneticsColumn(GeneticsChoice::FirstLocus);
    // A first locus or loci count already given by the operator or the settings file is kept as it
    // is.
    if (firstLocus.isSet() || !m_settings.lociCount.isEmpty())
        return;
    // Tries each start position and counts consecutive "<locus>_1","<locus>_2" pairs. For example,
    // with ID, Sex, A_1, A_2, B_1, B_2, Comments, starts 0 and 1 give none. Start 2 counts A, then
    // B, and stops when 2+4+1 reaches 7 columns. The result is first locus A_1 at 2 and lociCount
    // "2".
    for (int first = 0; first + 1 < columns.size(); ++first) {
        int loci = 0;
        while (first + 2 * loci + 1 < columns.size()) {
            const QStringView locus = locusOf(columns[first + 2 * loci], u"_1");
            if (locus.isEmpty() ||
                locusOf(columns[first + 2 * loci + 1], u"_2").compare(locus, Qt::CaseInsensitive))
                break;
            ++loci;
        }
        if (loci > 0) {
            firstLocus = {columns[first].name, first};
            m_settings.lociCount = QString::number(loci);
            return;
        }
    }
}

// Same rule as selectGeneticsTable: an unlisted name clears the matings side.
void ColumnRules::selectMatingsTable(const MatingDatabase& db, const QString& name) {
    m_settings.matingsTable = m_state.tableNames.contains(name) ? name : QString();
    listMatingsColumns(db);
}
