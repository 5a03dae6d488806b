#pragma once
// The database's schema, versioned by PRAGMA user_version: each migration
// runs once, in a transaction of its own, in order.

#include "store/database.h"

namespace qvl::store {

// The version the newest migration leaves behind.
int schemaVersion();
// Brings the file up to schemaVersion(). Throws store::Error when the file
// was made by a newer version of the server (it would not understand it) or
// a migration fails; a failed migration leaves the file as it was.
void migrate(Database &db);

} // namespace qvl::store
