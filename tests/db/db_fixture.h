#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/pg_server.h"
#include "support/temp_folder.h"
#include "tool/collect.h"
#include "tool/db/target.h"

namespace quill::testing {

// The tests that run on both engines: a SQLite file in the test's folder,
// or a database of its own on the one PostgreSQL server this process
// starts for them.
class DatabaseTest : public ::testing::TestWithParam<tool::db::Engine> {
 protected:
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    if (GetParam() == tool::db::Engine::kSqlite) return;
    if (!server_) server_ = std::make_unique<PgServer>();
    if (!server_->skipReason().empty()) GTEST_SKIP() << server_->skipReason();
  }

  // A new, empty database (named `name` within this test).
  std::string NewTarget(const std::string& name = "school") {
    if (GetParam() == tool::db::Engine::kSqlite) return root_.PathOf(name + ".db");
    std::string database;
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char c : test.substr(0, 40) + "_" + name)
      database += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
    return server_->NewDatabase(database);
  }

  struct Outcome {
    int code;
    std::string out;
    std::string err;
  };
  static Outcome Collect(const std::vector<std::string>& folders, const std::string& target,
                         const tool::CollectHooks& hooks = {}) {
    std::ostringstream out, err;
    int code = tool::Collect(folders, target, out, err, hooks);
    return {code, out.str(), err.str()};
  }

  TempFolder root_;
  static inline std::unique_ptr<PgServer> server_;
};

inline std::string EngineName(const ::testing::TestParamInfo<tool::db::Engine>& info) {
  return info.param == tool::db::Engine::kSqlite ? "SQLite" : "PostgreSQL";
}

}  // namespace quill::testing
