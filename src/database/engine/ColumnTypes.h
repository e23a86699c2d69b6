#pragma once

#include <QString>

// Column type names ("Yes/No", "Long Integer", "Text", ...) are the words every type rule of the
// program speaks. They are computed here, and only here, from each engine's own metadata.
//
// SQLite keeps the declared type of a column as written, so a declared type maps by its first
// word(s), without size arguments, letter case ignored:
//
//   declared type                                      type name
//   YESNO BOOLEAN BOOL BIT LOGICAL                     "Yes/No"
//   BYTE TINYINT                                       "Byte"
//   SHORT SMALLINT INT2                                "Integer"
//   LONG INTEGER INT INT4 MEDIUMINT                    "Long Integer"
//   INTEGER as the table's only key column             "AutoNumber" (SQLite numbers it)
//   COUNTER AUTOINCREMENT AUTONUMBER SERIAL            "AutoNumber"
//   BIGINT INT8                                        "Big Integer"
//   CURRENCY MONEY                                     "Currency"
//   SINGLE REAL FLOAT4                                 "Single"
//   DOUBLE, DOUBLE PRECISION, FLOAT, FLOAT8            "Double"
//   DECIMAL NUMERIC DEC, DECIMAL BLOB                  "Decimal"
//   DATETIME DATE TIMESTAMP                            "Date/Time"
//   TIME                                               "Time"
//   TEXT VARCHAR NVARCHAR VARCHAR2 STRING, CHARACTER VARYING   "Text"
//   CHAR CHARACTER NCHAR                               "Text (fixed width)"
//   MEMO LONGTEXT MEDIUMTEXT CLOB NOTE LONGCHAR        "Memo"
//   HYPERLINK, HYPERLINK TEXT                          "Hyperlink"
//   BLOB OLEOBJECT LONGBINARY IMAGE                    "OLE Object"
//   BINARY                                             "Binary"
//   VARBINARY                                          "VarBinary"
//   GUID UUID UNIQUEIDENTIFIER, GUID TEXT              "GUID"
//   anything else: SQLite's own affinity rules ("INT" inside -> "Long Integer"; "CHAR", "CLOB"
//   or "TEXT" inside -> "Text"; "REAL", "FLOA" or "DOUB" inside -> "Double"); no declared type
//   -> "" (unknown, which no type rule accepts)
//
// PostgreSQL's type names (format_type without modifiers, as information_schema spells them):
//
//   integer, smallint or bigint numbered by a sequence or identity   "AutoNumber"
//   integer "Long Integer", smallint "Integer", bigint "Big Integer", real "Single",
//   double precision "Double", numeric "Decimal", money "Currency", boolean "Yes/No",
//   timestamp (with or without time zone) and date "Date/Time", time "Time", text and
//   character varying "Text", character "Text (fixed width)", bytea "Binary", uuid "GUID", the
//   one-byte "char" "Char"; anything else ""
namespace ColumnTypes {

QString fromSqliteDeclared(const QString& declaredType, bool soleIntegerKey);
QString fromPostgres(const QString& dataType, const QString& columnDefault, bool isIdentity);

// The column definition (without the name) that reads back as `typeName`; empty when the
// engine cannot express that type name. On SQLite every text-like type (Text, Text (fixed
// width), Memo, Hyperlink, GUID) is declared with TEXT affinity (TEXT, CHAR(255), LONGTEXT,
// HYPERLINK TEXT, GUID TEXT), so "007" stays "007"; Decimal is declared DECIMAL BLOB.
QString sqliteDeclaration(const QString& typeName);
QString postgresDeclaration(const QString& typeName);

// Groups of type names, for converting written values.
bool isIntegral(const QString& typeName); // Byte, Integer, Long Integer, AutoNumber, Big Integer
bool isNumeric(const QString& typeName);  // the integral ones and Single, Double, Decimal, ...
bool isText(const QString& typeName);     // Text, Text (fixed width), Memo, Hyperlink, Char
bool isDateTime(const QString& typeName); // Date/Time, Time Stamp
inline bool isYesNo(const QString& typeName) {
    return typeName == QLatin1String("Yes/No");
}
inline bool isTime(const QString& typeName) {
    return typeName == QLatin1String("Time");
}

} // namespace ColumnTypes
