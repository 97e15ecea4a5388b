#pragma once

#include <libpq-fe.h>

#include <memory>
#include <string>

namespace quill::tool::db {

// The libpq functions the store uses, each named as the library names it
// without its "PQ", from the library loaded when a server's database is
// opened (see client_library.h).
#define QUILL_PQ_FUNCTIONS(F)                                                                          \
  F(connectdb)                                                                                         \
  F(finish) F(status) F(errorMessage) F(setNoticeProcessor) F(transactionStatus) F(exec) F(execParams) \
      F(resultStatus) F(resultErrorField) F(ntuples) F(getvalue) F(getlength) F(cmdTuples) F(clear)    \
          F(escapeLiteral) F(unescapeBytea) F(freemem) F(putCopyData) F(putCopyEnd) F(getResult)       \
              F(getCopyData)

struct PqLibrary {
#define QUILL_PQ_MEMBER(name) decltype(&PQ##name) name = nullptr;
  QUILL_PQ_FUNCTIONS(QUILL_PQ_MEMBER)
#undef QUILL_PQ_MEMBER

  // Nothing, with `why` saying so, when the library or one of its
  // functions is missing.
  static std::unique_ptr<const PqLibrary> Load(std::string& why);
};

}  // namespace quill::tool::db
