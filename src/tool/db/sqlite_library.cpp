/*
 * Fills a struct with pointers from the SQLite shared library, one per name in the header's list,
 * and hands it out only when all resolve.
 */
#include "tool/db/sqlite_library.h"

#include "tool/db/client_library.h"

namespace quill::tool::db {

std::unique_ptr<const SqliteLibrary> SqliteLibrary::Load(std::string& why) {
  ClientLibrary library("libsqlite3.so.0", why);
  auto functions = std::make_unique<SqliteLibrary>();
#define QUILL_SQLITE_RESOLVE(name) library.Resolve("sqlite3_" #name, functions->name);
  QUILL_SQLITE_FUNCTIONS(QUILL_SQLITE_RESOLVE)
#undef QUILL_SQLITE_RESOLVE
  if (!library.ok()) return nullptr;
  return functions;
}

}  // namespace quill::tool::db
