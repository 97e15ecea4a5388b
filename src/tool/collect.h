#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace quill::tool {

// Where a collect may be stopped from outside, to prove that the database
// then holds each source whole or not at all.
struct CollectHooks {
  // Called with "before-commit" and the 0-based number of the source, in
  // the order taken, just before its transaction commits.
  std::function<void(std::string_view point, std::size_t source)> at;
};

// Copies into the database `target` the records of each folder's score
// log and answers log that it does not hold yet, and the tests found
// there. Per log, one transaction; the logs are only ever read. Prints per
// log what was added; the exit code is 1 when any log was refused or the
// database failed.
int Collect(std::span<const std::string> folders, const std::string& target, std::ostream& out,
            std::ostream& err, const CollectHooks& hooks = {});

}  // namespace quill::tool
