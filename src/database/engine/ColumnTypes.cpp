/*
 * Translates between the program's type names ("Long Integer", "Yes/No") and the declared types of
 * SQLite and PostgreSQL, in both directions. A set of predicates groups those names into integral,
 * numeric, text and date-time. Reading a type turns a declaration into a program name, and an
 * unknown declaration gives an empty string. Creating a column turns a program name back into a
 * declaration. Those declarations use spellings that the reading maps recognise.
 */
#include "database/engine/ColumnTypes.h"

#include <QHash>

namespace ColumnTypes {

namespace {

// Built once on first use from uppercase declared spellings. Several spellings share one program
// name, for example INT, INT4 and LONG all map to Long Integer.
const QHash<QString, QString>& sqliteNames() {
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> h;
        const auto add = [&h](std::initializer_list<const char*> keys, const char* name) {
            for (const char* k : keys)
                h.insert(QString::fromLatin1(k), QString::fromLatin1(name));
        };
        add({"YESNO", "BOOLEAN", "BOOL", "BIT", "LOGICAL"}, "Yes/No");
        add({"BYTE", "TINYINT"}, "Byte");
        add({"SHORT", "SMALLINT", "INT2"}, "Integer");
        add({"LONG", "INTEGER", "INT", "INT4", "MEDIUMINT", "LONG INTEGER"}, "Long Integer");
        add({"COUNTER", "AUTOINCREMENT", "AUTONUMBER", "SERIAL"}, "AutoNumber");
        add({"BIGINT", "INT8"}, "Big Integer");
        add({"CURRENCY", "MONEY"}, "Currency");
        add({"SINGLE", "REAL", "FLOAT4"}, "Single");
        add({"DOUBLE", "DOUBLE PRECISION", "FLOAT", "FLOAT8"}, "Double");
        add({"DECIMAL", "NUMERIC", "DEC", "DECIMAL BLOB"}, "Decimal");
        add({"DATETIME", "DATE", "TIMESTAMP"}, "Date/Time");
        add({"TIME"}, "Time");
        add({"TEXT", "VARCHAR", "NVARCHAR", "VARCHAR2", "STRING", "CHARACTER VARYING"}, "Text");
        add({"CHAR", "CHARACTER", "NCHAR"}, "Text (fixed width)");
        add({"MEMO", "LONGTEXT", "MEDIUMTEXT", "CLOB", "NOTE", "LONGCHAR"}, "Memo");
        add({"HYPERLINK", "HYPERLINK TEXT"}, "Hyperlink");
        add({"BLOB", "OLEOBJECT", "LONGBINARY", "IMAGE"}, "OLE Object");
        add({"BINARY"}, "Binary");
        add({"VARBINARY"}, "VarBinary");
        add({"GUID", "UUID", "UNIQUEIDENTIFIER", "GUID TEXT"}, "GUID");
        return h;
    }();
    return names;
}

} // namespace

QString fromSqliteDeclared(const QString& declaredType, bool soleIntegerKey) {
    // "VARCHAR(50)" -> "VARCHAR", "double  precision" -> "DOUBLE PRECISION"
    QString key = declaredType.toUpper();
    const qsizetype paren = key.indexOf(QLatin1Char('('));
    if (paren >= 0)
        key.truncate(paren);
    key = key.simplified();
    // An empty or blank declaration has no type.
    if (key.isEmpty())
        return {};
    // A column declared INTEGER PRIMARY KEY keeps only INTEGER as its declared type in SQLite,
    // because the rest are constraints. The caller's flag maps that column back to AutoNumber.
    if (soleIntegerKey && key == QLatin1String("INTEGER"))
        return QStringLiteral("AutoNumber");
    const auto it = sqliteNames().constFind(key);
    if (it != sqliteNames().constEnd())
        return *it;
    // SQLite's own affinity rules for the declared types we do not know by name.
    if (key.contains(QLatin1String("INT")))
        return QStringLiteral("Long Integer");
    // Checked only after INT, so a name containing both, such as "POINTCHAR", is Long Integer, as
    // SQLite's own rule has it.
    if (key.contains(QLatin1String("CHAR")) || key.contains(QLatin1String("CLOB")) ||
        key.contains(QLatin1String("TEXT")))
        return QStringLiteral("Text");
    if (key.contains(QLatin1String("REAL")) || key.contains(QLatin1String("FLOA")) ||
        key.contains(QLatin1String("DOUB")))
        return QStringLiteral("Double");
    // BLOB-like and other unrecognised names, such as JSON, give an empty string.
    return {};
}

