#pragma once

#include "tool/db/store.h"

namespace quill::tool::db {

// The database on a PostgreSQL server, through its own client library,
// connected and not yet migrated (see Open): a source's rows go in by COPY
// into a staging table, then into the tables with ON CONFLICT DO NOTHING,
// in the source's one transaction.
Opened ConnectPostgres(const std::string& connection);

// A server's message as one line for a person: libpq's first line,
// without its "connection to server ... failed:" preamble and level word.
std::string OneLine(std::string_view message);

}  // namespace quill::tool::db
