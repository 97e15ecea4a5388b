#include "tool/db/target.h"

#include <gtest/gtest.h>

#include "tool/db/pg_store.h"

namespace quill::tool::db {
namespace {

TEST(DatabaseTarget, AConnectionStringIsAServerAndItsPasswordIsNeverShown) {
  struct Case {
    std::string_view given;
    Engine engine;
    std::string_view shown;
  };
  for (const Case& c : {
           Case{"school.db", Engine::kSqlite, "school.db"},
           Case{"/srv/results/postgres.db", Engine::kSqlite, "/srv/results/postgres.db"},
           Case{"postgresql://ann:s3cr%40t@db.school/results", Engine::kPostgres,
                "postgresql://ann:****@db.school/results"},
           Case{"POSTGRES://ann@db/results?password=pw&sslmode=require", Engine::kPostgres,
                "POSTGRES://ann@db/results?password=****&sslmode=require"},
           Case{"postgresql:///results?host=/tmp/x", Engine::kPostgres, "postgresql:///results?host=/tmp/x"},
       }) {
    Target target = ParseTarget(c.given);
    EXPECT_EQ(target.engine, c.engine) << c.given;
    EXPECT_EQ(ShownTarget(c.given), c.shown);
  }
  // In any message, as written and as decoded.
  EXPECT_EQ(Redacted("auth for s3cr@t and s3cr%40t failed", "postgresql://ann:s3cr%40t@db/results"),
            "auth for **** and **** failed");
  EXPECT_EQ(Redacted("nothing to hide", "school.db"), "nothing to hide");
}

TEST(DatabaseTarget, ALibraryMessageBecomesOneLine) {
  EXPECT_EQ(OneLine("connection to server on socket \"/tmp/q/.s.PGSQL.5432\" failed: FATAL:  password "
                    "authentication failed for user \"ann\"\n"),
            "password authentication failed for user \"ann\"");
  EXPECT_EQ(
      OneLine("connection to server at \"db\" (10.0.0.5), port 5432 failed: Connection refused\n\tIs the "
              "server running on that host and accepting TCP/IP connections?\n"),
      "Connection refused");
  EXPECT_EQ(
      OneLine("server closed the connection unexpectedly\n\tThis probably means the server terminated\n"),
      "server closed the connection unexpectedly");
}

}  // namespace
}  // namespace quill::tool::db
