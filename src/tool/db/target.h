#pragma once

#include <string>
#include <string_view>

namespace quill::tool::db {

// Where the collected results live: a file for SQLite, or a PostgreSQL
// server named by a connection string.
enum class Engine { kSqlite, kPostgres };

struct Target {
  Engine engine = Engine::kSqlite;
  std::string text;  // the file's path, or the connection string as given
};

// A "postgresql://" or "postgres://" string (any case of the scheme) is a
// server; anything else a SQLite file.
Target ParseTarget(std::string_view text);

// The target as it may be shown: a connection string's password, in its
// user part or as a password= parameter, replaced by "****".
std::string ShownTarget(std::string_view text);

// The message with every appearance of the target's password (as written
// and percent-decoded) replaced by "****": nothing the tool prints ever
// holds it, whatever a library put in its message.
std::string Redacted(std::string_view message, std::string_view target);

}  // namespace quill::tool::db
