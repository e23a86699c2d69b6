#pragma once

#include "database/imports/TableImport.h"

#include <QString>

// Creates a new genetics table from a CSV file in the layout `pairloom-cli pair` reads: a
// header line naming the columns, the unique ID first, then the other columns. The ID column is
// text; every other column whose filled cells all read as numbers becomes a number column
// ("Long Integer" when they are all whole numbers that fit, else "Double") and the rest become
// text columns, so "007" stays "007". Empty cells are stored as nulls.
//
// The table is created and filled by TableImport, in one transaction: a file that cannot be read,
// a table name already in use or any engine error leaves no table behind.
class CsvImport {
public:
    using Result = TableImport::Result;

    static Result import(MatingDatabase& db, const QString& csvPath, const QString& tableName);
};
