#include "tool/db/store.h"

#include "tool/db/pg_store.h"
#include "tool/db/schema.h"
#include "tool/db/sqlite_store.h"

namespace quill::tool::db {

std::string_view LogKindText(LogKind kind) { return kind == LogKind::kScores ? "scores" : "answers"; }

bool IsTableName(std::string_view table) {
  for (std::string_view name : {"sources", "tests", "test_entries", "runs", "answers", "scores"})
    if (table == name) return true;
  return false;
}

Opened Open(const Target& target, bool create) {
  if (target.engine == Engine::kPostgres) {
    Opened connected = ConnectPostgres(target.text);
    if (!connected.store) return connected;
    return OpenMigrated(std::move(connected.store), target.engine, ShownTarget(target.text));
  }
  Opened connected = ConnectSqlite(target.text, create);
  if (!connected.store) return connected;
  return OpenMigrated(std::move(connected.store), target.engine, target.text);
}

Opened OpenMigrated(std::unique_ptr<Store> store, Engine engine, std::string_view shown) {
  Status s = store->BeginAlone();
  if (s.ok()) s = Migrate(*store, engine, shown);
  if (s.ok())
    s = store->Commit();  // which rolls back if it fails
  else
    store->Rollback();
  if (!s.ok()) return {nullptr, s};
  return {std::move(store), {}};
}

}  // namespace quill::tool::db
