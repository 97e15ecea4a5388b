#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

namespace quill::tool::db {

// The SQLite functions the store uses, each named as the library names it
// without its "sqlite3_", from the library loaded when a database is
// opened (see client_library.h).
#define QUILL_SQLITE_FUNCTIONS(F)                                                                          \
  F(open_v2)                                                                                               \
  F(close_v2) F(errmsg) F(errstr) F(exec) F(busy_timeout) F(sleep) F(get_autocommit) F(changes)            \
      F(prepare_v2) F(finalize) F(step) F(reset) F(clear_bindings) F(bind_int64) F(bind_text) F(bind_blob) \
          F(column_int64) F(column_blob) F(column_bytes)

struct SqliteLibrary {
#define QUILL_SQLITE_MEMBER(name) decltype(&sqlite3_##name) name = nullptr;
  QUILL_SQLITE_FUNCTIONS(QUILL_SQLITE_MEMBER)
#undef QUILL_SQLITE_MEMBER

  // Nothing, with `why` saying so, when the library or one of its
  // functions is missing.
  static std::unique_ptr<const SqliteLibrary> Load(std::string& why);
};

}  // namespace quill::tool::db
