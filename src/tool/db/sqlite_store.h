#pragma once

#include "tool/db/store.h"

namespace quill::tool::db {

// The database in one SQLite file, opened and not yet migrated (see Open):
// with a wait of a minute for another writer, write-ahead logged, each
// source under BEGIN IMMEDIATE.
Opened ConnectSqlite(const std::string& path, bool create);

}  // namespace quill::tool::db
