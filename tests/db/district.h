#pragma once

#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace quill::testing {

// Six class folders as a school has them after a week: lab1 to lab6, each
// with ENGLISH.TST (the even labs also SPANISH.TST), an answers log of
// tests and practice runs and a score log. Ann Lee sat in every lab; the
// finish times are the labs' own.
struct District {
  explicit District(const TempFolder& root);
  std::vector<std::string> folders;  // absolute paths
  std::string LabPath(int lab) const { return folders.at(static_cast<std::size_t>(lab - 1)); }

  // One more run of `name` in the lab, as the program appends it.
  static std::string RunBytes(int lab, int k, std::string_view name);
};

// Everything a database holds, as sorted lines of text, so that two
// databases can be compared whatever order their rows went in: the
// sources (folder, log, records), the runs, the answers, the scores, the
// tests. Empty with `error` set when it cannot be read.
std::string DatabaseText(const std::string& target, std::string* error = nullptr);

}  // namespace quill::testing
