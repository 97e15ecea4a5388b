// The database client libraries are loaded when a database is opened, not
// by the dynamic linker at every start of the tool; one that is missing,
// or lacks a function, is named.

#include "tool/db/client_library.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tool/db/pq_library.h"
#include "tool/db/sqlite_library.h"

namespace quill::tool::db {
namespace {

TEST(ClientLibrary, EveryFunctionIsFoundAndWhatIsMissingIsNamed) {
  std::string why;
  EXPECT_NE(SqliteLibrary::Load(why), nullptr) << why;
  EXPECT_NE(PqLibrary::Load(why), nullptr) << why;

  ClientLibrary missing("libquill-no-such-client.so.0", why);
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(why.rfind("cannot load libquill-no-such-client.so.0: ", 0), 0u) << why;

  std::string lacks;
  ClientLibrary sqlite("libsqlite3.so.0", lacks);
  ASSERT_TRUE(sqlite.ok()) << lacks;
  int (*function)() = nullptr;
  sqlite.Resolve("sqlite3_no_such_function", function);
  EXPECT_FALSE(sqlite.ok());
  EXPECT_EQ(lacks, "libsqlite3.so.0 has no sqlite3_no_such_function");
}

TEST(ClientLibrary, TheToolStartsWithoutThem) {
  // The dynamic linker lists what it loads at start, as ldd shows it, and
  // runs nothing of the program.
  FILE* pipe = popen("LD_TRACE_LOADED_OBJECTS=1 '" QUILL_TOOL "'", "r");
  ASSERT_NE(pipe, nullptr);
  std::string loaded;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) loaded.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_NE(loaded.find("libc.so"), std::string::npos) << loaded;
  EXPECT_EQ(loaded.find("libsqlite3"), std::string::npos) << loaded;
  EXPECT_EQ(loaded.find("libpq"), std::string::npos) << loaded;
}

}  // namespace
}  // namespace quill::tool::db
