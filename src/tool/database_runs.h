#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "tool/run_source.h"

namespace quill::tool {

// What a command asks about, so that the database reads only the runs that
// can matter (one student, one test) by its indexes. The command still
// picks among those as it would among all, so the output is the same.
struct DatabaseQuestion {
  std::optional<std::string> name;      // --name: the runs of that name, or of names containing it
  std::optional<std::string> test;      // --test with --name: for which of the two the name counts
  std::optional<std::string> testFile;  // stats: the runs of its CRC and of its name
};

// The runs and scores that `collect` put in a database, as a RunSource:
// the same records in the same order as from the logs collected, each
// from its log as collect named it (the folder and the log's name), and
// the tests from the database. None, the reason told on `err`, when the
// database cannot be opened.
std::unique_ptr<RunSource> OpenDatabaseRuns(const std::string& target, const DatabaseQuestion& question,
                                            std::ostream& err);

}  // namespace quill::tool
