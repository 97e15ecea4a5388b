/*
 * Fills a table of libpq function pointers at run time, returned only if the library reports every
 * lookup ok.
 */
#include "tool/db/pq_library.h"

#include "tool/db/client_library.h"

namespace quill::tool::db {

std::unique_ptr<const PqLibrary> PqLibrary::Load(std::string& why) {
  ClientLibrary library("libpq.so.5", why);
  auto functions = std::make_unique<PqLibrary>();
// F(exec), say, becomes library.Resolve("PQexec", functions->exec).
#define QUILL_PQ_RESOLVE(name) library.Resolve("PQ" #name, functions->name);
  QUILL_PQ_FUNCTIONS(QUILL_PQ_RESOLVE)
#undef QUILL_PQ_RESOLVE
  if (!library.ok()) return nullptr;
  return functions;
}

}  // namespace quill::tool::db
