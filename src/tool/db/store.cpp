#include "tool/db/store.h"

#include "tool/db/pg_store.h"
#include "tool/db/sqlite_store.h"

namespace quill::tool::db {

std::string_view LogKindText(LogKind kind) { return kind == LogKind::kScores ? "scores" : "answers"; }

bool IsTableName(std::string_view table) {
  for (std::string_view name : {"sources", "tests", "test_entries", "runs", "answers", "scores"})
    if (table == name) return true;
  return false;
}

Opened Open(const Target& target, bool create) {
  return target.engine == Engine::kPostgres ? OpenPostgres(target.text) : OpenSqlite(target.text, create);
}

}  // namespace quill::tool::db
