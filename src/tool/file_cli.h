#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tool/teacher_commands.h"

namespace CLI {
class App;
}

namespace quill::tool {

// The commands that make and check the teacher's files, on the tool's
// command line: import, export, shuffle, check and new-log.
class FileCommandLine {
 public:
  explicit FileCommandLine(CLI::App& app);
  // The parser keeps pointers to the fields.
  FileCommandLine(const FileCommandLine&) = delete;
  FileCommandLine& operator=(const FileCommandLine&) = delete;
  // The exit code of the command given, or none when it was another one.
  std::optional<int> Run(std::ostream& out, std::ostream& err);

 private:
  void AddImport(CLI::App& app);
  void AddExport(CLI::App& app);
  void AddShuffle(CLI::App& app);
  void AddCheck(CLI::App& app);
  void AddNewLog(CLI::App& app);
  int RunImport(std::ostream& out, std::ostream& err);
  int RunExport(std::ostream& out, std::ostream& err) const;
  int RunNewLog(std::ostream& out, std::ostream& err) const;

  CLI::App* import_ = nullptr;
  ImportRequest importRequest_;
  std::string importFormat_;

  CLI::App* export_ = nullptr;
  std::string exportPath_;
  std::string exportFormat_ = "csv";
  bool exportBom_ = false;
  std::string exportSeparator_;

  CLI::App* shuffle_ = nullptr;
  ShuffleRequest shuffleRequest_;

  CLI::App* check_ = nullptr;
  std::vector<std::string> checkPaths_;

  CLI::App* newLog_ = nullptr;
  std::string logFolder_ = ".";
  bool scoresOnly_ = false;
  bool answersLog_ = false;
};

}  // namespace quill::tool
