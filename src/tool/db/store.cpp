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

namespace {

// The step of Open that every engine shares: the schema brought up to this
// tool's version in one transaction that holds the database alone, rolled
// back on any failure. `shown` names the database in a message.
Opened OpenMigrated(std::unique_ptr<Store> store, Engine engine, std::string_view shown) {
  // A database of this version, the usual case, needs neither the lock nor
  // the transaction: a reader saves their round trips.
  std::optional<std::string> version;
  if (store->QueryValue("SELECT value FROM meta WHERE key = 'schema_version'", version).ok() &&
      version == std::to_string(kSchemaVersion))
    return {std::move(store), {}};
  Status s = store->BeginAlone();
  if (s.ok()) s = Migrate(*store, engine, shown);
  if (s.ok())
    s = store->Commit();  // which rolls back if it fails
  else
    store->Rollback();
  if (!s.ok()) return {nullptr, s};
  return {std::move(store), {}};
}

}  // namespace

Opened Open(const Target& target, bool create) {
  const bool server = target.engine == Engine::kPostgres;
  Opened connected = server ? ConnectPostgres(target.text) : ConnectSqlite(target.text, create);
  if (!connected.store) return connected;
  return OpenMigrated(std::move(connected.store), target.engine,
                      server ? ShownTarget(target.text) : target.text);
}

}  // namespace quill::tool::db
