#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tool/class_setup.h"

namespace CLI {
class App;
}

namespace quill::tool {

// The commands on a class's folders as a whole, on the tool's command
// line: collect and class-setup.
class ClassCommandLine {
 public:
  explicit ClassCommandLine(CLI::App& app);
  // The parser keeps pointers to the fields.
  ClassCommandLine(const ClassCommandLine&) = delete;
  ClassCommandLine& operator=(const ClassCommandLine&) = delete;
  // The exit code of the command given, or none when it was another one.
  std::optional<int> Run(std::ostream& out, std::ostream& err) const;

 private:
  CLI::App* collect_;
  std::vector<std::string> collectFolders_;
  std::string collectTarget_;

  CLI::App* classSetup_;
  ClassSetupRequest classSetupRequest_;
};

}  // namespace quill::tool