// Takes the data type as PostgreSQL reports it (lowercased here), and uses the column default and
// identity flag only to recognise AutoNumber.
QString fromPostgres(const QString& dataType, const QString& columnDefault, bool isIdentity) {
    const QString t = dataType.toLower();
    const bool integral = t == QLatin1String("integer") || t == QLatin1String("smallint") ||
                          t == QLatin1String("bigint");
    // An integer column filled from a sequence, by identity or a nextval default, is AutoNumber.
    // For example, integer with nextval('t_id_seq') gives AutoNumber.
    if (integral && (isIdentity || columnDefault.startsWith(QLatin1String("nextval("))))
        return QStringLiteral("AutoNumber");
    // Both time-zone spellings map to the same program name. The quoted "char" is kept apart from
    // character and becomes Char.
    static const QHash<QString, QString> names = {
        {QStringLiteral("integer"), QStringLiteral("Long Integer")},
        {QStringLiteral("smallint"), QStringLiteral("Integer")},
        {QStringLiteral("bigint"), QStringLiteral("Big Integer")},
        {QStringLiteral("real"), QStringLiteral("Single")},
        {QStringLiteral("double precision"), QStringLiteral("Double")},
        {QStringLiteral("numeric"), QStringLiteral("Decimal")},
        {QStringLiteral("money"), QStringLiteral("Currency")},
        {QStringLiteral("boolean"), QStringLiteral("Yes/No")},
        {QStringLiteral("timestamp without time zone"), QStringLiteral("Date/Time")},
        {QStringLiteral("timestamp with time zone"), QStringLiteral("Date/Time")},
        {QStringLiteral("date"), QStringLiteral("Date/Time")},
        {QStringLiteral("time without time zone"), QStringLiteral("Time")},
        {QStringLiteral("time with time zone"), QStringLiteral("Time")},
        {QStringLiteral("text"), QStringLiteral("Text")},
        {QStringLiteral("character varying"), QStringLiteral("Text")},
        {QStringLiteral("character"), QStringLiteral("Text (fixed width)")},
        {QStringLiteral("bytea"), QStringLiteral("Binary")},
        {QStringLiteral("uuid"), QStringLiteral("GUID")},
        {QStringLiteral("\"char\""), QStringLiteral("Char")},
    };
    // A type not in the map gives an empty string.
    return names.value(t);
}

