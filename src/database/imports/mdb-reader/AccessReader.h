#pragma once

#include "database/imports/AccessImport.h"

// The reading half of AccessImport, run only inside pairloom-mdb-reader: copies every user table
// of the Access file into the SQLite file `sqlitePath`, which exists and is empty. On failure the
// reason is in the result and the caller removes the file.
AccessImport::Result readAccessInto(const QString& accessPath, const QString& sqlitePath,
                                    const AccessImport::Progress& progress);