QString sqliteDeclaration(const QString& typeName) {
    // SQLite converts a number-like text ("007", "1.50") into a number in a column of NUMERIC
    // affinity, which is what any declared type without INT, CHAR, CLOB, TEXT, BLOB, REAL, FLOA
    // or DOUB in it gets. Text-like types are therefore declared with TEXT in their name, and
    // Decimal with BLOB (no affinity), so that a value with more digits than a double keeps
    // them; the conversion binds every other Decimal value as a number.
    static const QHash<QString, QString> decl = {
        {QStringLiteral("Yes/No"), QStringLiteral("YESNO")},
        {QStringLiteral("Byte"), QStringLiteral("BYTE")},
        {QStringLiteral("Integer"), QStringLiteral("SHORT")},
        {QStringLiteral("Long Integer"), QStringLiteral("LONG")},
        {QStringLiteral("AutoNumber"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")},
        {QStringLiteral("Big Integer"), QStringLiteral("BIGINT")},
        {QStringLiteral("Currency"), QStringLiteral("CURRENCY")},
        {QStringLiteral("Single"), QStringLiteral("SINGLE")},
        {QStringLiteral("Double"), QStringLiteral("DOUBLE")},
        {QStringLiteral("Decimal"), QStringLiteral("DECIMAL BLOB")},
        {QStringLiteral("Date/Time"), QStringLiteral("DATETIME")},
        {QStringLiteral("Time"), QStringLiteral("TIME")},
        {QStringLiteral("Text"), QStringLiteral("TEXT")},
        {QStringLiteral("Text (fixed width)"), QStringLiteral("CHAR(255)")},
        {QStringLiteral("Memo"), QStringLiteral("LONGTEXT")},
        {QStringLiteral("Hyperlink"), QStringLiteral("HYPERLINK TEXT")},
        {QStringLiteral("OLE Object"), QStringLiteral("BLOB")},
        {QStringLiteral("Binary"), QStringLiteral("BINARY")},
        {QStringLiteral("VarBinary"), QStringLiteral("VARBINARY")},
        {QStringLiteral("GUID"), QStringLiteral("GUID TEXT")},
    };
    // Every name in this map yields a declaration that fromSqliteDeclared maps back. For example,
    // CHAR(255) becomes CHAR and reads back as Text (fixed width). A name not in the map gives an
    // empty string.
    return decl.value(typeName);
}

// Covers fewer names than the SQLite map. Byte, Memo, Hyperlink, OLE Object and VarBinary give an
// empty string here.
QString postgresDeclaration(const QString& typeName) {
    static const QHash<QString, QString> decl = {
        {QStringLiteral("Yes/No"), QStringLiteral("boolean")},
        {QStringLiteral("Integer"), QStringLiteral("smallint")},
        {QStringLiteral("Long Integer"), QStringLiteral("integer")},
        {QStringLiteral("AutoNumber"), QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY")},
        {QStringLiteral("Big Integer"), QStringLiteral("bigint")},
        {QStringLiteral("Currency"), QStringLiteral("money")},
        {QStringLiteral("Single"), QStringLiteral("real")},
        {QStringLiteral("Double"), QStringLiteral("double precision")},
        {QStringLiteral("Decimal"), QStringLiteral("numeric")},
        {QStringLiteral("Date/Time"), QStringLiteral("timestamp")},
        {QStringLiteral("Time"), QStringLiteral("time")},
        {QStringLiteral("Text"), QStringLiteral("text")},
        {QStringLiteral("Text (fixed width)"), QStringLiteral("character(255)")},
        {QStringLiteral("Binary"), QStringLiteral("bytea")},
        {QStringLiteral("GUID"), QStringLiteral("uuid")},
    };
    // timestamp and time are read back in PostgreSQL's full spellings ("timestamp without time
    // zone"), which fromPostgres also maps.
    return decl.value(typeName);
}

// True only for the five whole-number type names; every other name, including Currency, is false.
bool isIntegral(const QString& typeName) {
    return typeName == QLatin1String("Byte") || typeName == QLatin1String("Integer") ||
           typeName == QLatin1String("Long Integer") || typeName == QLatin1String("AutoNumber") ||
           typeName == QLatin1String("Big Integer");
}

// Also accepts Numeric and Float, names that none of this file's maps produce.
bool isNumeric(const QString& typeName) {
    return isIntegral(typeName) || typeName == QLatin1String("Single") ||
           typeName == QLatin1String("Double") || typeName == QLatin1String("Decimal") ||
           typeName == QLatin1String("Currency") || typeName == QLatin1String("Numeric") ||
           typeName == QLatin1String("Float");
}

// Char, which fromPostgres can produce, counts as text. GUID does not.
bool isText(const QString& typeName) {
    return typeName == QLatin1String("Text") || typeName == QLatin1String("Text (fixed width)") ||
           typeName == QLatin1String("Memo") || typeName == QLatin1String("Hyperlink") ||
           typeName == QLatin1String("Char");
}

// Time is not counted as date-time here; only Date/Time and Time Stamp are.
bool isDateTime(const QString& typeName) {
    return typeName == QLatin1String("Date/Time") || typeName == QLatin1String("Time Stamp");
}

} // namespace ColumnTypes
